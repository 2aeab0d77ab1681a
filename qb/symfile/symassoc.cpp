// The association table records: field definitions, a node's record made or deleted, the record
// lookup from a line's field pairs, and the two writers that save the table.
#include "symfile/symassoc.h"

#include <cstring>
#include <ctime>
#include <string>

#include "console/dateparse.h"
#include "console/skiplist.h"
#include "console/textutil.h"
#include "kernel/associations.h"
#include "kernel/classids.h"
#include "kernel/records.h"
#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symrecords_int.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

namespace {


const char* DateFormatOf(Root* root) {
    return root->dateFormat != nullptr && root->dateFormat[0] != 0 ? root->dateFormat : "%Y%m%d";
}

std::string FieldTag(const char* prefix, const char* name) {
    std::string tag = "<";
    if (prefix != nullptr && *prefix != 0) {
        tag.append(prefix);
        tag.append("Field.");
    } else {
        tag.append("field.");
    }
    if (name != nullptr) tag.append(name);
    tag.push_back('>');
    return tag;
}

// A text as the association lines write it between double quotes: a double quote becomes a single
// quote (the reader would end the word there); nothing else changes, since values make keys.

// A field tag as a word of the line: quoted when the field's name holds a word separator.
std::string TagWord(const std::string& tag) {
    if (tag.find_first_of(" \t,\n\r\v\f") == std::string::npos) return tag;
    return "\"" + tag + "\"";
}

// The values of a "createnodeassociation" or "deletenodeassociation" line: a missing or empty value is
// absent (create) or ends the line (delete, null after the warning). A Date that the model's format
// cannot read is refused in both (an unread calendar time would make a key of garbage).
NodeMapping* ReadRecordValues(Root* root, int wordCount, char** words, bool missingEnds) {
    NodeMapping* record = NewNodeMapping();
    if (record == nullptr) return nullptr;
    for (NodeFieldDef* def = root->nodeRowDef->defFirst; def != nullptr; def = Next(def)) {
        const std::string tag = FieldTag("", def->name);
        const int pos = FindAssocPairTag(wordCount, words, tag.c_str(), 0, 0);
        const char* value = pos > 0 ? words[pos + 1] : nullptr;
        const bool isDate = def->type == NodeFieldDate;
        if (value == nullptr || *value == 0) {
            SymLineMessageF(false, "Data for %s is missing.", tag.c_str());
            if (missingEnds) {
                FreeNodeMapping(record);
                return nullptr;
            }
            if (isDate) AppendDateValue(record, def, nullptr);
            else AppendTextValue(record, def, nullptr);
            continue;
        }
        if (!isDate) {
            AppendTextValue(record, def, value);
            continue;
        }
        struct tm time {};
        if (ParseDateTextExact(value, DateFormatOf(root), &time) == 0) {
            SymLineMessageF(false, "Data \"%s\" not of type Date.", value);
            if (missingEnds) {
                FreeNodeMapping(record);
                return nullptr;
            }
            AppendDateValue(record, def, nullptr);
            continue;
        }
        AppendDateValue(record, def, &time);
    }
    return record;
}

bool FitsType(Root* root, int32_t type, const char* value, struct tm* time) {
    switch (type) {
        case NodeFieldNumeric: return IsNumericText(value);
        case NodeFieldDate: return ParseDateTextExact(value, DateFormatOf(root), time) != 0;
        default: return IsAlphanumericText(value);
    }
}

}  // namespace

int FindAssocPairTag(int wordCount, char** words, const char* tag, uint32_t lead, uint32_t trail) {
    const int end = wordCount - static_cast<int>(trail);
    for (int p = static_cast<int>(lead) + 1; p + 1 < end; p += 2) {
        const char* word = words[p];
        const bool same = word[0] != 0 && tag[0] != 0 ? std::strcmp(word + 1, tag + 1) == 0 : std::strcmp(word, tag) == 0;
        if (!same) continue;
        MarkWordRead(p);
        MarkWordRead(p + 1);
        return p;
    }
    return -1;
}

bool SymAddNodeFieldDef(Root* root, int wordCount, char** words) {
    if (root->nodeRowDef != nullptr && root->nodeRowDef->mappingFirst != nullptr) {
        SymLineMessage("Cannot change association table definitions after mappings have been created.", false);
        return true;
    }
    char nameValue[kSymValueBufferSize];
    char typeValue[kSymValueBufferSize];
    if (!symrec::ReadRequiredTags(wordCount, words, {{nameValue, Tag_defname}, {typeValue, Tag_deftype}}))
        return true;
    // The name is taken whole from the line: cut to the value buffer, a long name would no longer
    // match the field tags of the records that follow, and their values would be lost.
    const int nameAt = FindTagWordFromEnd(Tag_defname, wordCount, words);
    // A name that is empty once trimmed would be written without "<defname>" and lost on the next load,
    // with the values of every record.
    const std::string name = symrec::Trimmed(nameAt > 0 && nameAt + 1 < wordCount ? words[nameAt + 1] : nameValue);
    if (name.empty()) {
        SymReportMissingTag("<defname>");
        return true;
    }
    if (FindAssociationFieldDef(root, name.c_str()) != nullptr) {
        SymLineMessage("Duplicate field names are not allowed.", false);
        return true;
    }
    int32_t type = -1;
    for (int32_t t : {NodeFieldString, NodeFieldNumeric, NodeFieldDate})
        if (std::strcmp(typeValue, AssociationFieldTypeName(t)) == 0) type = t;
    if (type < 0) {
        SymLineMessage("Definition type is invalid.", false);
        return true;
    }
    AddAssociationFieldDef(root, name.c_str(), type);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymCreateNodeAssociation(Root* root, int wordCount, char** words) {
    if (GetAssociationTable(root) == nullptr) {
        SymLineMessage("Association table must be defined before creating mappings.", false);
        return true;
    }
    char nameValue[kSymValueBufferSize];
    if (GetTagValue(nameValue, wordCount, words, Tag_name) == nullptr) {
        SymReportMissingTag("<name>");
        return true;
    }
    const std::string name = symrec::Trimmed(nameValue);
    char idValue[kSymValueBufferSize];
    const char* id = symrec::GivenId(GetTagValue(idValue, wordCount, words, Tag_integrationId));
    Node* node = FindNodeByKey(name.c_str(), id);
    if (node == nullptr) {
        SymLineMessageF(false, "Node %s not found for association.", id != nullptr ? id : name.c_str());
        return true;
    }
    if (node->base.base.base.classId == ClassBlock) {
        SymLineMessageF(false, "Cannot create association for block node %s.", node->name != nullptr ? node->name : "");
        return true;
    }
    NodeMapping* record = ReadRecordValues(root, wordCount, words, false);
    if (record == nullptr) return true;
    if (!AddNodeMapping(root, record, node)) {
        SymLineMessage("Duplicate mappings are not allowed.", false);
        FreeNodeMapping(record);
        return true;
    }
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymDeleteNodeAssociation(Root* root, int wordCount, char** words) {
    // Only mapping records go, never a node: the node index stays as it is.
    SymNodeIndexKeptScope indexKept;
    if (GetAssociationTable(root) == nullptr) {
        SymLineMessage("Association table must be defined before deleting mappings.", false);
        return true;
    }
    char nameValue[kSymValueBufferSize];
    if (GetTagValue(nameValue, wordCount, words, Tag_name) != nullptr) {
        // As a name only: a node with an integration id is not found by its name.
        Node* node = FindNodeByKey(nameValue, nullptr);
        if (node == nullptr) {
            SymLineMessageF(false, "Node %s is not found for association.", nameValue);
        } else if (node->base.base.base.classId == ClassBlock) {
            SymLineMessage("Block nodes do not have associations.", false);
        } else {
            if (node->mapping != nullptr) RemoveNodeMapping(root, node->mapping);
            CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
        }
        return true;
    }
    if (root->associationIndex == nullptr || root->associationIndex->count == 0) {
        SymLineMessage("No associations defined.", false);
        return true;
    }
    NodeMapping* record = ReadRecordValues(root, wordCount, words, true);
    if (record == nullptr) return true;
    const std::string key = BuildAssociationKey(record);
    FreeNodeMapping(record);
    NodeMapping* found = FindNodeMappingByKey(root, key.c_str());
    if (found == nullptr) {
        SymLineMessage("Association not found.", false);
        return true;
    }
    RemoveNodeMapping(root, found);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

NodeMapping* BuildMappingFromPairs(Root* root, int wordCount, char** words, const char* prefix, uint32_t lead,
                                   uint32_t trail) {
    NodeMapping* record = NewNodeMapping();
    if (record == nullptr || root->nodeRowDef == nullptr) return record;
    for (NodeFieldDef* def = root->nodeRowDef->defFirst; def != nullptr; def = Next(def)) {
        const std::string tag = FieldTag(prefix, def->name);
        const int pos = FindAssocPairTag(wordCount, words, tag.c_str(), lead, trail);
        const char* value = pos > 0 ? words[pos + 1] : nullptr;
        if (value == nullptr || *value == 0) {
            SymLineMessageF(false, "Data for %s missing.", tag.c_str());
            FreeNodeMapping(record);
            return nullptr;
        }
        struct tm time {};
        if (!FitsType(root, def->type, value, &time)) {
            const char* typeName = AssociationFieldTypeName(def->type);
            SymLineMessageF(false, "Data \"%s\" not of type %s.", value, typeName != nullptr ? typeName : "String");
            FreeNodeMapping(record);
            return nullptr;
        }
        if (def->type == NodeFieldDate) AppendDateValue(record, def, &time);
        else AppendTextValue(record, def, value);
    }
    return record;
}

NodeMapping* FindMappingByPairs(Root* root, int wordCount, char** words, const char* prefix, uint32_t lead,
                                uint32_t trail) {
    NodeMapping* built = BuildMappingFromPairs(root, wordCount, words, prefix, lead, trail);
    if (built == nullptr) return nullptr;
    const std::string key = BuildAssociationKey(built);
    FreeNodeMapping(built);
    NodeMapping* found = FindNodeMappingByKey(root, key.c_str());
    if (found == nullptr) SymLineMessage("Association not found for node.", false);
    return found;
}

void WriteNodeFieldDefs(SaveFileManager* manager, Root* root) {
    if (root->nodeRowDef == nullptr) return;
    for (NodeFieldDef* def = root->nodeRowDef->defFirst; def != nullptr; def = Next(def)) {
        SymPuts("addnodefielddef", manager);
        const std::string name = Unquoted(def->name);
        if (!name.empty()) SymPrintf(manager, " <defname> \"%s\"", name.c_str());
        const char* typeName = AssociationFieldTypeName(def->type);
        SymPrintf(manager, " <deftype> \"%s\"\n", typeName != nullptr ? typeName : "String");
    }
    manager->endGroup();
}

void WriteNodeAssociations(SaveFileManager* manager, Root* root) {
    // Records outlive the last field deleted in the definitions dialog; without a field they hold
    // nothing, and a load would refuse every line of them for want of a table.
    if (GetAssociationTable(root) == nullptr) return;
    const char* format = DateFormatOf(root);
    for (NodeMapping* m = root->nodeRowDef->mappingFirst; m != nullptr; m = Next(m)) {
        if (m->node == nullptr) continue;
        SymPuts("createnodeassociation", manager);
        for (NodeFieldData* v = m->valueFirst; v != nullptr; v = Next(v)) {
            const std::string name = Unquoted(v->def != nullptr ? v->def->name : nullptr);
            const bool isDate = v->def != nullptr && v->def->type == NodeFieldDate;
            const std::string value = isDate ? FormatDateValue(v, format) : Unquoted(v->value);
            if (name.empty() || value.empty()) continue;
            SymPrintf(manager, " %s \"%s\"", TagWord(FieldTag("", name.c_str())).c_str(), value.c_str());
        }
        const std::string nodeName = symrec::Quotable(m->node->name);
        if (!nodeName.empty()) SymPrintf(manager, " <name> \"%s\"", nodeName.c_str());
        const std::string id = symrec::Quotable(m->node->integrationId);
        SymPrintf(manager, " <integrationId> \"%s\"\n", id.empty() ? "undefined" : id.c_str());
        SymSaveProgressStep();
    }
    manager->endGroup();
}
