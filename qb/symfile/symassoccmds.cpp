// Keywords that name their nodes by association key values: "addnodewithassoc" adds or updates a node
// itself; the others find the nodes' records and hand the names and integration ids found to the plain
// keyword's handler ("connectnodes", "deletenode", "deletearc" and the four set records).
#include "symfile/symassoc.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/skiplist.h"
#include "kernel/associations.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "symfile/symarcs.h"
#include "symfile/symcam.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symnodes.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsets.h"
#include "kernel/tagtable.h"

namespace {

// Run first by the handlers below: when there is no definition row, BuildMappingFromPairs returns
// a record without values, and a lookup with its key would say nothing about the missing table.
// The callers turn the false into true, so the line is dropped with a warning and the load goes
// on.
bool TableOrWarn(Root* root, const char* warning) {
    if (GetAssociationTable(root) != nullptr) return true;
    SymLineMessage(warning, false);
    return false;
}

// Words handed to a plain handler: writable copies, an empty text for no id.
class Args {
public:
    // The strings are all in place before their addresses are taken. Growing or changing storage_
    // later would leave pointers_ dangling, and a copied Args would still point into the strings
    // of its source.
    Args(std::initializer_list<std::string> words) : storage_(words) {
        for (std::string& w : storage_) pointers_.push_back(w.data());
    }
    // Valid only while this Args lives. The array carries no count and no closing null, so the
    // number and order of the words must be what the plain handler reads by position.
    char** data() { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

// A null text becomes an empty one here, because a std::string may not be built from a null
// pointer.
std::string NameOf(const Node* node) { return node->name != nullptr ? node->name : ""; }
std::string IdOf(const Node* node) { return node->integrationId != nullptr ? node->integrationId : ""; }

// The node of the record the line's pairs name; null after the lookup's own warning.
Node* NodeByPairs(Root* root, int wordCount, char** words, const char* prefix, uint32_t lead, uint32_t trail) {
    NodeMapping* record = FindMappingByPairs(root, wordCount, words, prefix, lead, trail);
    // A record can be in the table without a node, and then this is null with no warning from the
    // lookup. The callers' own "association is missing" message covers both cases.
    return record != nullptr ? record->node : nullptr;
}

// A pair's value among the line's pairs; empty when the line does not carry it.
std::string PairValue(int wordCount, char** words, const char* tag, uint32_t lead, uint32_t trail, bool* present) {
    // A found position is at least lead + 1, so "pos > 0" means found, and the search has already
    // made sure that the value word after it exists. Finding the pair also marks both of its words
    // as read.
    const int pos = FindAssocPairTag(wordCount, words, tag, lead, trail);
    if (present != nullptr) *present = pos > 0;
    return pos > 0 ? words[pos + 1] : "";
}

// "<commodity>" (required) and "<commodityId>" ("undefined" and empty mean none) of an arc line.
bool CommodityOfLine(int wordCount, char** words, uint32_t lead, uint32_t trail, std::string* name, std::string* id) {
    // Presence is kept apart from the value: a "<commodity>" with an empty value passes here with
    // an empty name, and only an absent pair is refused.
    bool present = false;
    *name = PairValue(wordCount, words, "<commodity>", lead, trail, &present);
    if (!present) {
        SymReportMissingTag("<commodity>");
        return false;
    }
    *id = PairValue(wordCount, words, "<commodityId>", lead, trail, nullptr);
    // "undefined" is the word the association writer puts for a node without an id; cleared, it
    // reaches the plain handler as the same empty text as an absent pair.
    if (*id == "undefined") id->clear();
    return true;
}

// A fresh "Unnamed_<class>_<n>" name no indexed node has; false after the warning when "<type>" is
// missing or names no node class.
bool MakeNodeName(int wordCount, char** words, std::string* name) {
    char typeValue[kSymValueBufferSize];
    if (GetTagValue(typeValue, wordCount, words, Tag_type) == nullptr) {
        SymReportMissingTag("<type>");
        return false;
    }
    const int32_t classId = FindNodeClassByName(typeValue);
    // A negative id must be turned away before it is used as an index into LSTable below.
    if (classId < 0) {
        SymCannotFind("<type>", typeValue);
        return false;
    }
    const std::string base = std::string("Unnamed_") + LSTable()[classId].name;
    // The made text is copied before it is freed. The loop ends only at a name the node index does
    // not know, so it counts on MakeUniqueName giving another name for the same base on the next
    // turn.
    do {
        char* made = MakeUniqueName(base.c_str());
        *name = made != nullptr ? made : "";
        LSFreeString(made);
    } while (FindNodeByKey(name->c_str(), nullptr) != nullptr);
    return true;
}

// A new node of the line's "<type>" in the top graph; null after the warning (the caller frees what it
// built); *failed when the node could not be created, which ends the load.
Node* NewNodeOfLine(int wordCount, char** words, const std::string& name, bool* failed) {
    *failed = false;
    // Update-only mode refuses the line but is no failure: *failed stays false, so the caller
    // returns true and the load goes on.
    if (UpdateOnlyMode()) {
        SymLineMessageF(false, "Update Only: Cannot update node \"%s\" - node does not exist.", name.c_str());
        return nullptr;
    }
    char typeValue[kSymValueBufferSize];
    if (GetTagValue(typeValue, wordCount, words, Tag_type) == nullptr) {
        SymReportMissingTag("<type>");
        return nullptr;
    }
    const int32_t classId = FindNodeClassByName(typeValue);
    if (classId < 0) {
        SymCannotFind("<type>", typeValue);
        return nullptr;
    }
    // These two classes are known names, yet no node is made of them from such a line; both are
    // refused before an object exists, so nothing has to be undone.
    if (classId == ClassNode) {
        SymLineMessage("Cannot load type \"Node\".", false);
        return nullptr;
    }
    if (classId == ClassBlock) {
        SymLineMessage("Cannot create block node without substructure.", false);
        return nullptr;
    }
    auto* node = reinterpret_cast<Node*>(CreateObject(classId));
    if (node == nullptr) {
        // The one path that sets *failed; the caller then returns false. The other null results
        // only skip the line.
        SymLineMessage("Could not create node.", true);
        *failed = true;
    }
    return node;
}

}  // namespace

// Builds a record from the pairs, takes its key and looks for a record in the table with the same
// key. A hit with a node updates that node; otherwise a node is created and tied to the record.
// The built record belongs to this function until AddNodeMapping accepts it, so each way out
// before that must free it.
bool SymAddNodeWithAssoc(Root* root, int wordCount, char** words) {
    if (!TableOrWarn(root, "Cannot add node. Association table is not defined.")) return true;
    // Lead and trail are 0, so tags are looked for at words 1, 3, 5 and so on; a plain word
    // between the pairs would shift the later tags out of reach.
    NodeMapping* built = BuildMappingFromPairs(root, wordCount, words, "", 0, 0);
    if (built == nullptr) return true;
    const std::string key = BuildAssociationKey(built);
    NodeMapping* existing = FindNodeMappingByKey(root, key.c_str());
    char nameValue[kSymValueBufferSize];
    const std::string given = GetTagValue(nameValue, wordCount, words, Tag_name) != nullptr
                                  ? symrec::Trimmed(nameValue)
                                  : std::string();
    // An empty name counts as none: a node without a name would be saved without one and lost.
    const bool hasName = !given.empty();

    Node* node = nullptr;
    std::string name;
    bool isNew = false;
    // A record that has lost its node does not count as a hit: it goes to the creation branch and
    // gets the new node there.
    if (existing != nullptr && existing->node != nullptr) {
        // Only the key was needed from the built record. Freed here, it cannot leak through the
        // early return below.
        FreeNodeMapping(built);
        node = existing->node;
        if (!hasName) {
            name = NameOf(node);
        } else if (Node* other = FindNodeByKey(given.c_str(), nullptr); other != nullptr && other != node) {
            // The wanted name belongs to another node, so a made one is used. That needs "<type>"
            // on the line even though the node exists already; without it the line ends here and
            // the node is unchanged.
            if (!MakeNodeName(wordCount, words, &name)) return true;
            SymLineMessageF(false, "Node named %s exists. Name will be replaced with %s", given.c_str(), name.c_str());
        } else {
            name = given;
        }
    } else {
        if (!hasName) {
            if (!MakeNodeName(wordCount, words, &name)) {
                FreeNodeMapping(built);
                return true;
            }
        } else if (FindNodeByKey(given.c_str(), nullptr) != nullptr) {
            // The new node is not indexed yet, so a node found under the given name is a different
            // one. The lookup is by name only, and a node with an integration id is not found that
            // way.
            if (!MakeNodeName(wordCount, words, &name)) {
                FreeNodeMapping(built);
                return true;
            }
            SymLineMessageF(false, "Node named %s exists. Name is replaced with %s.", given.c_str(), name.c_str());
        } else {
            name = given;
        }
        bool failed = false;
        node = NewNodeOfLine(wordCount, words, name, &failed);
        if (node == nullptr) {
            FreeNodeMapping(built);
            // False only when the object could not be created; a refused class or update-only mode
            // gives true.
            return !failed;
        }
        if (existing != nullptr) {
            // A record without node takes the new node; it is in the table already.
            FreeNodeMapping(built);
            // AddNodeMapping is not called for a record already in the table, so the links in both
            // directions are set by hand.
            existing->node = node;
            node->mapping = existing;
        } else if (!AddNodeMapping(root, built, node)) {
            // The table owns the record only once AddNodeMapping has accepted it. After a refusal
            // it is freed here, and the node is still added below.
            FreeNodeMapping(built);
        }
        node->base.flags |= ObjFlagVisible;
        if (node->currentBucket != nullptr) node->currentBucket->base.flags |= ObjFlagVisible;
        if (name.size() > static_cast<size_t>(MaxStringLength))
            SymLineMessageF(false, "Node name must be less than %d characters.", MaxStringLength - 1);
        // The name must be set before InsertNodeIndex, since later lines find the node in that
        // index by its name.
        LSSetString(&node->name, name.c_str());
        AddNodeToGraph(root->topGraph, node);
        InsertNodeIndex(node);
        isNew = true;
    }

    char number[kSymValueBufferSize];
    // Without the tag the old coordinate stays, which matters for an update. std::atoi reads
    // leading digits only: "12.7" gives 12 and "abc" gives 0.
    if (GetTagValue(number, wordCount, words, Tag_x) != nullptr) node->x = std::atoi(number);
    if (GetTagValue(number, wordCount, words, Tag_y) != nullptr) node->y = std::atoi(number);
    // A false result ends the line at once, but nothing is taken back: a node created above stays
    // in the graph and in the index.
    if (!SymReadNodeLine(root, node, name, wordCount, words, isNew)) return false;
    // These tags are named as known for the check below; the count passed with them must match the
    // array.
    const char* skip[] = {"<stat>", "<type>", "<x>", "<y>"};
    CheckUnrecognizedTags(node->base.base.base.classId, wordCount, words, skip, 4);
    // Reached only when the whole line was read, so a line that stopped earlier leaves the
    // previous last node in place.
    SymLastObjects().node = node;
    return true;
}

namespace {
// Once the record the line names has done its work without a word, the pairs it passed over are
// told: a pair no association field, commodity or other word of the record took.
struct PairsCheck {
    // The count is taken when the object is made. It must therefore be made after the pair lookups
    // and before the plain handler runs, so that a message from the handler is seen as a
    // difference.
    int64_t before = SymLineMessageCount();
    bool operator()(bool goOn, int wordCount, char** words, uint32_t lead, uint32_t trail) const {
        // If the handler reported anything, say the count went from 5 to 6, the leftover words are
        // not reported on top of it. The lead and trail words are passed along because they are
        // not pairs.
        if (goOn && SymLineMessageCount() == before)
            CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0, static_cast<int>(lead), static_cast<int>(trail));
        return goOn;
    }
};
}  // namespace

// Resolves the two ends separately, "<fromField.*>" first and then "<toField.*>", and stops at the
// first that gives no node. The user then sees the lookup's warning, if any, followed by the one
// naming the end.
bool SymConnectNodesWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    if (!TableOrWarn(root, "Cannot connect nodes. Association table is not defined.")) return true;
    // Three words are the keyword and a single pair. A line with both ends needs at least five;
    // the lookups report what is missing between.
    if (wordCount < 3) {
        SymLineMessage("Cannot connect nodes because data is missing.", false);
        return true;
    }
    Node* from = NodeByPairs(root, wordCount, words, "from", lead, trail);
    if (from == nullptr) {
        SymLineMessageF(false, "Cannot connect nodes because %s node association is missing.", "<from>");
        return true;
    }
    Node* to = NodeByPairs(root, wordCount, words, "to", lead, trail);
    if (to == nullptr) {
        SymLineMessageF(false, "Cannot connect nodes because %s node association is missing.", "<to>");
        return true;
    }
    // Both names come first, then both ids, in the order SymConnectNodes gets its words.
    Args args{NameOf(from), NameOf(to), IdOf(from), IdOf(to)};
    const PairsCheck check;
    return check(SymConnectNodes(root, args.data()), wordCount, words, lead, trail);
}

bool SymDeleteNodeWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    if (!TableOrWarn(root, "Cannot delete node. Association table is not defined.")) return true;
    // Fields may be defined while no record exists; this is told apart from key values that match
    // nothing.
    if (root->associationIndex == nullptr || root->associationIndex->count == 0) {
        SymLineMessage("No mappings are present in the system.", false);
        return true;
    }
    Node* node = NodeByPairs(root, wordCount, words, "", lead, trail);
    if (node == nullptr) {
        SymLineMessage("Cannot delete node: Node Association is missing.", false);
        return true;
    }
    // The texts are copies, so they do not depend on the node while it is being deleted.
    Args args{NameOf(node), IdOf(node)};
    const PairsCheck check;
    SymDeleteNode(root, args.data());
    // The result of SymDeleteNode is not used; a line that deleted nothing still lets the load go
    // on.
    return check(true, wordCount, words, lead, trail);
}

bool SymDeleteArcWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    if (!TableOrWarn(root, "Cannot delete arc. Association table is not defined.")) return true;
    if (wordCount < 4) {
        SymLineMessage("Cannot delete arc: data is missing.", false);
        return true;
    }
    Node* from = NodeByPairs(root, wordCount, words, "from", lead, trail);
    if (from == nullptr) {
        SymLineMessageF(false, "Cannot delete arc because %s node association is missing.", "<from>");
        return true;
    }
    Node* to = NodeByPairs(root, wordCount, words, "to", lead, trail);
    if (to == nullptr) {
        SymLineMessageF(false, "Cannot delete arc because %s node association is missing.", "<to>");
        return true;
    }
    // The commodity pair may stand anywhere on the line, the last pair included, which the trailing
    // word count would otherwise leave out.
    std::string commodity, commodityId;
    // With one "<fromField.*>" and one "<toField.*>" pair, the commodity tag is word 5 and its
    // value word 6 of 7. A trail of 1 would end the search at 6 and miss it, since 5 + 1 is not
    // below 6; a trail of 0 finds it.
    if (!CommodityOfLine(wordCount, words, lead, 0, &commodity, &commodityId)) return true;
    Args args{NameOf(from), NameOf(to), commodity, IdOf(from), IdOf(to), commodityId};
    return SymDeleteArc(root, args.data());
}

// The set name is word 1, so with a lead of 1 the pairs start at word 2. "keyword set tag value"
// has four words; a line of three passes the count below and is then reported by the lookup as
// missing data.
bool SymAddNodeToSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    if (!TableOrWarn(root, "Cannot add node. Association table is not defined.")) return true;
    if (wordCount < 3) {
        SymLineMessage("Cannot add node to set. Data is missing.", false);
        return true;
    }
    Node* node = NodeByPairs(root, wordCount, words, "", lead, trail);
    if (node == nullptr) {
        SymLineMessage("Cannot add node to set. Node association is missing.", false);
        return true;
    }
    Args args{words[1], NameOf(node), IdOf(node)};
    const PairsCheck check;
    return check(SymAddNodeToSet(root, args.data()), wordCount, words, lead, trail);
}

bool SymAddArcToSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    if (!TableOrWarn(root, "Cannot add arc to set. Association table is not defined.")) return true;
    if (wordCount < 5) {
        SymLineMessage("Cannot add arc to set: data is missing.", false);
        return true;
    }
    Node* from = NodeByPairs(root, wordCount, words, "from", lead, trail);
    if (from == nullptr) {
        SymLineMessage("Cannot add arc to set: the 'from' node association is missing.", false);
        return true;
    }
    Node* to = NodeByPairs(root, wordCount, words, "to", lead, trail);
    if (to == nullptr) {
        SymLineMessage("Cannot add arc to set: the 'to' node association is missing.", false);
        return true;
    }
    std::string commodity, commodityId;
    // Here the real trail is used, so the commodity pair must end before the last word. With one
    // pair per end and nine words, the tag at 6 has its value at 7, below the limit of 8, and is
    // found.
    if (!CommodityOfLine(wordCount, words, lead, trail, &commodity, &commodityId)) return true;
    Args args{words[1], NameOf(from), NameOf(to), commodity, IdOf(from), IdOf(to), commodityId};
    const PairsCheck check;
    return check(SymAddArcToSet(root, args.data()), wordCount, words, lead, trail);
}

bool SymAddNodeToUserSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    if (!TableOrWarn(root, "Cannot add node to user set. Association table not defined.")) return true;
    if (wordCount < 4) {
        SymLineMessage("Cannot add node to User set: Data missing.", false);
        return true;
    }
    Node* node = NodeByPairs(root, wordCount, words, "", lead, trail);
    if (node == nullptr) {
        SymLineMessage("Cannot add node to user set because node association is missing.", false);
        return true;
    }
    // The period is the last word of the line, kept out of the pairs by the trail of 1, but the
    // plain handler gets it between the name and the id.
    Args args{words[1], NameOf(node), words[wordCount - 1], IdOf(node)};
    const PairsCheck check;
    return check(SymAddNodeToUserSet(root, args.data()), wordCount, words, lead, trail);
}

// Set and period are words 1 and 2, so the pairs start at word 3. Unlike the node form, the last
// word is not handed on; it is only left out of the pair search and of the check.
bool SymAddArcToUserSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    if (!TableOrWarn(root, "Cannot add arc to user set. Association table not defined.")) return true;
    if (wordCount < 6) {
        SymLineMessage("Cannot add arc to user set because data is missing.", false);
        return true;
    }
    Node* from = NodeByPairs(root, wordCount, words, "from", lead, trail);
    if (from == nullptr) {
        SymLineMessageF(false, "Cannot add arc to user set because %s node association is missing.", "from");
        return true;
    }
    Node* to = NodeByPairs(root, wordCount, words, "to", lead, trail);
    if (to == nullptr) {
        SymLineMessageF(false, "Cannot add arc to user set because %s node association is missing.", "to");
        return true;
    }
    std::string commodity, commodityId;
    if (!CommodityOfLine(wordCount, words, lead, trail, &commodity, &commodityId)) return true;
    // Set and period first, then the names and the commodity, then the three ids; an id that is
    // not known goes as an empty text so that the later positions do not shift.
    Args args{words[1], words[2], NameOf(from), NameOf(to), commodity, IdOf(from), IdOf(to), commodityId};
    const PairsCheck check;
    return check(SymAddArcToUserSet(root, args.data()), wordCount, words, lead, trail);
}
