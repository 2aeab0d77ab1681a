// The four set member records and the member writer; the standard set names of user-set lines.
#include "symfile/symsets.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include <string>

#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "symfile/filemanager.h"
#include "symfile/symblocks.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"

namespace {

// These spellings are what command files carry and the keys both name converters compare whole, so
// "-Over" never matches "-Over or Under". Each entry is also the text handed to Translated, so
// changing one breaks the match with existing files and with its translation at once.
constexpr const char* kStandardSetNames[] = {"-Found",      "-Backorder", "-Under",         "-Over",
                                             "-Infeasible", "-Corrected", "-Over or Under"};


// The C library's white space below 128, at both ends.
std::string TrimWord(const char* word) { return symrec::Trimmed(word); }

bool Empty(const char* word) { return word == nullptr || word[0] == 0; }

// An id word: null when absent, empty or "undefined".
const char* IdOf(const char* word) {
    // The comparison is exact and the word is not trimmed: "Undefined" or " undefined" counts as a
    // real id. Null is what the lookup helpers below take as the sign to go by name.
    return word == nullptr || word[0] == 0 || std::strcmp(word, "undefined") == 0 ? nullptr : word;
}

// By id when one is given and found, else by name.
Node* NodeByIdThenName(const char* name, const char* id) {
    if (id != nullptr)
        if (Node* node = FindNodeByKey(nullptr, id)) return node;
    return FindNodeByKey(name, nullptr);
}

// The end of an arc record: by id when given (no second try), else by name.
Node* ArcEnd(const char* name, const char* id) { return id != nullptr ? FindNodeByKey(nullptr, id) : FindNodeByKey(name, nullptr); }

// Only reports the clash; each caller returns on its own afterwards, leaving the set as it was.
// The message shows the word from the line, which for a standard user set is the untranslated
// name.
void WrongKind(const char* setWord, const Set* set) {
    SymLineMessageF(false, "Cannot add to set %s: already exists as a %s set.", setWord, GetSetCategoryName(set));
}

// The arc of an arc record (steps shared by "addarctoset" and "addarctouserset"); null after a
// message.
Arc* FindRecordArc(const char* from, const char* to, const char* commodityName, const char* fromId, const char* toId,
                   const char* commodityId) {
    // Ends come first, then the commodity, then the arc, because FindArc needs all three. Only the
    // first lookup that fails is reported, and the message quotes the name from the line even when
    // the search went by id.
    Node* fromNode = ArcEnd(from, fromId);
    if (fromNode == nullptr) {
        SymCannotFind("FromNode", from);
        return nullptr;
    }
    Node* toNode = ArcEnd(to, toId);
    if (toNode == nullptr) {
        SymCannotFind("ToNode", to);
        return nullptr;
    }
    // Unlike the two ends, the commodity lookup is handed both the name and the id in one call.
    Commodity* commodity = FindCommodity(commodityName, commodityId);
    if (commodity == nullptr) {
        SymCannotFind("Commodity", commodityName);
        return nullptr;
    }
    Arc* arc = FindArc(fromNode, toNode, commodity);
    if (arc == nullptr) SymCannotFind("Arc", nullptr);
    return arc;
}

std::string Field(const char* text) { return symrec::Quotable(text); }

// The attribute lets the compiler check the arguments against the format string: parameter 1 is
// the format, and the checked values start at parameter 2. It sits on a separate declaration
// because GCC does not accept it in this place on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // A va_list cannot be walked twice, and the measuring call below uses up args, so the second
    // pass needs its own copy, taken before that call.
    va_copy(again, args);
    // With a null buffer of size 0, vsnprintf writes nothing and returns the length needed without
    // the terminator, or a negative number on an encoding error; that case ends as an empty text.
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // For a 20-character result the string holds 20 characters and the call is given 21, so that
    // the last character is not cut. The terminating zero lands on the string's own terminator.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}
// Writes the word that IdOf reads back as no id, so an object without an id survives saving and
// loading without gaining one.
std::string IdField(const char* id) {
    std::string value = symrec::Quotable(id);
    return value.empty() ? std::string("undefined") : value;
}

const char* CommodityIdOf(const Arc* arc) { return arc->commodity != nullptr ? arc->commodity->commodityId : nullptr; }
const char* CommodityNameOf(const Arc* arc) { return arc->commodity != nullptr ? arc->commodity->name : nullptr; }

}  // namespace

// Translates at the time of the call and keeps no table, so the result follows the language in
// force. Null gives an empty string.
std::string StandardSetDisplayName(const char* name) {
    if (name == nullptr) return std::string();
    for (const char* stored : kStandardSetNames)
        if (std::strcmp(name, stored) == 0) return Translated(stored);
    return name;
}

// Reverses StandardSetDisplayName by translating each stored name and comparing the result with
// the shown one. This works only while the language is the one the shown name was made in;
// otherwise the name comes back unchanged. If two translations were equal, the earlier entry would
// win.
std::string StandardSetStoredName(const char* name) {
    if (name == nullptr) return std::string();
    for (const char* stored : kStandardSetNames)
        if (Translated(stored) == name) return stored;
    return name;
}

// Finds or creates the set, opens it first if it is a closed block, adds the node, then closes the
// blocks again. Empty words and a set of the wrong kind are reported and return true, so loading
// goes on; failing to create the set returns false.
bool SymAddNodeToSet(Root* root, char** args) {
    const std::string setWord = TrimWord(args[0]);
    const std::string nodeWord = TrimWord(args[1]);
    const char* id = IdOf(args[2]);
    if (setWord.empty()) {
        SymLineMessageF(false, "%s must be specified.", "Set");
        return true;
    }
    // Either word is enough here, whereas the user set and arc records insist on the names even
    // when ids are given.
    if (nodeWord.empty() && id == nullptr) {
        SymLineMessageF(false, "%s must be specified.", "Node+Id");
        return true;
    }
    Set* set = FindSetByName(root, setWord.c_str(), AnySetKind);
    // The closed blocks this record opens, innermost first: opening a block opens every block
    // around it as well, and all of them close again once the node is in.
    std::vector<std::string> reblock;
    if (set == nullptr) {
        set = CreateSet(root, setWord.c_str(), StructuralSet, 0);
        if (set == nullptr) {
            SymLineMessage("Cannot create set.", false);
            return false;
        }
    } else if (set->kind == BlockSet) {
        // The names are gathered before the set is unblocked, since the walk follows the chain of
        // closed blocks and opening this one opens those around it too. For block A inside B
        // inside C, the list becomes A, B, C.
        reblock.push_back(setWord);
        for (Block* outer = set->block != nullptr ? GetEnclosingBlock(&set->block->base) : nullptr; outer != nullptr;
             outer = GetEnclosingBlock(&outer->base)) {
            const Set* outerSet = outer->blockSet;
            // The set's own name is preferred because the closing loop looks the sets up by name;
            // the block node's name stands in when the set has none.
            const char* name = outerSet != nullptr && outerSet->name != nullptr ? outerSet->name : outer->base.name;
            if (name != nullptr) reblock.push_back(name);
        }
        UnblockSetByName(root, setWord.c_str(), nullptr);
    } else if (set->kind != StructuralSet) {
        WrongKind(setWord.c_str(), set);
        return true;
    }
    Node* node = NodeByIdThenName(nodeWord.c_str(), id);
    if (node == nullptr) {
        SymCannotFind("Node", nodeWord.c_str());
        return false;
    }
    AddToSet(set, reinterpret_cast<LoadSave*>(node));
    // Closing follows the same innermost-first order, so an inner block is closed before the one
    // around it. The first entry is the record's own set and is closed without a check; an outer
    // one is closed only if an open structural set of that name is found.
    for (size_t i = 0; i < reblock.size(); ++i)
        if (i == 0 || FindSetByName(root, reblock[i].c_str(), StructuralSet) != nullptr)
            BlockSetByName(root, reblock[i].c_str(), true);
    return true;
}

// Accepts structural sets only: unlike the node record, it does not open a closed block but
// reports the wrong kind. A missing arc is told by FindRecordArc and loading goes on.
bool SymAddArcToSet(Root* root, char** args) {
    const std::string setWord = TrimWord(args[0]);
    const char* words[] = {args[1], args[2], args[3]};
    if (setWord.empty()) {
        SymLineMessageF(false, "%s must be specified.", "Set");
        return true;
    }
    // The order matches words, so the index of the first empty word picks its label. An id further
    // along the line does not excuse a missing name.
    const char* placeholders[] = {"FromNode", "ToNode", "Commodity"};
    for (int i = 0; i < 3; ++i)
        if (Empty(words[i])) {
            SymLineMessageF(false, "%s must be specified.", placeholders[i]);
            return true;
        }
    Set* set = FindSetByName(root, setWord.c_str(), AnySetKind);
    if (set == nullptr) {
        set = CreateSet(root, setWord.c_str(), StructuralSet, 0);
        if (set == nullptr) {
            SymLineMessage("Cannot create set.", false);
            return false;
        }
    } else if (set->kind != StructuralSet) {
        WrongKind(setWord.c_str(), set);
        return true;
    }
    Arc* arc = FindRecordArc(args[1], args[2], args[3], IdOf(args[4]), IdOf(args[5]), IdOf(args[6]));
    if (arc != nullptr) AddToSet(set, reinterpret_cast<LoadSave*>(arc));
    return true;
}

// What joins the set is the node's bucket for the given period, not the node itself, which is why
// the period is required. User sets are of kind LinkSet; a set of another kind is refused.
bool SymAddNodeToUserSet(Root* root, char** args) {
    const std::string setWord = TrimWord(args[0]);
    const std::string nodeWord = TrimWord(args[1]);
    const std::string periodWord = TrimWord(args[2]);
    const char* id = IdOf(args[3]);
    if (setWord.empty()) {
        SymLineMessage("Cannot add node to user set because set is missing.", false);
        return true;
    }
    if (nodeWord.empty()) {
        SymLineMessage("Cannot add node to user set because node is missing.", false);
        return true;
    }
    if (periodWord.empty()) {
        SymLineMessage("Cannot add node to user set because period is missing.", false);
        return true;
    }
    // The file holds the untranslated standard name while the model's set goes by the translated
    // one. Looking up the raw word would miss the system's set in a translated session and create
    // a second one beside it.
    const std::string shown = StandardSetDisplayName(setWord.c_str());
    Set* set = FindSetByName(root, shown.c_str(), AnySetKind);
    if (set == nullptr) {
        set = CreateSet(root, shown.c_str(), LinkSet, 0);
        if (set == nullptr) {
            SymLineMessage("Cannot create user set.", false);
            return false;
        }
    } else if (set->kind != LinkSet) {
        WrongKind(setWord.c_str(), set);
        return true;
    }
    // A given id decides alone, with no second try by name, unlike NodeByIdThenName in the
    // structural record.
    Node* node = id != nullptr ? FindNodeByKey(nullptr, id) : FindNodeByKey(nodeWord.c_str(), nullptr);
    if (node == nullptr) {
        SymLineMessage("Cannot add node to user set because node is invalid.", false);
        return true;
    }
    Period* period = FindPeriodByExactName(root, periodWord.c_str());
    if (period == nullptr) {
        SymLineMessage("Cannot add node to user set because period is invalid.", false);
        return true;
    }
    // When no bucket comes back for this period, nothing is added and no message is given.
    if (LoadSave* bucket = GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(node), period)) AddToSet(set, bucket);
    return true;
}

// The period is the second word here, before the ends and the commodity, whereas the node record
// has it third. SetMemberLine must keep writing the words in the same order.
bool SymAddArcToUserSet(Root* root, char** args) {
    const std::string setWord = TrimWord(args[0]);
    const std::string periodWord = TrimWord(args[1]);
    const std::string from = TrimWord(args[2]);
    const std::string to = TrimWord(args[3]);
    const std::string commodity = TrimWord(args[4]);
    if (setWord.empty()) {
        SymLineMessage("Cannot add arc to user set becuase set is missing.", false);
        return true;
    }
    if (from.empty()) {
        SymLineMessageF(false, "Cannot add arc to user set because %s node is missing.", "From");
        return true;
    }
    if (to.empty()) {
        SymLineMessageF(false, "Cannot add arc to user set because %s node is missing.", "To");
        return true;
    }
    if (commodity.empty()) {
        SymLineMessage("Cannot add arc to user set because commodity is missing.", false);
        return true;
    }
    if (periodWord.empty()) {
        SymLineMessage("Cannot add arc to user set because period is missing.", false);
        return true;
    }
    Set* set = FindSetByName(root, setWord.c_str(), AnySetKind);
    if (set == nullptr) {
        set = CreateSet(root, setWord.c_str(), LinkSet, 0);
        if (set == nullptr) {
            SymLineMessage("Cannot create set.", false);
            return false;
        }
    } else if (set->kind != LinkSet) {
        WrongKind(setWord.c_str(), set);
        return true;
    }
    Period* period = FindPeriodByExactName(root, periodWord.c_str());
    if (period == nullptr) {
        SymCannotFind("Period", periodWord.c_str());
        return true;
    }
    Arc* arc = FindRecordArc(from.c_str(), to.c_str(), commodity.c_str(), IdOf(args[5]), IdOf(args[6]), IdOf(args[7]));
    if (arc == nullptr) return true;
    if (LoadSave* bucket = GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(arc), period)) AddToSet(set, bucket);
    return true;
}

// Picks the record from the member's class and, for a bucket, from the class of its owner. The
// word order of each line must match the args order of the handler that reads it, so a change on
// one side needs the same change on the other.
std::string SetMemberLine(Set* set, void* member, BucketPeriodMemo* periods) {
    if (set == nullptr || member == nullptr) return std::string();
    if (set->name != nullptr && std::strcmp(set->name, CommodityFilterSetName) == 0) return std::string();
    auto* object = static_cast<LoadSave*>(member);
    const std::string setName = Field(set->name);
    if (ObjIsA(object, ClassNode)) {
        auto* node = reinterpret_cast<Node*>(object);
        // A closed block's own node can turn up among the members of its set; it is skipped so
        // that the file never asks for a block to be put inside itself.
        if (set->kind == BlockSet && set->block != nullptr && &set->block->base == node) return std::string();
        // The strings made by Field and IdField are temporaries that live until the end of the
        // whole return expression, so their c_str() pointers stay valid while Format reads them.
        return Format("%s \"%s\" \"%s\" \"%s\"\n", "addnodetoset", setName.c_str(), Field(node->name).c_str(),
                  IdField(node->integrationId).c_str());
    } else if (object->classId == ClassArc) {
        // SymAddArcToSet refuses any set that is not structural, so such a line could not be read
        // back into a closed block.
        if (set->kind == BlockSet) return std::string();
        auto* arc = reinterpret_cast<Arc*>(object);
        Node* from = GetArcFromNode(arc);
        Node* to = GetArcToNode(arc);
        return Format("%s \"%s\" \"%s\" \"%s\" \"%s\" \"%s\" \"%s\" \"%s\"\n", "addarctoset", setName.c_str(),
                  Field(from != nullptr ? from->name : nullptr).c_str(), Field(to != nullptr ? to->name : nullptr).c_str(),
                  Field(CommodityNameOf(arc)).c_str(), IdField(from != nullptr ? from->integrationId : nullptr).c_str(),
                  IdField(to != nullptr ? to->integrationId : nullptr).c_str(), IdField(CommodityIdOf(arc)).c_str());
    } else if (ObjIsA(object, ClassBucket)) {
        auto* bucket = reinterpret_cast<Bucket*>(object);
        // The memo, when given, answers for the bucket in place of a separate GetBucketPeriodName
        // call; either way the result is a pointer to the name pointer and may be null.
        char** periodName = periods != nullptr ? periods->nameOf(bucket) : GetBucketPeriodName(bucket);
        const std::string period = Field(periodName != nullptr ? *periodName : nullptr);
        if (bucket->owner != nullptr && ObjIsA(bucket->owner, ClassNode)) {
            auto* node = reinterpret_cast<Node*>(bucket->owner);
            // Undoes the translation made on loading, so a file saved in one language finds the
            // standard sets again in another.
            const std::string stored = Field(StandardSetStoredName(set->name).c_str());
            return Format("%s \"%s\" \"%s\" \"%s\" \"%s\"\n", "addnodetouserset", stored.c_str(),
                      Field(node->name).c_str(), period.c_str(), IdField(node->integrationId).c_str());
        } else if (bucket->owner != nullptr && bucket->owner->classId == ClassArc) {
            auto* arc = reinterpret_cast<Arc*>(bucket->owner);
            Node* from = GetArcFromNode(arc);
            Node* to = GetArcToNode(arc);
            return Format("%s \"%s\" \"%s\" \"%s\" \"%s\" \"%s\" \"%s\" \"%s\" \"%s\"\n", "addarctouserset",
                      setName.c_str(), period.c_str(), Field(from != nullptr ? from->name : nullptr).c_str(),
                      Field(to != nullptr ? to->name : nullptr).c_str(), Field(CommodityNameOf(arc)).c_str(),
                      IdField(from != nullptr ? from->integrationId : nullptr).c_str(),
                      IdField(to != nullptr ? to->integrationId : nullptr).c_str(), IdField(CommodityIdOf(arc)).c_str());
        } else {
            return std::string();
        }
    }
    return std::string();
}

// An empty line means the member has no record: nothing is written and the progress count does not
// move.
void SymSaveSetMember(SaveFileManager* manager, Set* set, void* member) {
    const std::string line = SetMemberLine(set, member);
    if (line.empty()) return;
    SymPuts(line.c_str(), manager);
    SymSaveProgressStep();
}

// Collects every line first, then sorts and writes them, so all the text of the set is in memory
// at once.
void SymSaveSetMembers(SaveFileManager* manager, Root* root, Set* set) {
    // In text order, so that a saved model saves again to the same file whatever its creation order.
    std::vector<std::string> lines;
    // The callback captures nothing and gets its state through the void pointer, so the set, the
    // output list and the period memo travel together here. One memo serves the whole walk. The
    // initializer list follows the order of the fields.
    struct Context {
        Set* set;
        std::vector<std::string>* lines;
        BucketPeriodMemo periods;
    } context{set, &lines, {}};
    ForEachSetMember(root->topGraph, set, [](void* c, void* member) {
        auto* ctx = static_cast<Context*>(c);
        std::string line = SetMemberLine(ctx->set, member, &ctx->periods);
        if (!line.empty()) ctx->lines->push_back(std::move(line));
        return 0;
    }, &context);
    // The order is by bytes of the whole line, not by number: within one set, node "N10" comes
    // before "N2". Arc records precede node records, since "addarc" sorts before "addnode". Equal
    // lines are kept, not merged.
    std::stable_sort(lines.begin(), lines.end());
    for (const std::string& line : lines) {
        SymPuts(line.c_str(), manager);
        SymSaveProgressStep();
    }
}
