// TclCommand: descriptor reading, registration and dispatch with exceptions mapped to Tcl errors;
// TclCommandLine: argument matching and typed reading of the call's words.
#include "foundation/tclFramework/tclcommand.h"

#include "foundation/util/kefexception.h"
#include "foundation/xml/xmldomparser.h"

#include <algorithm>
#include <sys/stat.h>

// ---- TclCommandLine ---------------------------------------------------------------------------

TclCommandLine::TclCommandLine(ClientData clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
    : clientData(clientData), interp(interp), objc(objc), objv(objv)
{
}

std::string TclCommandLine::trim(const std::string& text)
{
    static const char* const trimCharacters = " \t\n";
    const size_t first = text.find_first_not_of(trimCharacters);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(trimCharacters);
    return text.substr(first, last - first + 1);
}

std::string TclCommandLine::wordAt(int index) const
{
    return Tcl_GetString(objv[index]);
}

void TclCommandLine::parse(const TclCommandDescriptor& rDescriptor)
{
    descriptor = &rDescriptor;
    argumentIdentifiers.push_back(descriptor->getName());
    const TclSubCommand& subCommand = getSubCommand();
    if (!subCommand.isUnnamed())
        argumentIdentifiers.push_back(subCommand.getName());
    currentIndex += subCommand.isUnnamed() ? 1 : 2;

    std::vector<std::string> words;
    words.reserve(static_cast<size_t>(objc));
    for (int i = 0; i < objc; ++i)
        words.push_back(trim(wordAt(i)));
    subCommand.getArgumentList().match(argumentIdentifiers, words, currentIndex, objc);

    if (argumentIdentifiers.size() != static_cast<size_t>(objc))
        throw KefException("wrong # args: should be " + subCommand.getUsage());
}

const TclSubCommand& TclCommandLine::getSubCommand() const
{
    std::string name;
    if (descriptor->hasSubCommands()) {
        checkSubCommand();
        name = trim(wordAt(1));
    }
    return descriptor->getSubCommand(name);
}

void TclCommandLine::checkSubCommand() const
{
    if (objc < 2)
        throw KefException("wrong # args: should be \"" + descriptor->getFullName() + " sub-command ?arg arg ...?\"");
    const std::string word = trim(wordAt(1));
    if (!descriptor->hasSubCommand(word))
        throw KefException("bad sub-command \"" + word + "\": must be " + descriptor->getSubCommandList());
}

bool TclCommandLine::nextArgumentIs(const std::string& identifier)
{
    if (currentIndex >= objc)
        return false;
    REQUIRE(static_cast<size_t>(currentIndex) < argumentIdentifiers.size());
    if (argumentIdentifiers[static_cast<size_t>(currentIndex)] != identifier)
        return false;
    ++currentIndex;
    return true;
}

// The descriptor is a file beside the program: a handler that reads more words than it declares,
// or reads a word as another type, meets a damaged file, which fails the call instead of the
// process.
const TclSimpleArgument& TclCommandLine::argumentAt(int index, const char* type) const
{
    REQUIRE(index >= 0);
    const std::string subCommand =
        descriptor->hasSubCommands() && argumentIdentifiers.size() > 1 ? argumentIdentifiers[1] : std::string();
    if (index >= objc || static_cast<size_t>(index) >= argumentIdentifiers.size())
        throw KefException("Invalid command descriptor: sub-command \"" + subCommand +
                           "\" declares fewer arguments than its handler reads");
    const TclArgument& argument = descriptor->getArgument(argumentIdentifiers[static_cast<size_t>(index)]);
    const auto* pArgument = dynamic_cast<const TclSimpleArgument*>(&argument);
    const std::string declared = pArgument ? pArgument->getType() : std::string("option");
    const bool fits = declared == type || (std::string(type) == "string" && declared == "date");
    if (!fits)
        throw KefException("Invalid command descriptor: argument \"" + argument.getIdentifier() + "\" is declared as \"" +
                           declared + "\" but read as \"" + type + "\"");
    return *pArgument;
}

int TclCommandLine::getInt(int index) const
{
    argumentAt(index, "int");
    int value = 0;
    if (Tcl_GetIntFromObj(nullptr, objv[index], &value) != TCL_OK)
        throw KefException("illegal argument: error converting \"" + wordAt(index) + "\" to integer value.");
    return value;
}

bool TclCommandLine::getBool(int index) const
{
    argumentAt(index, "bool");
    int value = 0;
    if (Tcl_GetBooleanFromObj(nullptr, objv[index], &value) != TCL_OK)
        throw KefException("illegal argument: error converting \"" + wordAt(index) + "\" to bool value.");
    return value != 0;
}

std::string TclCommandLine::getString(int index, bool allowEmpty) const
{
    const TclSimpleArgument* pArgument = &argumentAt(index, "string");
    const std::string value = trim(wordAt(index));
    if (!allowEmpty && value.empty())
        throw KefException("illegal argument: invalid empty \"" + pArgument->getName() + "\" argument.");
    return value;
}

std::vector<std::string> TclCommandLine::getStringList(int index, bool allowEmpty) const
{
    const TclSimpleArgument* pArgument = &argumentAt(index, "list");
    int count = 0;
    Tcl_Obj** elements = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[index], &count, &elements) != TCL_OK)
        throw KefException("illegal argument: error converting list \"" + wordAt(index) + "\" to std::string list.");
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i)
        values.push_back(trim(Tcl_GetString(elements[i])));
    if (!allowEmpty && (values.empty() || std::find(values.begin(), values.end(), "") != values.end()))
        throw KefException("illegal argument: invalid empty element in \"" + pArgument->getName() + "\".");
    std::vector<std::string> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw KefException("illegal argument: duplicate elements in \"" + pArgument->getName() + "\".");
    return values;
}

int TclCommandLine::getNextInt()
{
    REQUIRE(currentIndex >= 0);
    const int value = getInt(currentIndex);
    ++currentIndex;
    return value;
}

bool TclCommandLine::getNextBool()
{
    REQUIRE(currentIndex >= 0);
    const bool value = getBool(currentIndex);
    ++currentIndex;
    return value;
}

std::string TclCommandLine::getNextString(bool allowEmpty)
{
    REQUIRE(currentIndex >= 0);
    std::string value = getString(currentIndex, allowEmpty);
    ++currentIndex;
    return value;
}

std::vector<std::string> TclCommandLine::getNextStringList(bool allowEmpty)
{
    REQUIRE(currentIndex >= 0);
    std::vector<std::string> value = getStringList(currentIndex, allowEmpty);
    ++currentIndex;
    return value;
}

// ---- TclCommand -------------------------------------------------------------------------------

TclCommand::TclCommand(Tcl_Interp* interp, const std::string& libraryDirectory, const std::string& commandFileName)
    : interp(interp), descriptorPath(libraryDirectory + "/" + commandFileName + ".cdx")
{
}

TclCommand::~TclCommand()
{
    pCommandLine.reset();
    pCommandDescriptor.reset();
    domParser.reset();
    subCommandFuncLookupTable.clear();
}

void TclCommand::registerCommand(Tcl_ObjCmdProc* procedure)
{
    struct stat info;
    if (::stat(descriptorPath.c_str(), &info) != 0)
        throw KefException("command definition file \"" + descriptorPath + "\" missing.");
    parseDescriptor();
    Tcl_CreateObjCommand(interp, getFullCommandName().c_str(), procedure, nullptr, nullptr);
}

void TclCommand::addSubCommand(const std::string& rSubCommandName, SubCommandFunc handler)
{
    REQUIRE(NULL != pCommandDescriptor);
    // A descriptor file without one of the program's sub-commands is damaged, not a program error.
    if (!pCommandDescriptor->hasSubCommand(rSubCommandName))
        throw KefException("Invalid command descriptor " + descriptorPath + ": sub-command \"" + rSubCommandName +
                           "\" not declared");
    subCommandFuncLookupTable[rSubCommandName] = handler;
}

int TclCommand::dispatch(ClientData clientData, Tcl_Interp* callInterp, int objc, Tcl_Obj* const objv[])
{
    pCommandLine.reset();
    std::string message;
    try {
        pCommandLine = std::make_unique<TclCommandLine>(clientData, callInterp, objc, objv);
        pCommandLine->parse(*pCommandDescriptor);
        const std::string name = pCommandLine->getSubCommand().getName();
        const auto iter = subCommandFuncLookupTable.find(name);
        if (iter == subCommandFuncLookupTable.end())
            throw KefException("Invalid command descriptor " + descriptorPath + ": sub-command \"" + name +
                               "\" is none of this command's");
        return iter->second();
    } catch (const KefException& e) {
        message = getFullCommandName() + ": " + e.what();
    } catch (const std::exception& e) {
        message = std::string("Unexpected error: ") + e.what();
    } catch (...) {
        message = "Unrecognizable exception.";
    }
    Tcl_SetObjResult(callInterp, Tcl_NewStringObj(message.c_str(), static_cast<int>(message.size())));
    return TCL_ERROR;
}

TclCommandLine& TclCommand::getCommandLine()
{
    REQUIRE(NULL != pCommandLine);
    return *pCommandLine;
}

std::string TclCommand::getFullCommandName() const
{
    REQUIRE(NULL != pCommandDescriptor);
    return pCommandDescriptor->getFullName();
}

// ---- descriptor reading -----------------------------------------------------------------------

void TclCommand::parseDescriptor()
{
    auto parser = std::make_unique<XmlDomParser>();
    parser->Parse(descriptorPath);
    XmlDomParser::Handle command = parser->GetElement("command");
    auto descriptor = std::make_unique<TclCommandDescriptor>(parser->GetAttribute(command, "name"),
                                                             parser->GetAttribute(command, "namespace"),
                                                             parser->GetAttribute(command, "version"));
    domParser = std::move(parser);
    parseSubCommands(*descriptor, command);
    if (descriptor->getSubCommandNames().empty())
        throw KefException("Invalid command descriptor " + descriptorPath + ": no subCommand declared");
    // The last call's command line refers to the descriptor being replaced.
    pCommandLine.reset();
    pCommandDescriptor = std::move(descriptor);
}

void TclCommand::parseSubCommands(TclCommandDescriptor& descriptor, XmlDomParser::Handle commandElement)
{
    for (XmlDomParser::Handle child : domParser->GetChildElements(commandElement)) {
        if (domParser->GetNodeName(child) != "subCommand")
            continue;
        const std::string name = domParser->GetAttribute(child, "name");
        auto subCommand = std::make_unique<TclSubCommand>(descriptor.getFullName(), name);
        parseSubCommandArguments(descriptor, child, subCommand->getArgumentList(), name);
        descriptor.addSubCommand(name, std::move(subCommand));
    }
}

void TclCommand::parseSubCommandArguments(TclCommandDescriptor& descriptor, XmlDomParser::Handle element, TclArgumentList& owner,
                                          const std::string& parentIdentifier)
{
    parseOptionArguments(descriptor, element, owner, parentIdentifier);
}

void TclCommand::parseOptionArguments(TclCommandDescriptor& descriptor, XmlDomParser::Handle element, TclArgumentList& owner,
                                      const std::string& parentIdentifier)
{
    for (XmlDomParser::Handle child : domParser->GetChildElements(element)) {
        const std::string kind = domParser->GetNodeName(child);
        if (kind == "option") {
            auto option = std::make_unique<TclOptionArgument>(parentIdentifier, domParser->GetAttribute(child, "name"));
            parseOptionArguments(descriptor, child, option->getArgumentList(), option->getIdentifier());
            TclArgument* pArgument = option.get();
            descriptor.addArgument(std::move(option));
            owner.add(pArgument);
        } else if (kind == "argument") {
            auto argument = std::make_unique<TclSimpleArgument>(parentIdentifier, domParser->GetAttribute(child, "name"),
                                                                domParser->GetAttribute(child, "type"));
            TclArgument* pArgument = argument.get();
            descriptor.addArgument(std::move(argument));
            owner.add(pArgument);
        }
    }
}
