// An open block renamed on the real windows offscreen, through the set tool and in the model tree:
// its structural set, the block it closes into again and its tree item keep one name, and the save
// (which closes every block) writes that name.
#include "console/graphmode.h"
#include "console/scriptids.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "tree/modelobjecttree.h"
#include "views/setdialog.h"
#include "views/settool.h"
#include "views/tests/views_test_support.h"
#include "views/views.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRadioButton>

#include <functional>

namespace {

// The texts of the boxes shown, each closed with its first button.
QStringList g_openBlockBoxes;

// Installed through SetDialogRunner in initTestCase. It tries QMessageBox, then TAVMessageBox, and
// falls back to the window title for any other dialog, so each dialog passed here leaves exactly
// one entry. The tests rely on that: an empty list means no dialog was answered here, and a
// non-empty one is printed as the failure message.
void OpenBlockAnswer(QDialog* dialog)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        g_openBlockBoxes << box->text();
    else if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_openBlockBoxes << box->textLabel()->text();
    else
        g_openBlockBoxes << dialog->windowTitle();
    dialog->reject();
}

// Looks only at the direct children of the blocks item and compares column 0 exactly, case
// included. With duplicate names the first one wins; nullptr means no such item, which the tests
// also use to show that an old name is gone. The cast is unchecked, so it relies on those children
// being MOTListViewItem objects.
MOTListViewItem* BlockItem(ModelObjectTree* tree, const QString& text)
{
    QTreeWidgetItem* blocks = tree->blocksItem();
    for (int i = 0; i < blocks->childCount(); ++i)
        if (blocks->child(i)->text(0) == text)
            return static_cast<MOTListViewItem*>(blocks->child(i));
    return nullptr;
}

// Returns true only if an enabled entry with exactly this text was triggered. A missing menu, an
// unknown text and a disabled entry all give false; entries inside submenus are not searched.
bool ChooseBlockEntry(ModelObjectTree* tree, MOTListViewItem* item, const QString& entry)
{
    // Clearing first leaves the item as the sole selection, so a selection from an earlier step
    // cannot take part in the command.
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
    QMenu* menu = tree->menuForItem(item);
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->text() == entry && action->isEnabled()) {
            // Return straight after the trigger: the command may change the tree, and neither the
            // menu nor the item is touched again.
            action->trigger();
            return true;
        }
    return false;
}

// B1 of the fixture opened from its item's menu; its structural set keeps the block.
Set* OpenB1(ModelObjectTree* tree)
{
    // The named QByteArray owns the characters that constData() points to, so it must outlive the
    // Run call.
    const QByteArray fixture(TAV_TESTDATA_DIR "/symfile/views/blocks.sym");
    if (guitest::Run(script::kSymLoadFile, {"symloadfile", fixture.constData()}) != 1)
        return nullptr;
    MOTListViewItem* item = BlockItem(tree, QStringLiteral("B1"));
    if (!item || !ChooseBlockEntry(tree, item, QStringLiteral("Unblock")))
        return nullptr;
    Set* set = FindSetByName(CurrentModelRoot(), "B1", StructuralSet);
    // A set without a block counts as a failure too, since the callers read set->block->base.name
    // without a further check.
    return set && set->block ? set : nullptr;
}

// The "blockset" lines of the file the console's save writes.
QStringList SavedBlockLines(const QString& path)
{
    // The temporary from toUtf8() lives until the end of the whole condition, so the pointer stays
    // valid during the call.
    if (guitest::Run(script::kSymSave, {"symsave", path.toUtf8().constData()}) != 1)
        return {QStringLiteral("save failed")};
    // Both failures return a one-line text instead of an empty list, so the caller's QCOMPARE
    // fails and shows which step went wrong.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("not written")};
    QStringList lines;
    // Lines are kept whole and in file order, quotes included: after B1 becomes Outer the expected
    // result is blockset "B2" followed by blockset "Outer".
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("blockset "))
            lines << QString::fromUtf8(line);
    return lines;
}

} // namespace

class TreeOpenBlocksTest : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed. Each test saves under its own
    // file name, so neither can read the other's output.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        guitest::StartEngineWithoutModelIn(dir_.path());
        RegisterModelTreePanel();
        RegisterViews();
        guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
        guitest::Run(script::kCopyright, {"copyright", "n"});
        SetDialogRunner(OpenBlockAnswer);
    }

    void init()
    {
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        // Runs before each test, so a box recorded in one cannot fail the emptiness check of the
        // next.
        g_openBlockBoxes.clear();
    }

    // The set tool renames the set; the block it closes into and the tree item follow at once.
    void setToolRename()
    {
        // A failing check returns from the lambda only; code placed after RunGui in this slot
        // would still run.
        guitest::RunGui([this](QORBQtMainWindow* w) {
            ModelObjectTree* tree = ModelObjectTree::instance();
            Set* set = OpenB1(tree);
            QVERIFY(set);
            viewtest::WindowEntry(w, {"Tools", "Sets..."})->trigger();
            SetUIDialog* sets = ExistingSetUIDialog();
            QVERIFY(sets);
            sets->maskFields[2]->setText(QStringLiteral("*"));
            QTest::mouseClick(sets->rowButtons[2], Qt::LeftButton);
            const QList<QListWidgetItem*> listed = sets->setList->findItems(QStringLiteral("B1"), Qt::MatchExactly);
            // Guards the first() below, which needs a non-empty list.
            QCOMPARE(listed.size(), 1);
            sets->setList->setCurrentItem(listed.first());
            viewtest::FindEntry(sets->menuBar, {"Edit", "Set Tool..."})->trigger();
            SetToolDialogImpl* tool = SetToolDialogImpl::existing();
            QVERIFY(tool && tool->isVisible());
            QCOMPARE(tool->setNameED->text(), QStringLiteral("B1"));
            QTest::mouseClick(tool->renameRB, Qt::LeftButton);
            tool->setNameED->setText(QStringLiteral("Outer"));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QVERIFY2(g_openBlockBoxes.isEmpty(), qPrintable(g_openBlockBoxes.join('\n')));

            // Compares pointers: the rename must keep the same Set object, not replace it with a
            // new one called Outer.
            QCOMPARE(FindSetByName(CurrentModelRoot(), "Outer", StructuralSet), set);
            QCOMPARE(QString::fromUtf8(set->block->base.name), QStringLiteral("Outer"));
            QVERIFY(BlockItem(tree, QStringLiteral("Outer")));
            QVERIFY(!BlockItem(tree, QStringLiteral("B1")));
            QCOMPARE(SavedBlockLines(dir_.filePath("set-tool.sym")),
                     QStringList({"blockset \"B2\"", "blockset \"Outer\""}));
            // Checked again because the save has closed the block in the meantime.
            QVERIFY(BlockItem(tree, QStringLiteral("Outer")));
            QTest::mouseClick(tool->newRB, Qt::LeftButton);
            tool->slotClose();
            sets->close();
        });
    }

    // A rename in the tree names the block; its set follows, or the save's closing of the blocks
    // would give the block the set's old name back.
    void treeRename()
    {
        guitest::RunGui([this](QORBQtMainWindow*) {
            ModelObjectTree* tree = ModelObjectTree::instance();
            Set* set = OpenB1(tree);
            QVERIFY(set);
            MOTListViewItem* item = BlockItem(tree, QStringLiteral("B1"));
            QVERIFY(item);
            tree->clearSelection();
            tree->setCurrentItem(item);
            tree->RenameSlot();
            QLineEdit* editor = nullptr;
            // The inline editor is a child of the viewport; hidden line edits are skipped, and
            // editor stays null if none is visible.
            for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    editor = e;
            QVERIFY(editor);
            editor->setText(QStringLiteral("Outer"));
            // Return commits the text; setText alone only fills the editor.
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            QVERIFY2(g_openBlockBoxes.isEmpty(), qPrintable(g_openBlockBoxes.join('\n')));

            QCOMPARE(QString::fromUtf8(set->block->base.name), QStringLiteral("Outer"));
            QCOMPARE(FindSetByName(CurrentModelRoot(), "Outer", StructuralSet), set);
            // AnySetKind makes this wider than the lookup above: no set of another kind may keep
            // the old name either.
            QVERIFY(!FindSetByName(CurrentModelRoot(), "B1", AnySetKind));
            QCOMPARE(SavedBlockLines(dir_.filePath("tree.sym")), QStringList({"blockset \"B2\"", "blockset \"Outer\""}));
            QVERIFY(BlockItem(tree, QStringLiteral("Outer")));
            QVERIFY(!BlockItem(tree, QStringLiteral("B1")));
        });
    }
};

TAV_QTEST_GROUP_MAIN(TreeOpenBlocksTest)

#include "treeopenblocks_test.moc"
