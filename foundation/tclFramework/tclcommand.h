// The Tcl command framework: TclCommand turns one object into a Tcl object command whose
// sub-commands and arguments come from a command descriptor file; TclCommandLine is one call,
// matched against the descriptor and read by the handlers as typed values.
#pragma once

#include "foundation/tclFramework/tclcommanddescriptor.h"
#include "foundation/xml/xmldomparser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tcl.h>

class TclCommandLine {
public:
    TclCommandLine(ClientData clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

    // Matches the words against the descriptor; throws KefException with the "wrong # args" and
    // "bad sub-command" texts.
    void parse(const TclCommandDescriptor& descriptor);
    const TclSubCommand& getSubCommand() const;

    // True, and moves on, when the word at the read position was matched to this identifier.
    bool nextArgumentIs(const std::string& identifier);

    int getNextInt();
    bool getNextBool();
    std::string getNextString(bool allowEmpty);
    std::vector<std::string> getNextStringList(bool allowEmpty);

    int getInt(int index) const;
    bool getBool(int index) const;
    std::string getString(int index, bool allowEmpty) const;
    std::vector<std::string> getStringList(int index, bool allowEmpty) const;

    const std::vector<std::string>& getArgumentIdentifiers() const { return argumentIdentifiers; }
    int getCurrentIndex() const { return currentIndex; }
    int getObjc() const { return objc; }

    static std::string trim(const std::string& text);  // of " \t\n"

private:
    void checkSubCommand() const;
    // The declared argument of word index, which must be a simple argument of the type read ("int",
    // "bool", "string" (also "date"), "list"); throws when the descriptor says otherwise.
    const TclSimpleArgument& argumentAt(int index, const char* type) const;
    std::string wordAt(int index) const;

    const TclCommandDescriptor* descriptor = nullptr;
    [[maybe_unused]] ClientData clientData;  // kept for handlers that reach the call's interpreter
    [[maybe_unused]] Tcl_Interp* interp;
    int objc;
    Tcl_Obj* const* objv;
    std::vector<std::string> argumentIdentifiers;
    int currentIndex = 0;
};

class TclCommand {
public:
    // A handler serves one sub-command; it reaches the call through the subclass's instance and
    // returns TCL_OK or TCL_ERROR. Failures are thrown as KefException.
    using SubCommandFunc = int (*)();

    // The descriptor is <libraryDirectory>/<commandFileName>.cdx.
    TclCommand(Tcl_Interp* interp, const std::string& libraryDirectory, const std::string& commandFileName);
    virtual ~TclCommand();
    TclCommand(const TclCommand&) = delete;
    TclCommand& operator=(const TclCommand&) = delete;

    // Reads the descriptor and creates the Tcl command under its full name. Throws KefException
    // for a missing or damaged descriptor; nothing is registered then.
    void registerCommand(Tcl_ObjCmdProc* procedure);
    void addSubCommand(const std::string& rSubCommandName, SubCommandFunc handler);

    // Serves one call; every exception becomes a Tcl error result.
    int dispatch(ClientData clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

    TclCommandLine& getCommandLine();
    Tcl_Interp* getInterp() const { return interp; }
    std::string getFullCommandName() const;
    const std::string& getDescriptorPath() const { return descriptorPath; }
    const TclCommandDescriptor* getDescriptor() const { return pCommandDescriptor.get(); }

private:
    void parseDescriptor();
    void parseSubCommands(TclCommandDescriptor& descriptor, XmlDomParser::Handle commandElement);
    void parseSubCommandArguments(TclCommandDescriptor& descriptor, XmlDomParser::Handle element, TclArgumentList& owner,
                                  const std::string& parentIdentifier);
    void parseOptionArguments(TclCommandDescriptor& descriptor, XmlDomParser::Handle element, TclArgumentList& owner,
                              const std::string& parentIdentifier);

    Tcl_Interp* interp;
    std::string descriptorPath;
    std::unique_ptr<XmlDomParser> domParser;
    std::unique_ptr<TclCommandDescriptor> pCommandDescriptor;
    std::unique_ptr<TclCommandLine> pCommandLine;
    std::map<std::string, SubCommandFunc> subCommandFuncLookupTable;
};
