// The group records: handlers that check their words and hand them to the two managers, the line
// writers the managers' save walks call, and their registration with the command files.
#include "groups/groupsfile.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "console/log.h"
#include "groups/commoditygroups.h"
#include "groups/periodgroups.h"
#include "kernel/attach.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "symfile/symkeywords.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"

namespace {

QString Word(const char* word) { return QString::fromUtf8(word != nullptr ? word : ""); }
QString Trimmed(const char* word) { return QString::fromStdString(symrec::Trimmed(word)); }

// The first empty word in placeholder order is reported; false then.
bool AllGiven(std::initializer_list<std::pair<const QString*, const char*>> words) {
    for (const auto& [word, placeholder] : words)
        if (word->isEmpty()) {
            SymLineMessageF(false, "%s must be specified.", placeholder);
            return false;
        }
    return true;
}

// A name as the writers quote it: a double quote inside becomes a single quote.
std::string Quoted(const QString& text) { return symrec::Quotable(text.toUtf8().constData()); }

void SavePeriodGroups(SaveFileManager* manager) { PeriodGroupManager::instance()->savePeriodGroups(manager); }
void SaveCommodityGroups(SaveFileManager* manager) { CommodityGroupManager::instance()->saveGroups(manager); }

void ResetGroups() {
    PeriodGroupManager::instance()->reset();
    CommodityGroupManager::instance()->reset();
}

// The groups belong to the model: a report's pattern (a root sharing the model's lists) has none, so
// the records and the commodity renames and deletions a report file reads into it leave them alone.
bool ReadIntoPattern(const Root* root) { return SymIsLoading() && SharesModelLists(root); }

// A commodity id as group entries hold it: none for an absent or "undefined" one.
QString EntryId(const char* id) {
    return id != nullptr && std::strcmp(id, "undefined") != 0 ? Word(id) : QString();
}

// The commodity group of a file's word: "Commodity Groups" stands for the root, whatever its name in
// the user's language, as the writers name it.
QString CommodityGroupOfWord(const QString& word) {
    return word == QLatin1String("Commodity Groups") ? CommodityGroupManager::instance()->root()->name : word;
}

// The word the writers put for a commodity group: the root under its untranslated name.
QString CommodityGroupWord(const QString& group) {
    return group == CommodityGroupManager::instance()->root()->name ? QStringLiteral("Commodity Groups") : group;
}

void RenameCommodityInGroups(const char* oldName, const char* newName, const char* id) {
    if (ReadIntoPattern(CurrentModelRoot())) return;
    CommodityGroupManager::instance()->renameCommodityInGroups(Word(oldName), Word(newName), EntryId(id));
}

void RemoveCommodityFromGroups(const char* name, const char* id) {
    if (ReadIntoPattern(CurrentModelRoot())) return;
    CommodityGroupManager::instance()->removeCommodityFromAllGroups(Word(name), EntryId(id));
}

void RemovePeriodFromGroups(Period* period) {
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    manager->removePeriodFromAllGroups(manager, period);
}

}  // namespace

// ---- Writers.

void SymSavePeriodToGroup(SaveFileManager* manager, const QString& period, const QString& group) {
    SymPrintf(manager, "addperiodtogroup \"%s\" \"%s\"\n", Quoted(period).c_str(), Quoted(group).c_str());
    SymSaveProgressStep();
    manager->endGroup();
}

void SymSavePeriodGroup(SaveFileManager* manager, const QString& group, const QString& parent) {
    CompositePeriodGroup* parentGroup = PeriodGroupManager::instance()->findGroup(parent);
    if (parentGroup == nullptr) {
        LogPrintf("Period Group %s's parent %s is not defined", group.toUtf8().constData(), parent.toUtf8().constData());
        return;
    }
    if (parentGroup->isRoot())
        SymPrintf(manager, "addperiodgrouplevel \"%s\"\n", Quoted(group).c_str());
    else
        SymPrintf(manager, "addperiodgroup \"%s\" \"%s\"\n", Quoted(group).c_str(), Quoted(parent).c_str());
    SymSaveProgressStep();
    manager->endGroup();
}

void SymSaveCommodityGroup(SaveFileManager* manager, const QString& group, const QString& parent,
                           const QString& description) {
    if (CommodityGroupManager::instance()->findGroup(group) == nullptr) {
        LogPrintf("Commodity Group %s's with its parent %s is not defined", group.toUtf8().constData(),
                  parent.toUtf8().constData());
        return;
    }
    // The root is written under its untranslated name, which the reader maps back to the root.
    const QString parentWord = CommodityGroupWord(parent);
    const std::string text = symrec::Trimmed(description.toUtf8().constData());
    SymPrintf(manager, "%s \"%s\" %s \"%s\"\n", "addcommoditygroup", Quoted(group).c_str(), SymQuotedWord(text).c_str(),
              Quoted(parentWord).c_str());
    SymSaveProgressStep();
    manager->endGroup();
}

void SymSaveCommodityToGroup(SaveFileManager* manager, const QString& commodity, const QString& group,
                             const QString& id) {
    const std::string idText = Quoted(id);
    SymPrintf(manager, "addcommoditytogroup \"%s\" \"%s\" \"%s\"\n", Quoted(commodity).c_str(),
              Quoted(CommodityGroupWord(group)).c_str(),
              idText.empty() ? "undefined" : idText.c_str());
    SymSaveProgressStep();
    manager->endGroup();
}

// ---- Handlers.

bool SymAddPeriodGroupLevel(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString level = Trimmed(args[0]);
    if (AllGiven({{&level, "Level"}})) PeriodGroupManager::instance()->addLevel(level);
    return true;
}

bool SymAddPeriodGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString group = Trimmed(args[0]);
    const QString parent = Trimmed(args[1]);
    if (AllGiven({{&group, "Group"}, {&parent, "Level"}})) PeriodGroupManager::instance()->addGroup(parent, group);
    return true;
}

bool SymAddPeriodToGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString period = Trimmed(args[0]);
    const QString group = Trimmed(args[1]);
    if (!AllGiven({{&period, "Period"}, {&group, "Parent"}})) return true;
    // Found as the other records of the file find it: also by the name as the file gave it when
    // "addperiod" kept its double quote as a single quote.
    Period* p = FindPeriodByExactName(root, period.toUtf8().constData());
    if (p == nullptr) return true;
    if (SymIsLoading()) PeriodGroupManager::instance()->addSavedPeriodToGroup(group, p);
    else PeriodGroupManager::instance()->addPeriodToGroup(group, p);
    return true;
}

bool SymRemovePeriodFromGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString period = Trimmed(args[0]);
    const QString group = Trimmed(args[1]);
    if (!AllGiven({{&period, "Period"}, {&group, "Period Group"}})) return true;
    // The group's entry carries the period's name as the model keeps it.
    const Period* p = FindPeriodByExactName(root, period.toUtf8().constData());
    PeriodGroupManager::instance()->removePeriodFromGroup(p != nullptr ? Word(p->name) : period, group);
    return true;
}

bool SymDeletePeriodGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString group = Trimmed(args[0]);
    if (AllGiven({{&group, "Group"}})) PeriodGroupManager::instance()->removeGroup(group);
    return true;
}

bool SymAddCommodityGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString group = Trimmed(args[0]);
    QString description = Trimmed(args[1]);
    if (!AllGiven({{&group, "Group"}})) return true;
    if (description.isEmpty()) description = QStringLiteral("Description of group");
    const QString parentWord = Trimmed(args[2]);
    const QString parent = parentWord.isEmpty() ? QStringLiteral("Commodity Groups") : parentWord;
    CommodityGroupManager::instance()->addGroupFromFile(parent, group, description);
    return true;
}

bool SymAddCommodityToGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString commodity = Trimmed(args[0]);
    const QString group = Trimmed(args[1]);
    if (!AllGiven({{&commodity, "Commodity"}, {&group, "Group"}})) return true;
    const QString id = EntryId(args[2]);
    CommodityGroupManager::instance()->addCommodityToGroup(CommodityGroupOfWord(group), commodity, id);
    return true;
}

bool SymRemoveCommodityFromGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString commodity = Trimmed(args[0]);
    const QString group = Trimmed(args[1]);
    if (AllGiven({{&commodity, "Commodity"}, {&group, "Group"}}))
        CommodityGroupManager::instance()->removeCommodityFromGroupQuiet(CommodityGroupOfWord(group), commodity,
                                                                         EntryId(args[2]));
    return true;
}

bool SymDeleteCommodityGroup(Root* root, char** args) {
    if (ReadIntoPattern(root)) return true;
    const QString group = Trimmed(args[0]);
    if (AllGiven({{&group, "Group"}})) CommodityGroupManager::instance()->deleteGroupQuiet(group);
    return true;
}

void RegisterGroupRecords() {
    const SymArgCommand rows[] = {
        {"addperiodtogroup", SymAddPeriodToGroup, 2, 0},
        {"addperiodgroup", SymAddPeriodGroup, 2, 0},
        {"addperiodgrouplevel", SymAddPeriodGroupLevel, 1, 0},
        {"deleteperiodgroup", SymDeletePeriodGroup, 1, 0},
        {"deleteperiodgrouplevel", SymDeletePeriodGroup, 1, 0},
        {"removeperiodfromgroup", SymRemovePeriodFromGroup, 2, 0},
        {"addcommoditytogroup", SymAddCommodityToGroup, 2, 1},
        {"addcommoditygroup", SymAddCommodityGroup, 2, 1},
        {"removecommodityfromgroup", SymRemoveCommodityFromGroup, 2, 1},
        {"deletecommoditygroup", SymDeleteCommodityGroup, 1, 0},
    };
    for (const SymArgCommand& row : rows) SymRegisterArgCommand(row);
    AddSymSaveStep(SymSavePlace::AfterCommodities, SaveCommodityGroups);
    AddSymSaveStep(SymSavePlace::AfterPeriods, SavePeriodGroups);
    // A model load starts with empty groups; an import keeps them.
    AddModelLoadResetStep(ResetGroups);
    PeriodHooks().removePeriodFromAllGroups = RemovePeriodFromGroups;
    AttachHooks().commodityRenamed = RenameCommodityInGroups;
    AttachHooks().commodityDeleted = RemoveCommodityFromGroups;
}
