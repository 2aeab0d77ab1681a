// Descriptor tables, usage texts, the sub-command list and the matching of call words.
#include "foundation/tclFramework/tclcommanddescriptor.h"

#include "foundation/util/kefexception.h"

// Turns a descriptor's arguments into usage text and matches the words of a call to their
// identifiers. Argument lists hold raw pointers while the descriptor's lookup tables own the
// objects, so a list can be walked only while its descriptor lives. Usage and matching follow the
// same declared order and descend into an option's own list. The getters demand a known key;
// hasSubCommand and hasArgument let a caller ask first.
TclArgumentList::~TclArgumentList() = default;
TclArgument::~TclArgument() = default;
TclSubCommand::~TclSubCommand() = default;

std::string TclArgumentList::getUsage() const
{
    std::string usage;
    for (const TclArgument* argument : arguments) {
        if (!usage.empty())
            usage += ' ';
        usage += argument->getUsage();
    }
    return usage;
}

// Works in one forward pass: an option whose word is not current is skipped and not tried again.
// With ?-packages names? ?-gzip? from declared, the words -gzip -packages {a} x yield only -gzip
// and from, because from takes "-packages"; surplus words add no identifier.
void TclArgumentList::match(std::vector<std::string>& identifiers, const std::vector<std::string>& words, int index,
                            int wordCount) const
{
    for (const TclArgument* argument : arguments) {
        if (index < wordCount) {
            if (!argument->isOption()) {
                identifiers.push_back(argument->getIdentifier());
                ++index;
            } else if (argument->getName() == words[static_cast<size_t>(index)]) {
                identifiers.push_back(argument->getIdentifier());
                const TclArgumentList& own = static_cast<const TclOptionArgument*>(argument)->getArgumentList();
                // The nested call advances its own copy of index, so the outer position is moved
                // separately. For an option in last place, index + 1 equals wordCount and the
                // nested list reports the missing value.
                if (!own.empty())
                    own.match(identifiers, words, index + 1, wordCount);
                // An option carries at most one value word.
                index += own.empty() ? 1 : 2;
            }
        } else if (!argument->isOption()) {
            identifiers.push_back("Expecting more arguments");
        }
    }
}

std::string TclOptionArgument::getUsage() const
{
    // Appended piecewise: GCC 12 reports a false -Wrestrict for " " + std::string.
    std::string usage = "?";
    usage += getName();
    if (!argumentList.empty())
        usage.append(" ").append(argumentList.getUsage());
    return usage + "?";
}

std::string TclSubCommand::getUsage() const
{
    std::string usage = commandName;
    if (!name.empty())
        usage.append(" ").append(name);
    if (!argumentList.empty())
        usage.append(" ").append(argumentList.getUsage());
    return usage;
}

TclCommandDescriptor::~TclCommandDescriptor()
{
    // Between these two lines the sub-commands' lists point at deleted arguments; this works
    // because destroying a list does not follow its pointers.
    argumentLookupTable.clear();
    subCommandLookupTable.clear();
}

bool TclCommandDescriptor::hasSubCommand(const std::string& rSubCommandName) const
{
    return subCommandLookupTable.count(rSubCommandName) != 0;
}

bool TclCommandDescriptor::hasSubCommands() const
{
    // An entry with the empty name decides alone: once it is stored the answer is false, even
    // beside named sub-commands.
    return !subCommandLookupTable.empty() && subCommandLookupTable.count("") == 0;
}

const TclSubCommand& TclCommandDescriptor::getSubCommand(const std::string& rSubCommandName) const
{
    const auto iter = subCommandLookupTable.find(rSubCommandName);
    REQUIRE(iter != subCommandLookupTable.end());
    return *iter->second;
}

bool TclCommandDescriptor::hasArgument(const std::string& identifier) const
{
    return argumentLookupTable.count(identifier) != 0;
}

const TclArgument& TclCommandDescriptor::getArgument(const std::string& identifier) const
{
    const auto iter = argumentLookupTable.find(identifier);
    REQUIRE(iter != argumentLookupTable.end());
    return *iter->second;
}

void TclCommandDescriptor::addArgument(std::unique_ptr<TclArgument> pArgument)
{
    REQUIRE(NULL != pArgument);
    const std::string identifier = pArgument->getIdentifier();
    // A damaged descriptor file reaches this; it must not end the process.
    if (argumentLookupTable.count(identifier))
        throw KefException("Invalid command descriptor: argument \"" + identifier + "\" declared twice");
    argumentLookupTable.emplace(identifier, std::move(pArgument));
}

void TclCommandDescriptor::addSubCommand(const std::string& rSubCommandName, std::unique_ptr<TclSubCommand> pSubCommand)
{
    REQUIRE(NULL != pSubCommand);
    // A replaced sub-command is destroyed here, which ends the references getSubCommand gave out
    // to it.
    subCommandLookupTable[rSubCommandName] = std::move(pSubCommand);
}

std::vector<std::string> TclCommandDescriptor::getSubCommandNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : subCommandLookupTable)
        names.push_back(entry.first);
    return names;
}

std::string TclCommandDescriptor::getSubCommandList() const
{
    const std::vector<std::string> names = getSubCommandNames();
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        // With two names, i = 1 is already the last, which gives "publish, or refresh"; a single
        // name gets no separator.
        if (i > 0)
            list += i + 1 == names.size() ? ", or " : ", ";
        list += names[i];
    }
    return list;
}
