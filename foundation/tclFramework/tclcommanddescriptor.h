// The in-memory form of a command descriptor file (".cdx"): the command, its sub-commands and
// their arguments and options, with identifiers, usage texts and the matching of call words.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class TclArgument;

// An ordered list of arguments and options; the descriptor owns them.
class TclArgumentList {
public:
    virtual ~TclArgumentList();

    void add(TclArgument* pArgument) { arguments.push_back(pArgument); }
    const std::vector<TclArgument*>& getArguments() const { return arguments; }
    bool empty() const { return arguments.empty(); }
    std::string getUsage() const;

    // Matches words[index..wordCount) against the declared arguments in order, appending one
    // identifier per matched word; a missing positional argument appends "Expecting more arguments".
    void match(std::vector<std::string>& identifiers, const std::vector<std::string>& words, int index,
               int wordCount) const;

private:
    std::vector<TclArgument*> arguments;
};

class TclArgument {
public:
    TclArgument(const std::string& parentIdentifier, const std::string& name)
        : parentIdentifier(parentIdentifier), name(name)
    {
    }
    virtual ~TclArgument();
    virtual bool isOption() const = 0;
    virtual std::string getUsage() const = 0;

    const std::string& getName() const { return name; }
    std::string getIdentifier() const { return parentIdentifier + ":" + name; }

private:
    std::string parentIdentifier;
    std::string name;
};

// A positional argument with its type: "int", "bool", "string", "date" or "list".
class TclSimpleArgument : public TclArgument {
public:
    TclSimpleArgument(const std::string& parentIdentifier, const std::string& name, const std::string& type)
        : TclArgument(parentIdentifier, name), type(type)
    {
    }
    bool isOption() const override { return false; }
    std::string getUsage() const override { return getName(); }
    const std::string& getType() const { return type; }

private:
    std::string type;
};

// An option word such as "-packages", with at most one value word among its own arguments.
class TclOptionArgument : public TclArgument {
public:
    using TclArgument::TclArgument;
    bool isOption() const override { return true; }
    std::string getUsage() const override;
    TclArgumentList& getArgumentList() { return argumentList; }
    const TclArgumentList& getArgumentList() const { return argumentList; }

private:
    TclArgumentList argumentList;
};

class TclSubCommand {
public:
    TclSubCommand(const std::string& commandName, const std::string& name) : commandName(commandName), name(name) {}
    virtual ~TclSubCommand();

    const std::string& getName() const { return name; }
    bool isUnnamed() const { return name.empty(); }
    TclArgumentList& getArgumentList() { return argumentList; }
    const TclArgumentList& getArgumentList() const { return argumentList; }
    std::string getUsage() const;

private:
    std::string commandName;  // full name, namespace::name
    std::string name;
    TclArgumentList argumentList;
};

class TclCommandDescriptor {
public:
    TclCommandDescriptor(const std::string& name, const std::string& nameSpace, const std::string& version)
        : name(name), nameSpace(nameSpace), version(version)
    {
    }
    virtual ~TclCommandDescriptor();
    TclCommandDescriptor(const TclCommandDescriptor&) = delete;
    TclCommandDescriptor& operator=(const TclCommandDescriptor&) = delete;

    const std::string& getName() const { return name; }
    const std::string& getVersion() const { return version; }
    std::string getFullName() const { return nameSpace + "::" + name; }

    bool hasSubCommand(const std::string& rSubCommandName) const;
    // True when the command takes a sub-command word (no sub-command with the empty name).
    bool hasSubCommands() const;
    const TclSubCommand& getSubCommand(const std::string& rSubCommandName) const;
    const TclArgument& getArgument(const std::string& identifier) const;
    bool hasArgument(const std::string& identifier) const;

    // Takes ownership; identifiers are unique in a descriptor (a repeated one throws KefException).
    void addArgument(std::unique_ptr<TclArgument> pArgument);
    // Takes ownership, replacing an earlier sub-command of the same name.
    void addSubCommand(const std::string& rSubCommandName, std::unique_ptr<TclSubCommand> pSubCommand);

    std::vector<std::string> getSubCommandNames() const;
    // "a, b, or c" in ascending byte order.
    std::string getSubCommandList() const;

private:
    std::string name;
    std::string nameSpace;
    std::string version;
    std::map<std::string, std::unique_ptr<TclSubCommand>> subCommandLookupTable;
    std::map<std::string, std::unique_ptr<TclArgument>> argumentLookupTable;
};
