// In-place renames of the model tree: an edit committed by the planner (never a text the program
// sets) renames the object behind the item through its owner, and a refused name puts the old text
// back.
#include "tree/modelobjecttree.h"

#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QMessageBox>

#include <cstring>
#include <vector>

#include "analysisui/scenarioui.h"
#include "console/graphmode.h"
#include "console/messages.h"
#include "dataeditor/cellvalues.h"
#include "display/gdicons.h"
#include "groups/commoditygroups.h"
#include "groups/commoditylist.h"
#include "groups/periodgroups.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "match/querymanager.h"
#include "scenario/riskmanager.h"
#include "shell/gui/treepanel.h"
#include "symfile/symwrite.h"

namespace {

void Critical(QWidget* parent, const QString& text) {
    ShowMessageDialogQString(parent, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

}  // namespace

bool ModelObjectTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The text the item shows when its editor opens is the name the rename starts from: the program
    // may have renamed the object (and the item) since the item was selected, and a click on a
    // selected item opens the editor without RenameSlot().
    const QString before = index.isValid() && index.column() == 0 ? index.data().toString() : QString();
    if (!QTreeWidget::edit(index, trigger, event)) return false;
    if (index.column() == 0) nameBeforeEdit_ = before;
    return true;
}

void ModelObjectTree::commitData(QWidget* editor) {
    committingEdit_ = true;
    QTreeWidget::commitData(editor);
    committingEdit_ = false;
}

void ModelObjectTree::ItemRenamedSlot(QTreeWidgetItem* treeItem, int) {
    if (!committingEdit_ || treeItem == nullptr) return;
    committingEdit_ = false;
    // An item deleted with its object while its name is being edited commits the edit from its
    // base destructor: no longer one of ours, and nothing of it is to be renamed.
    auto* item = dynamic_cast<MOTListViewItem*>(treeItem);
    if (item == nullptr) return;
    switch (item->itemKind) {
    case KindView: renameView(item); break;
    case KindBlock: renameBlock(item); break;
    case KindCommodityGroup: renameCommodityGroup(item); break;
    case KindCommodity: renameCommodity(item); break;
    case KindFindQuery: renameFindQuery(item); break;
    case KindPeriodGroup: renamePeriodGroup(item); break;
    case KindReportGroup: renameReportGroup(item); break;
    case KindScenario: renameScenario(item); break;
    case KindEvent: renameEvent(item); break;
    default: break;
    }
}

void ModelObjectTree::restoreItemText(MOTListViewItem* item, const QString& text) { item->setText(0, text); }

void ModelObjectTree::renameView(MOTListViewItem* item) {
    auto* view = static_cast<View*>(item->object());
    // As the file keeps it: "a\"b" beside "a'b" would reload as one view.
    const QString name = SymKeptName(item->text(0));
    if (view == nullptr || name == nameBeforeEdit_) return;
    const QByteArray utf8 = name.toUtf8();
    if (RenameView(view, utf8.constData())) {
        SetViewName(CurrentModelRoot(), view, utf8.constData());
        // The scenarios applying the view follow it to its new name.
        RiskManager::instance()->replaceViewInScenarios(nameBeforeEdit_, name);
        nameBeforeEdit_ = name;
    } else {
        restoreItemText(item, QString::fromUtf8(view->base.name));
    }
}

void ModelObjectTree::renameBlock(MOTListViewItem* item) {
    auto* set = static_cast<Set*>(item->object());
    Block* block = set != nullptr ? set->block : nullptr;
    if (block == nullptr) {
        restoreItemText(item, nameBeforeEdit_);
        return;
    }
    // Stored as a data editor stores a Name cell: validated, then written into the model.
    auto* query = CreateQuerySingle(reinterpret_cast<LoadSave*>(block), false, false, false);
    if (query != nullptr) {
        QueryNatural& natural = query->base;
        for (int32_t i = 0; i < natural.cellCount; ++i) {
            QueryCell* cell = &natural.cells[i];
            if (cell->field != nullptr && cell->field->label != nullptr && std::strcmp(cell->field->label, "Name") == 0) {
                UpdateVerifyWithoutMatrix(cell, item->text(0).toUtf8().constData());
                break;
            }
        }
        FreeQuery(reinterpret_cast<LoadSave*>(query));
    }
    restoreItemText(item, QString::fromUtf8(block->base.name));
}

namespace {

// The file keeps group names without their outer blanks and with a double quote as a single one,
// so a name that differs from another group's only by them would merge the two on the next load.
bool GroupNameTakenOnceTrimmed(CommodityGroupManager* groups, const QString& old, const QString& name) {
    std::vector<CommodityComponent*> all;
    if (groups->root() != nullptr) groups->root()->collect(all);
    const CompositeCommodityGroup* self = groups->findGroup(old);
    const QString key = SymKeptName(name);
    for (const CommodityComponent* c : all)
        if (c->isGroup() && c != self && SymKeptName(c->name) == key) return true;
    return false;
}

}  // namespace

void ModelObjectTree::renameCommodityGroup(MOTListViewItem* item) {
    const QString name = item->text(0);
    const QString old = nameBeforeEdit_;
    if (name == old) return;
    CommodityGroupManager* groups = CommodityGroupManager::instance();
    // A group without a name would be dropped, with its members, by the next load.
    if (name.trimmed().isEmpty()) {
        Critical(this, tr("Empty name is not allowed."));
        restoreItemText(item, old);
    } else if (groups->findGroup(name) != nullptr || GroupNameTakenOnceTrimmed(groups, old, name)) {
        Critical(this, tr("Group name must be unique."));
        restoreItemText(item, old);
    } else if (groups->renameGroupAndItem(old, name)) {
        SetModelModified(true);
        nameBeforeEdit_ = name;
    } else {
        Critical(this, tr("Could not rename commodity group."));
        restoreItemText(item, old);
    }
}

void ModelObjectTree::renameCommodity(MOTListViewItem* item) {
    // The file keeps commodity names trimmed: "Steel " beside "Steel" would come back as one
    // commodity, the other's arcs and group entries lost with it.
    const QString name = item->text(0).trimmed();
    const QString old = nameBeforeEdit_;
    const QString id = item->hasDataText() ? item->dataText() : QString();
    // The manager's hooks may rebuild commodity items: find this one again afterwards.
    const QPersistentModelIndex index = indexFromItem(item);
    if (!CommodityGroupManager::instance()->renameCommodity(old, name, id)) {
        // The manager's refusal is shown here; the item gets its old name back.
        if (auto* kept = static_cast<MOTListViewItem*>(itemFromIndex(index))) restoreItemText(kept, old);
        Critical(this, tr("Could not rename commodity."));
        return;
    }
    // A copy's name is carried to the nodes that refer to it; others change inside the groups only.
    if (old.contains(tr("Copy of "))) CommodityListData::instance()->renameCommodityReferences(old, name);
    if (QTreeWidgetItem* kept = itemFromIndex(index)) {
        if (kept->text(0) != name) restoreItemText(static_cast<MOTListViewItem*>(kept), name);
        kept->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
}

void ModelObjectTree::renameFindQuery(MOTListViewItem* item) {
    auto* query = static_cast<MatchChange*>(item->object());
    if (query == nullptr) return;
    // As the file keeps it: "a\"b" beside "a'b" would reload as two queries of one name.
    const QString name = SymKeptName(item->text(0));
    Root* root = CurrentModelRoot();
    const QByteArray utf8 = name.toUtf8();
    // Its own name counts as taken: the text is simply put back. So is it for an empty name, which a
    // saved file could not carry: the load drops a find query without a name.
    if (root != nullptr && !name.isEmpty() && IsMatchChangeNameFree(utf8.constData(), root->matchFirst)) {
        LSSetString(&query->name, utf8.constData());
        // The item shows the name as stored: the query is found and saved by it.
        if (item->text(0) != name) restoreItemText(item, name);
        SetModelModified(true);
    } else {
        restoreItemText(item, QString::fromUtf8(query->name));
    }
}

void ModelObjectTree::renamePeriodGroup(MOTListViewItem* item) {
    // As the file keeps it, a typed double quote as a single one, as the period dialog takes it.
    const QString name = SymKeptName(item->text(0));
    const QString old = nameBeforeEdit_;
    // The item shows the name as the group holds it: later renames and the deletion go by its text.
    if (name == old) {
        if (item->text(0) != name) restoreItemText(item, name);
        return;
    }
    if (RenamePeriodGroup(name, old)) {
        if (item->text(0) != name) restoreItemText(item, name);
        SetModelModified(true);
        WindowRefreshPeriodGroupList(name);
        nameBeforeEdit_ = name;
        return;
    }
    // Refused (the owner said why): the item is made again under its old name.
    QTreeWidgetItem* parent = item->parent();
    if (rememberedItem_ == item) rememberedItem_ = nullptr;
    delete item;
    auto* again = new MOTListViewItem(parent, KindPeriodGroup);
    again->setDisplayText(old, KindFolder);
    again->makeEditable();
    again->setIcon(0, GetIcon(51));
    setCurrentItem(again);
}

void ModelObjectTree::renameReportGroup(MOTListViewItem* item) {
    const QString old = item->dataText();
    // As the file keeps it: a double quote typed beside a group with a single one in its place would
    // otherwise reload as that group, holding the reports of both.
    QString name = SymKeptName(item->text(0));
    if (name.size() > MaxStringLength) {
        ShowMessageDialogQString(this, kMessageWarning,
                                 tr("Group name exceeds maximum allowed length %1. It is truncated.").arg(MaxStringLength),
                                 nullptr, nullptr, nullptr, nullptr, 0, false);
        name.truncate(MaxStringLength - 1);
    }
    if (name == old) {
        if (item->text(0) != name) restoreItemText(item, name);
        return;
    }
    ModelQueryManager* queries = ModelQueryManager::instance();
    if (queries->findGroup(name) != nullptr) {
        Critical(this, tr("Group name must be unique."));
        item->setDisplayText(old, KindReportGroup);
    } else if (queries->renameGroup(old, name)) {
        renameReportGroupItem(old, name);
    } else {
        Critical(this, tr("Could not rename reports group."));
        item->setDisplayText(old, KindReportGroup);
    }
}

namespace {

struct RenameTexts {
    const char* title;
    const char* empty;
    const char* duplicate;
    const char* failed;
};

// The scenario and event renames differ only in their texts and in the manager's operations.
void RenameRiskItem(ModelObjectTree* tree, MOTListViewItem* item, const QString& old, const RenameTexts& texts,
                    bool (RiskManager::*exists)(const QString&) const,
                    bool (RiskManager::*rename)(const QString&, const QString&)) {
    RiskManager* risk = RiskManager::instance();
    // The name as the model file keeps it: a '"' typed beside a "'" twin would clash on reload.
    const QString name = KeptRiskItemName(item->text(0));
    auto box = [&](const char* text) {
        ScenarioMessageBox(tree, QMessageBox::Information, QObject::tr(texts.title), QObject::tr(text));
    };
    if (name.isEmpty()) {
        box(texts.empty);
    } else if ((risk->*exists)(name)) {
        if (name != old) box(texts.duplicate);
    } else if (name != old) {
        // The manager's signal gives the item its new name.
        item->setText(0, old);
        if ((risk->*rename)(old, name)) {
            // Scenarios and events are saved with the model.
            SetModelModified(true);
            return;
        }
        box(texts.failed);
    }
    item->setText(0, old);
}

}  // namespace

void ModelObjectTree::renameScenario(MOTListViewItem* item) {
    static const RenameTexts texts{QT_TR_NOOP("Rename Scenario Error"), QT_TR_NOOP("Empty scenario name."),
                                   QT_TR_NOOP("Duplicate scenario name."),
                                   QT_TR_NOOP("Error - Scenario was not renamed.")};
    RenameRiskItem(this, item, nameBeforeEdit_, texts, &RiskManager::scenarioExists, &RiskManager::renameScenario);
}

void ModelObjectTree::renameEvent(MOTListViewItem* item) {
    static const RenameTexts texts{QT_TR_NOOP("Rename Event Error"), QT_TR_NOOP("Empty event name."),
                                   QT_TR_NOOP("Duplicate event name."), QT_TR_NOOP("Error - Event was not renamed.")};
    RenameRiskItem(this, item, nameBeforeEdit_, texts, &RiskManager::eventExists, &RiskManager::renameEvent);
}
