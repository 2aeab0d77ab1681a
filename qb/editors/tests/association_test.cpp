// The node association windows: the definitions dialog from Tools > Node Association Table... and
// the query window from Query > Manage Associations, with the kernel's row removal on deletion.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

#include "editors/association.h"
#include "editors/editors.h"
#include "editors/tests/editors_test_support.h"
#include "kernel/associations.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/records.h"
#include "shell/gui/netedit.h"
#include "symfile/symline.h"

namespace {

// The starting model has nodes but no association fields, so a test sees just the fields it adds
// itself.
const char* kAssocModel = "addperiod <name> P1\n"
                     "addnode <type> \"Supply\" <name> N1 <x> 50 <y> 50\n"
                     "addnode <type> \"Supply\" <name> N2 <x> 50 <y> 150\n"
                     "addnode <type> \"Demand\" <name> N3 <x> 250 <y> 50\n";

// Searches the current model at each call, so it also works after a reload has replaced the nodes;
// null when the name is gone.
Node* AssocNodeNamed(const char* name) { return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr); }

// Runs body over the definitions dialog opened from the Tools menu.
void WithDefinitions(QORBQtMainWindow* w, const std::function<void(AssocTableUI*)>& body)
{
    // A QVERIFY that fails inside the lambda leaves only the lambda. The flag, set once the dialog
    // has proved to be the right type, lets the check after trigger() notice that no such dialog
    // came up.
    bool ran = false;
    edtest::g_dialogBody = [&](QDialog* dialog) {
        auto* d = qobject_cast<AssocTableUI*>(dialog);
        QVERIFY(d);
        ran = true;
        d->show();
        body(d);
    };
    QAction* entry = edtest::Entry(w->toolsMenu, QStringLiteral("&Node Association Table..."));
    QVERIFY(entry && entry->isEnabled());
    entry->trigger();
    QVERIFY(ran);
}

// Types are the box's positions: 0 is what a new field starts with, and the tests below use 1 for
// numbers and 2 for dates.
void PickType(AssocTableUI* d, int row, int type)
{
    auto* box = qobject_cast<QComboBox*>(d->table()->indexWidget(d->model()->index(row, 1)));
    QVERIFY(box);
    box->setCurrentIndex(type);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    emit box->activated(type);
}

// The cell's editor opened in the view as a double click opens it, the text typed and Return pressed.
void TypeInCell(QAbstractItemView* view, int row, int column, const QString& text)
{
    const QModelIndex at = view->model()->index(row, column);
    view->setCurrentIndex(at);
    view->edit(at);
    QLineEdit* editor = nullptr;
    // An editor closed earlier can still be a child of the viewport until its deferred deletion
    // runs; the visibility test picks the one just opened.
    for (QLineEdit* line : view->viewport()->findChildren<QLineEdit*>())
        if (line->isVisible())
            editor = line;
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits through a queued call
}

// Null when the entry is missing or disabled, or when triggering it left no query window open.
// Nodes must be selected beforehand, as the tests do, since they become the window's rows.
AssocQueryUI* OpenQuery(QORBQtMainWindow* w)
{
    QAction* entry = edtest::Entry(w->manageAssociationsMenu, QStringLiteral("&Nodes..."));
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    return AssocQueryUI::openWindow;
}

}  // namespace

// The tests drive the real windows through their menu entries and then check the kernel's records.
// Those on persistence go further: they save the model, load it again and look the nodes up
// afresh.
class AssociationTest : public QObject {
    Q_OBJECT

private:
    // Holds the opened fixtures and the saved models; QTemporaryDir removes it together with the
    // test object.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        edtest::StartEditorsIn(dir_.path());
    }

    // Runs before each test function, so fields, values and selections of one test do not reach
    // the next. A failure here makes Qt Test skip that function.
    void init() { QVERIFY(edtest::OpenFixture(dir_.path(), kAssocModel)); }

    // One long scenario in which each part builds on the state left by the one before: two fields
    // are defined, values entered, a field inserted and one deleted while the query window is
    // open, and finally the shown nodes deleted.
    void definitionsValuesAndColumns()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            // No table yet: the query entry says so and opens nothing.
            AssocNodeNamed("N1")->base.flags |= ObjFlagSelected;
            AssocNodeNamed("N2")->base.flags |= ObjFlagSelected;
            QVERIFY(!OpenQuery(w));
            QCOMPARE(edtest::g_boxes, QStringList({"Association table not defined."}));

            WithDefinitions(w, [](AssocTableUI* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Node Association Table"));
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QCOMPARE(d->model()->rowCount(), 2);
                QCOMPARE(d->model()->index(0, 0).data().toString(), QStringLiteral("Field_1"));
                QCOMPARE(d->model()->index(0, 1).data().toInt(), 0);
                QCOMPARE(d->model()->index(1, 0).data().toString(), QStringLiteral("Field_2"));
                // Makes Field_2 numeric, which the refused and accepted values for column 1 below
                // depend on.
                PickType(d, 1, 1);
                QCOMPARE(d->model()->index(1, 1).data().toInt(), 1);
                // A name another field has is refused with the warning.
                QVERIFY(!d->model()->setData(d->model()->index(1, 0), QStringLiteral("Field_1"), Qt::EditRole));
                QCOMPARE(edtest::g_boxes.last(), QStringLiteral("Warning: Duplicate Field Names not allowed."));
            });
            // The fields are already in the model once the dialog has gone; the test presses no
            // confirming button.
            QCOMPARE(GetAssociationFieldDefs(root).size(), size_t(2));

            edtest::g_boxes.clear();
            AssocQueryUI* q = OpenQuery(w);
            QVERIFY(q);
            QCOMPARE(q->windowTitle(), QStringLiteral("Node Association Query"));
            AssocQueryTableModel* m = q->model();
            QCOMPARE(m->rowCount(), 2);
            QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("N1"));
            // Numeric values: "1-2" and letters are refused silently; digits are taken.
            QVERIFY(!m->setData(m->index(0, 1), QStringLiteral("1-2")));
            QVERIFY(!m->setData(m->index(0, 1), QStringLiteral("abc")));
            QVERIFY(m->setData(m->index(0, 1), QStringLiteral("12.5")));
            QVERIFY(m->setData(m->index(0, 0), QStringLiteral("North")));
            // Still empty, which proves that the two refusals above came without a box.
            QCOMPARE(edtest::g_boxes, QStringList());
            // N2 given N1's values: the duplicate warning names N2 first, and N2 keeps its old value.
            QVERIFY(m->setData(m->index(1, 0), QStringLiteral("North")));
            // N1 holds North and 12.5. N2 could take North while its second value was empty; 12.5
            // would make the two records equal.
            QVERIFY(!m->setData(m->index(1, 1), QStringLiteral("12.5")));
            QCOMPARE(edtest::g_boxes,
                     QStringList({"Warning: Duplicate associations not allowed.  The following nodes have the same "
                                  "associations: N2 and N1"}));
            QVERIFY(m->index(1, 1).data().toString().isEmpty());
            std::vector<NodeFieldDef*> defs = GetAssociationFieldDefs(root);
            // N1's 12.5 is stored in Field_2, and a field with values no longer counts as new.
            QCOMPARE(defs[1]->isNew, 0u);

            // A field holding values keeps its type; adding a field adds exactly its column.
            edtest::g_boxes.clear();
            WithDefinitions(w, [m](AssocTableUI* d) {
                QVERIFY(!d->model()->setData(d->model()->index(1, 1), 0, Qt::EditRole));
                QCOMPARE(edtest::g_boxes.size(), 1);
                QVERIFY(edtest::g_boxes.first().contains(QStringLiteral("Field_2")));
                // New inserts after the selected row, so Field_3 lands between Field_1 and
                // Field_2. The checks that follow prove that Field_2 moved to column 2 of the open
                // query window and took its 12.5 along.
                d->table()->selectRow(0);
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QCOMPARE(d->model()->index(1, 0).data().toString(), QStringLiteral("Field_3"));
                QCOMPARE(m->columnCount(), 3);
                QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Field_3"));
                QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Field_2"));
                QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("12.5"));
            });
            QCOMPARE(CurrentModelRoot()->nodeRowDef->defCount, 3u);

            // Clearing the only value of a column makes its field editable again.
            QVERIFY(m->setData(m->index(0, 1), QStringLiteral("x")));
            QCOMPARE(GetAssociationFieldDefs(root)[1]->isNew, 0u);
            QVERIFY(m->setData(m->index(0, 1), QString()));
            QCOMPARE(GetAssociationFieldDefs(root)[1]->isNew, 1u);
            // Deleting a field with values: its column and its values go with its definition.
            WithDefinitions(w, [m](AssocTableUI* d) {
                // The order is Field_1, Field_3, Field_2. Row 2 still holds 12.5, so its Delete
                // button is off; row 1 was cleared above, so its button is on.
                d->table()->selectRow(2);
                QVERIFY(!d->deleteButton()->isEnabled());
                d->table()->selectRow(1);
                QVERIFY(d->deleteButton()->isEnabled());
                // Calls the model directly, past the disabled button, to check that removing a
                // field that holds values also takes its column along.
                QVERIFY(d->model()->removeRows(2, 1));
                QCOMPARE(m->columnCount(), 2);
            });
            defs = GetAssociationFieldDefs(root);
            QCOMPARE(defs.size(), size_t(2));
            int values = 0;
            // Counts N1's stored values by walking their list. One per remaining field is
            // expected, the empty one of Field_3 included.
            for (NodeFieldData* v = AssocNodeNamed("N1")->mapping->valueFirst; v;
                 v = reinterpret_cast<NodeFieldData*>(v->base.next))
                ++values;
            QCOMPARE(values, 2);
            // The stored key puts a colon after each value: North and an empty value give
            // "North::".
            QCOMPARE(QByteArray(AssocNodeNamed("N1")->mapping->key), QByteArray("North::"));

            // Deleting a shown node drops its row; the last row closes the window.
            QPointer<AssocQueryUI> window = q;
            // N1 leaves the selection so that the first deletion takes N2 alone; it is selected
            // again for the second one, which removes the last row.
            AssocNodeNamed("N1")->base.flags &= ~ObjFlagSelected;
            Node* n1 = AssocNodeNamed("N1");
            QVERIFY(DeleteSelectedNodesCB());
            QVERIFY(!AssocNodeNamed("N2"));
            QCOMPARE(m->rowCount(), 1);
            n1->base.flags |= ObjFlagSelected;
            QVERIFY(DeleteSelectedNodesCB());
            QVERIFY(window.isNull());
            QVERIFY(!AssocQueryUI::openWindow);
        });
    }

    // Every change of the two windows is the model's, saved with it: it marks the model, so a close
    // asks before it is lost, also after a save made while the query window stays open; an edit
    // that changes nothing leaves the mark alone.
    void editsMarkTheModel()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            // Clears both the model's and the document's mark, so that whatever is marked
            // afterwards comes from the step under test.
            const auto unmark = [] {
                SetModelModified(false);
                SetDocumentModified(false);
            };
            // One edit in the dialog, the text shown when its check fails, and whether it should
            // mark the model.
            struct Step {
                const char* what;
                std::function<void(AssocTableUI*)> act;
                bool marks;
            };
            // The order matters, since each step works on the rows left by the previous ones.
            // Deleting row 1 also removes the field whose type was picked, and the last step
            // brings the count back to two.
            const std::vector<Step> definitionSteps = {
                {"field added", [](AssocTableUI* d) { QTest::mouseClick(d->newButton(), Qt::LeftButton); }, true},
                {"second field", [](AssocTableUI* d) { QTest::mouseClick(d->newButton(), Qt::LeftButton); }, true},
                {"field renamed", [](AssocTableUI* d) { TypeInCell(d->table(), 0, 0, QStringLiteral("Zone")); }, true},
                {"same name", [](AssocTableUI* d) { TypeInCell(d->table(), 0, 0, QStringLiteral("Zone")); }, false},
                {"type picked", [](AssocTableUI* d) { PickType(d, 1, 1); }, true},
                {"field deleted", [](AssocTableUI* d) {
                     d->table()->selectRow(1);
                     QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
                 }, true},
                {"field added back", [](AssocTableUI* d) { QTest::mouseClick(d->newButton(), Qt::LeftButton); }, true},
            };
            WithDefinitions(w, [&](AssocTableUI* d) {
                for (const Step& step : definitionSteps) {
                    unmark();
                    step.act(d);
                    QVERIFY2(IsModelModified() == step.marks, step.what);
                }
                QCOMPARE(d->model()->rowCount(), 2);
            });
            for (const char* n : {"N1", "N2"})
                AssocNodeNamed(n)->base.flags |= ObjFlagSelected;
            AssocQueryUI* q = OpenQuery(w);
            QVERIFY(q);
            // Nothing has cleared the mark since the last definition step, so this checks that
            // opening the query window leaves it standing.
            QVERIFY(IsModelModified());
            struct Cell {
                const char* what;
                int row, column;
                const char* text;
                bool marks;
            };
            // These run in order as well: N2's South is a duplicate only because N1 was changed to
            // South just before. Typing x into the second field works because the numeric field
            // was deleted and the one added back has the starting type.
            const Cell cells[] = {
                {"first value", 0, 0, "North", true},
                {"same value", 0, 0, "North", false},
                {"value changed", 0, 0, "South", true},
                {"duplicate refused", 1, 0, "South", true},  // N2's record is made first
                {"second field", 1, 1, "x", true},
                {"value cleared", 1, 1, "", true},
                {"cleared again", 1, 1, "", false},
            };
            for (const Cell& cell : cells) {
                unmark();
                TypeInCell(q->table(), cell.row, cell.column, QString::fromLatin1(cell.text));
                QVERIFY2(IsModelModified() == cell.marks, cell.what);
            }
            QCOMPARE(q->model()->index(0, 0).data().toString(), QStringLiteral("South"));
            // N2 keeps its record although one value was refused and the other cleared.
            QVERIFY(AssocNodeNamed("N2")->mapping);
        });
    }

    // Values that hold the separator of the records' keys are as distinct as they look, and nodes
    // whose values were all cleared do not clash: each is kept, saved and read back.
    void valuesWithSeparatorsAndClearedRecordsSurviveSaveAndReload()
    {
        // Replaces the model opened by init() with one that has a fourth node, so that two nodes
        // can end up with cleared records.
        QVERIFY(edtest::OpenFixture(dir_.path(), std::string(kAssocModel) +
                                                     "addnode <type> \"Demand\" <name> N4 <x> 250 <y> 150\n"));
        const QString saved = dir_.path() + QStringLiteral("/separators.sym");
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithDefinitions(w, [](AssocTableUI* d) {
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
            });
            for (const char* n : {"N1", "N2", "N3", "N4"})
                AssocNodeNamed(n)->base.flags |= ObjFlagSelected;
            AssocQueryUI* q = OpenQuery(w);
            QVERIFY(q);
            // With a colon after each value, N1 (A:B and empty) and N2 (A and B:) would both join
            // to "A:B::". A duplicate check on the joined text would refuse N2, so the values
            // themselves have to be compared.
            TypeInCell(q->table(), 0, 0, QStringLiteral("A:B"));
            TypeInCell(q->table(), 1, 0, QStringLiteral("A"));
            TypeInCell(q->table(), 1, 1, QStringLiteral("B:"));
            // Each row is cleared before the next one is typed; two rows holding "gone" at once
            // would be refused as duplicates. Both nodes are left with a record of empty values.
            for (int row : {2, 3}) {
                TypeInCell(q->table(), row, 0, QStringLiteral("gone"));
                TypeInCell(q->table(), row, 0, QString());
            }
            QCOMPARE(edtest::g_boxes, QStringList());
            QCOMPARE(q->model()->index(1, 1).data().toString(), QStringLiteral("B:"));
        });
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        // The loader must accept all four records too, including the two that are entirely empty.
        QVERIFY2(!QByteArray(SymLastLoadSummary()).contains("Duplicate"), SymLastLoadSummary());
        QStringList keys;
        for (const char* n : {"N1", "N2", "N3", "N4"}) {
            Node* node = AssocNodeNamed(n);
            QVERIFY2(node && node->mapping, n);
            keys << QString::fromUtf8(GetNodeAssociationKey(node).c_str());
        }
        // This key sets a dash between the values and none after the last: A:B with an empty value
        // gives "A:B-", and two empty values give "-".
        QCOMPARE(keys, (QStringList{"A:B-", "A-B:", "-", "-"}));
    }

    // The last field deleted after its values were cleared: the records it leaves hold nothing,
    // and the saved model loads without a word about them.
    void theLastFieldDeletedLeavesAModelThatLoadsClean()
    {
        const QString saved = dir_.path() + QStringLiteral("/nofield.sym");
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithDefinitions(w, [](AssocTableUI* d) { QTest::mouseClick(d->newButton(), Qt::LeftButton); });
            AssocNodeNamed("N1")->base.flags |= ObjFlagSelected;
            AssocQueryUI* q = OpenQuery(w);
            QVERIFY(q);
            // Typing and clearing leaves N1 with a record but no value, and that is the state in
            // which the field's Delete button must be enabled again.
            TypeInCell(q->table(), 0, 0, QStringLiteral("x"));
            TypeInCell(q->table(), 0, 0, QString());
            WithDefinitions(w, [](AssocTableUI* d) {
                d->table()->selectRow(0);
                QVERIFY(d->deleteButton()->isEnabled());
                QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
                QCOMPARE(d->model()->rowCount(), 0);
            });
            // The query window is still open and has to follow the deletion down to no columns at
            // all.
            QCOMPARE(q->model()->columnCount(), 0);
        });
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // N1's leftover record must not be written, since no field is left for it to refer to.
        QVERIFY(!file.readAll().contains("createnodeassociation"));
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        QVERIFY2(QByteArray(SymLastLoadSummary()).isEmpty(), SymLastLoadSummary());
        QVERIFY(!GetAssociationTable(CurrentModelRoot()));
    }

    // A loaded model's fields are fixed once records use them; fields no node uses yet can still be
    // renamed, retyped and deleted.
    void loadedFieldsAreFixedOnlyWhenRecordsUseThem()
    {
        // The two cases differ in a single line of the model file: whether some node has a record
        // that uses field F.
        struct Case {
            const char* what;
            const char* records;
            bool editable;
        } cases[] = {
            {"no record", "", true},
            {"a record", "createnodeassociation <field.F> x <name> N1\n", false},
        };
        for (const Case& c : cases) {
            // The definition has to precede the record that names the field, so the case's text is
            // appended last.
            QVERIFY(edtest::OpenFixture(dir_.path(), std::string(kAssocModel) +
                                                         "addnodefielddef <defname> F <deftype> String\n" + c.records));
            guitest::RunGui([&c](QORBQtMainWindow* w) {
                WithDefinitions(w, [&c](AssocTableUI* d) {
                    QCOMPARE(d->model()->rowCount(), 1);
                    auto* box = qobject_cast<QComboBox*>(d->table()->indexWidget(d->model()->index(0, 1)));
                    QVERIFY(box);
                    // Type box, Delete button and name cell are checked separately, because all
                    // three have to agree on whether the field is fixed.
                    QVERIFY2(box->isEnabled() == c.editable, c.what);
                    d->table()->selectRow(0);
                    QVERIFY2(d->deleteButton()->isEnabled() == c.editable, c.what);
                    QVERIFY2(d->model()->flags(d->model()->index(0, 0)).testFlag(Qt::ItemIsEditable) == c.editable,
                             c.what);
                });
            });
        }
    }

    // A name typed with blanks around it: what is kept is what a saved model reads back, so the
    // field and its values survive a save and a reload (the reader trims a field's name).
    // A typed date that does not exist is refused, not stored as the date it would roll over to.
    void typedDatesMustExist()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithDefinitions(w, [](AssocTableUI* d) {
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                PickType(d, 0, 2);
            });
            AssocNodeNamed("N1")->base.flags |= ObjFlagSelected;
            AssocQueryUI* q = OpenQuery(w);
            QVERIFY(q);
            AssocQueryTableModel* m = q->model();
            // 2023 is no leap year, month 13 does not exist, April has 30 days and there is no day
            // 0. All are eight digits, so checking the form alone would let them pass.
            for (const char* bad : {"20230229", "20231301", "20230431", "20230100"})
                QVERIFY2(!m->setData(m->index(0, 0), QString::fromLatin1(bad)), bad);
            QVERIFY(m->index(0, 0).data().toString().isEmpty());
            // 2024 is a leap year, so February 29 is taken. The refused February 30 after it must
            // leave this value in the cell.
            QVERIFY(m->setData(m->index(0, 0), QStringLiteral("20240229")));
            QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("20240229"));
            QVERIFY(!m->setData(m->index(0, 0), QStringLiteral("20240230")));
            QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("20240229"));
        });
    }

    void fieldNamesSurviveSaveAndReload()
    {
        const QString saved = dir_.path() + QStringLiteral("/saved.sym");
        guitest::RunGui([&](QORBQtMainWindow* w) {
            WithDefinitions(w, [](AssocTableUI* d) {
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QAbstractItemModel* m = d->model();
                // Stored as "Region" at once, not just after a reload, so that the name in memory
                // and the one in the file agree.
                QVERIFY(m->setData(m->index(0, 0), QStringLiteral("  Region "), Qt::EditRole));
                QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Region"));
                // Blanks only count as an empty name: refused silently, the old name stays.
                QVERIFY(!m->setData(m->index(1, 0), QStringLiteral("   "), Qt::EditRole));
                QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Field_2"));
                // The trimmed name is the one compared with the other fields.
                QVERIFY(!m->setData(m->index(1, 0), QStringLiteral("Region  "), Qt::EditRole));
                QCOMPARE(edtest::g_boxes.last(), QStringLiteral("Warning: Duplicate Field Names not allowed."));
                QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Field_2"));
            });
            AssocNodeNamed("N1")->base.flags |= ObjFlagSelected;
            AssocQueryUI* q = OpenQuery(w);
            QVERIFY(q);
            QVERIFY(q->model()->setData(q->model()->index(0, 0), QStringLiteral("North")));
            QVERIFY(q->model()->setData(q->model()->index(0, 1), QStringLiteral("7")));
        });
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        const std::vector<NodeFieldDef*> defs = GetAssociationFieldDefs(CurrentModelRoot());
        QCOMPARE(defs.size(), size_t(2));
        QCOMPARE(QByteArray(defs[0]->name), QByteArray("Region"));
        Node* n1 = AssocNodeNamed("N1");
        QVERIFY(n1 && n1->mapping);
        // Both values come back under the trimmed field names; the stored key has a colon after
        // each, hence "North:7:".
        QCOMPARE(QByteArray(n1->mapping->key), QByteArray("North:7:"));
    }

    // A typed double quote is kept as the single quote the model file carries: a field name or a
    // value that is another's but for it is refused at once, not dropped by the next load.
    void doubleQuotesAreKeptAsTheFileKeepsThem()
    {
        const QString saved = dir_.path() + QStringLiteral("/quotes.sym");
        guitest::RunGui([&](QORBQtMainWindow* w) {
            WithDefinitions(w, [](AssocTableUI* d) {
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QTest::mouseClick(d->newButton(), Qt::LeftButton);
                QAbstractItemModel* m = d->model();
                QVERIFY(m->setData(m->index(0, 0), QStringLiteral("Site's"), Qt::EditRole));
                // Emptied so that the exact comparison after the refusal sees that one warning and
                // nothing earlier.
                edtest::g_boxes.clear();
                QVERIFY(!m->setData(m->index(1, 0), QStringLiteral("Site\"s"), Qt::EditRole));
                QCOMPARE(edtest::g_boxes, QStringList{QStringLiteral("Warning: Duplicate Field Names not allowed.")});
                QVERIFY(m->setData(m->index(1, 0), QStringLiteral("\"Zone\""), Qt::EditRole));
                QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("'Zone'"));
            });
            for (const char* n : {"N1", "N2", "N3"})
                AssocNodeNamed(n)->base.flags |= ObjFlagSelected;
            AssocQueryUI* q = OpenQuery(w);
            QVERIFY(q);
            QAbstractItemModel* m = q->model();
            QVERIFY(m->setData(m->index(0, 0), QStringLiteral("A'B")));
            edtest::g_boxes.clear();
            // Becomes A'B before it is compared, and as the second field is empty for both nodes,
            // N2 would equal N1.
            QVERIFY(!m->setData(m->index(1, 0), QStringLiteral("A\"B")));
            QCOMPARE(edtest::g_boxes.size(), 1);
            QVERIFY2(edtest::g_boxes.first().contains(QStringLiteral("Duplicate associations")),
                     qPrintable(edtest::g_boxes.first()));
            QVERIFY(m->setData(m->index(1, 0), QStringLiteral("A\"C")));
            QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("A'C"));
            // Unlike field names, values keep their outer blanks, so this one differs from N1's
            // A'B and is accepted.
            QVERIFY(m->setData(m->index(2, 0), QStringLiteral(" A'B ")));
        });
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        const std::vector<NodeFieldDef*> defs = GetAssociationFieldDefs(CurrentModelRoot());
        QCOMPARE(defs.size(), size_t(2));
        QCOMPARE(QByteArray(defs[0]->name), QByteArray("Site's"));
        QCOMPARE(QByteArray(defs[1]->name), QByteArray("'Zone'"));
        QStringList keys;
        // A node that came back without a record adds an empty string, so the comparison below
        // fails with a readable difference instead of reading through a null pointer.
        for (const char* n : {"N1", "N2", "N3"})
            keys << (AssocNodeNamed(n)->mapping ? QString::fromUtf8(AssocNodeNamed(n)->mapping->key) : QString());
        // The blanks around N3's value are still there after the reload, and the second colon in
        // each key belongs to the empty 'Zone' field.
        QCOMPARE(keys, (QStringList{"A'B::", "A'C::", " A'B ::"}));
    }
};

TAV_QTEST_GROUP_MAIN(AssociationTest)
#include "association_test.moc"
#include "shell/gui/tests/qtest_group.h"
