// The "Show/Hide Fields" dialog opened from a query window's button and from the Query menu: the
// cost/revenue conflict, the refused choice that keeps the dialog open, a hidden field leaving the
// open query windows, and a view applied closing the dialog.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include <vector>

#include "console/hooks.h"
#include "console/scriptids.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/querywindows.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/periodops.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/windowcommands.h"
#include "views/showhidefields.h"
#include "views/tests/views_test_support.h"
#include "views/views.h"

using namespace viewtest;

namespace {

// The texts come back in row order, so comparing two results with QCOMPARE checks the order of the
// fields as well as which fields are there. An empty list box gives an empty QStringList.
QStringList ShowHideItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Selects the items with these texts (all when empty) and presses the pair's button.
void Move(KDListBoxPair* pair, bool toHidden, const QStringList& texts = {})
{
    // The left list box holds what is shown and the right one what is hidden, so the source list
    // and the button pressed below both follow from toHidden and have to agree.
    QListWidget* from = toHidden ? pair->leftListBox() : pair->rightListBox();
    // Items still selected from an earlier move would otherwise travel along with the ones asked
    // for.
    from->clearSelection();
    // A text that is not in the source list is passed over without a failure, so callers that
    // depend on a move check the lists before or after it. Move(periods, true) gives no texts and
    // therefore selects every row.
    for (int i = 0; i < from->count(); ++i)
        if (texts.isEmpty() || texts.contains(from->item(i)->text()))
            from->item(i)->setSelected(true);
    // The move goes through the button itself, so the dialog's own rules run: it may raise a
    // message and put the item back, as it does for "Revenue" next to "Cost".
    QTest::mouseClick(toHidden ? pair->moveRightButton() : pair->moveLeftButton(), Qt::LeftButton);
}

// Collects the header texts of every table under the window. A field may label a column or a row,
// so both headers are read. Duplicates are kept, which lets a caller compare the number of labels
// before and after a field is hidden.
QStringList GridLabels(QWidget* window)
{
    QStringList out;
    for (QTableWidget* grid : window->findChildren<QTableWidget*>())
    {
        // A section without a header item of its own yields null and adds nothing.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (const QTableWidgetItem* item = grid->horizontalHeaderItem(c))
                out << item->text();
        for (int r = 0; r < grid->rowCount(); ++r)
            if (const QTableWidgetItem* item = grid->verticalHeaderItem(r))
                out << item->text();
    }
    return out;
}

// Opens the query window of the named node and returns the first visible QuerySingleDialog. The
// result is not matched against the name, so the caller should have no other node's query window
// open. Null means that the node was not found, the window did not open or none is visible.
QuerySingleDialog* OpenQueryOf(const char* name)
{
    Node* node = FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
    // The address of the embedded base record is taken only once node is known to be non-null,
    // thanks to the short-circuit of the condition.
    if (!node || !OpenSingleQuery(&node->base.base.base, 40, 40))
        return nullptr;
    // The window may be a top-level widget or a child of the main window, so both places are
    // searched. The visibility test skips dialogs that were closed but still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QuerySingleDialog*>(w); d && d->isVisible())
            return d;
    for (QuerySingleDialog* d : MainWindow()->findChildren<QuerySingleDialog*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, in one process and on one engine.
// What a test leaves in the model, the field tables or the handlers can therefore reach the next
// one, which is why several tests undo their changes or load the example model first.
class ShowHideFieldsTest : public QObject {
    Q_OBJECT

private:
    // Working directory of the engine and home of every file the tests write. It is deleted
    // together with the test object, and each test uses its own file names so that none reads
    // another's output.
    QTemporaryDir dir_;

private slots:
    // Runs once before the tests. If a check fails here, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterDataEditor();  // the query windows, as the program registers them
        RegisterViews();
        // Message boxes go to Runner from here on. The tests read the messages raised through
        // Texts() and choose the reply through Answer().
        SetDialogRunner(Runner);
    }

    // Runs before each test, so a message raised in one cannot satisfy or spoil a check on Texts()
    // in the next.
    void init() { Texts().clear(); }

    // Periods hidden in the dialog are the ones the model marks ignored (and unselected); the
    // others are shown and selected.
    // The fields one model's saved display hid are that model's: a model loaded after it in the same
    // session shows them, as it does in a fresh program, and its save does not hide them, also when
    // the dialog was never opened.
    void hiddenFieldsStayWithTheirModel()
    {
        guitest::RunGui([this](QORBQtMainWindow* w) {
            DismissShowHideFieldsDialog();
            QFile in(TAV_TESTDATA_DIR "/example.sym");
            QVERIFY(in.open(QIODevice::ReadOnly));
            // The example model plus a view that hides "Max" for Supply nodes and "Cost" for arcs.
            // The addview record comes first because the two records after it refer to the view by
            // name.
            const QByteArray hiding = in.readAll() +
                                      "addview <name> \"_viewLast_\" <scale> 1\n"
                                      "addhideshownodetoview <viewName> \"_viewLast_\" <type> \"Supply\" <max> True\n"
                                      "addhideshowarctoview <viewName> \"_viewLast_\" <cost> True\n";
            const QDir dir(dir_.path());
            // The byte array is a named variable because the script call below receives only a raw
            // pointer into it.
            const QByteArray first = guitest::WriteTestFile(dir, "hiding.sym", hiding).toUtf8();
            QVERIFY(!first.isEmpty());
            // Finds the row by its exact label and tells whether it is marked hidden. A label that
            // is missing gives false, just like a shown field, so the later checks for "not
            // hidden" gain their meaning from the checks for "hidden" on the same labels right
            // after the first load.
            auto hidden = [](int32_t classId, const char* label) {
                const FieldTable& table = ClassFieldTable(classId);
                for (uint32_t i = 0; i < table.count; ++i)
                    if (table.rows[i].label && QByteArray(table.rows[i].label) == label)
                        return table.rows[i].hidden != 0;
                return false;
            };
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", first.constData()}), 1);
            QVERIFY(hidden(ClassSupplyBkt, "Max"));
            QVERIFY(hidden(ClassArcBkt, "Cost"));

            // The find and replace tables keep the marks they start with (the Find and Replace
            // window shows no identifier rows) while the dialog, which marks them all, is unused.
            auto markInMatchTable = [](int32_t classId, const char* label, uint8_t mark) {
                // The match list has to be current while its table is touched, and the standard
                // list has to be current again before returning, since the rest of the test works
                // on the standard tables. A mark of 0 or 1 is written to each row whose label
                // starts with the given text, while 2 only reads. The result is the former mark of
                // the last such row, or false when there is none.
                UseFieldList(FieldListMatch);
                bool was = false;
                if (FieldTable* table = CurrentFieldTables()[classId].table)
                    for (uint32_t i = 0; i < table->count; ++i)
                        if (table->rows[i].label && QByteArray(table->rows[i].label).startsWith(label)) {
                            was = table->rows[i].hidden != 0;
                            if (mark <= 1)
                                table->rows[i].hidden = mark;
                        }
                UseStandardFieldList();
                return was;
            };
            // Sets a mark in the match table before the next load. Reading it back with 2
            // afterwards shows that the load, which resets the standard tables, left this one
            // alone.
            markInMatchTable(ClassSupply, "Integration ID", 1);
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
            QVERIFY(markInMatchTable(ClassSupply, "Integration ID", 2));
            QVERIFY(!hidden(ClassSupplyBkt, "Max"));
            QVERIFY(!hidden(ClassArcBkt, "Cost"));
            // A fresh display is not one with everything visible: the identifier field is hidden
            // in the standard table after a plain load, and the reset has to bring that back too.
            QVERIFY(hidden(ClassSupply, "Integration ID"));
            const QByteArray saved = dir.filePath("shown.sym").toUtf8();
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.constData()}), 1);
            QFile file(QString::fromUtf8(saved));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Looks only at the records that store hidden fields. A file without such records
            // passes as well, because it hides nothing.
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("addhideshow"))
                    QVERIFY2(!line.contains("<max> True") && !line.contains("<cost> True"), line.constData());

            QAction* entry = WindowEntry(w, {"Query", "Show/Hide Fields..."});
            QVERIFY(entry && entry->isEnabled());
            entry->trigger();
            // QPointer turns null if the dialog is destroyed, so the check below fails cleanly
            // instead of reading a dead object.
            QPointer<QueryCustom> d = ShowHideFieldsDialog();
            QVERIFY(d && d->isVisible());
            QVERIFY(ShowHideItems(d->pair(QueryCustom::ArcsPage)->leftListBox()).contains(QStringLiteral("Cost")));
            d->close();
        });
    }

    // Hides two periods through the dialog, compares the marks in the model, then opens the dialog
    // again to see them listed and shows them once more.
    void hiddenPeriodsMarkTheirPeriods()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            QAction* entry = WindowEntry(w, {"Query", "Show/Hide Fields..."});
            QVERIFY(entry && entry->isEnabled());
            entry->trigger();
            QPointer<QueryCustom> d = ShowHideFieldsDialog();
            QVERIFY(d && d->isVisible());
            d->tabs()->setCurrentIndex(QueryCustom::PeriodsPage);
            KDListBoxPair* periods = d->pair(QueryCustom::PeriodsPage);
            const QStringList names = ShowHideItems(periods->leftListBox());
            QVERIFY(names.size() >= 3);
            // The first and third are taken so that one between them stays visible. With periods
            // A, B and C the ignore values become 1, 0, 1 and the selected flags 0, 1, 0. It also
            // meets the dialog's rule that at least one period remains.
            const QStringList hidden{names[0], names[2]};
            Move(periods, true, hidden);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY2(Texts().isEmpty(), qPrintable(Texts().join('|')));
            // The link to the next period sits in the innermost base record and has that record's
            // type, hence the cast back to Period. A null link ends the list.
            for (Period* p = CurrentModelRoot()->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
                const bool hide = hidden.contains(QString::fromUtf8(p->name));
                QCOMPARE(int(p->ignore), hide ? 1 : 0);
                QCOMPARE(bool(p->base.base.flags & ObjFlagSelected), !hide);
            }
            entry->trigger();
            QPointer<QueryCustom> again = ShowHideFieldsDialog();
            QVERIFY(again && again->isVisible());
            again->tabs()->setCurrentIndex(QueryCustom::PeriodsPage);
            QCOMPARE(ShowHideItems(again->pair(QueryCustom::PeriodsPage)->rightListBox()), hidden);
            // Everything is shown again and confirmed with OK, so no ignored period is left
            // behind. The next test starts by checking that ignore is 0 throughout.
            Move(again->pair(QueryCustom::PeriodsPage), false);
            QTest::mouseClick(again->okButton(), Qt::LeftButton);
            for (Period* p = CurrentModelRoot()->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
                QCOMPARE(int(p->ignore), 0);
        });
    }

    // A view applied after periods were hidden in the dialog decides which periods are hidden: the
    // period deletion check, which brings the periods up to date from the dialog's choice, leaves the
    // view's choice alone, while a dialog choice made after the view still holds through it.
    void viewAppliedReplacesHiddenPeriods()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            QVERIFY(root && root->firstPeriod);
            // Copies the linked list into a vector for access by index. The pointers belong to the
            // model and hold only as long as no other model is loaded, which this test does not
            // do.
            std::vector<Period*> list;
            for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
                list.push_back(p);
            QVERIFY(list.size() >= 3);
            for (Period* p : list)
                QCOMPARE(int(p->ignore), 0);
            // The view has to take its copy of the display before anything is hidden. Made later,
            // it would carry the hidden period itself and applying it would show nothing.
            View* allShown = CreateView(root, "All periods shown");
            QVERIFY(allShown);
            AssignCurrentToView(root, allShown);

            QAction* entry = WindowEntry(w, {"Query", "Show/Hide Fields..."});
            QVERIFY(entry && entry->isEnabled());
            // A failed check in here returns from this lambda only, not from the test around it.
            // The failure is still recorded, and the caller's own checks on ignore follow.
            const auto hideInDialog = [entry](const QString& name) {
                entry->trigger();
                QPointer<QueryCustom> d = ShowHideFieldsDialog();
                QVERIFY(d && d->isVisible());
                d->tabs()->setCurrentIndex(QueryCustom::PeriodsPage);
                Move(d->pair(QueryCustom::PeriodsPage), true, {name});
                QTest::mouseClick(d->okButton(), Qt::LeftButton);
                QVERIFY2(Texts().isEmpty(), qPrintable(Texts().join('|')));
            };
            const QString second = QString::fromUtf8(list[1]->name);
            hideInDialog(second);
            QCOMPARE(int(list[1]->ignore), 1);
            // The call is made for its side effect on the other periods: it is asked about
            // list[0], while the mark watched is that of list[1], which has to stay 1.
            QVERIFY(CheckPeriodDeletable(list[0]));
            QCOMPARE(int(list[1]->ignore), 1);

            ApplyView(allShown);
            QCOMPARE(int(list[1]->ignore), 0);
            // This is the critical step. If the dialog's earlier choice were still pending, the
            // check would set list[1]->ignore back from 0 to 1.
            QVERIFY(CheckPeriodDeletable(list[0]));
            for (Period* p : list)
                QCOMPARE(int(p->ignore), 0);

            // Hidden again after the view: the dialog's choice holds.
            hideInDialog(second);
            QVERIFY(CheckPeriodDeletable(list[0]));
            QCOMPARE(int(list[1]->ignore), 1);
            ApplyView(allShown);
            QCOMPARE(int(list[1]->ignore), 0);
            // The view exists only for this test, so it is removed from the model again. Over the
            // whole run list[1]->ignore went 0, 1, 0, 1, 0.
            DeleteView(root, allShown);
            QVERIFY(Texts().isEmpty());
        });
    }

    // Fields hidden through the dialog for every node type of the model and for arcs, kept by a
    // view, are written to the model file under their tags and come back from it: the reloaded view
    // hides exactly them again, and the dialog lists them as hidden.
    void hiddenFieldsSavedAndReadBack()
    {
        guitest::RunGui([this](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
            Root* root = CurrentModelRoot();
            QVERIFY(root);
            QAction* entry = WindowEntry(w, {"Query", "Show/Hide Fields..."});
            QVERIFY(entry && entry->isEnabled());
            entry->trigger();
            QPointer<QueryCustom> d = ShowHideFieldsDialog();
            QVERIFY(d && d->isVisible());
            QComboBox* types = d->nodeTypeCombo();
            QVERIFY(types->count() >= 4);
            KDListBoxPair* nodes = d->pair(QueryCustom::NodesPage);
            // Picks fields that can be hidden without side issues. Cost and revenue fields are
            // left out because the dialog ties their visibility together; identifier, category and
            // numbered fields are left out too.
            const auto plain = [](const QString& text) {
                return !text.contains(QLatin1String("Cost")) && !text.contains(QLatin1String("Revenue")) &&
                       !text.contains(QLatin1String("Id")) && !text.startsWith(QLatin1String("Category")) &&
                       !text.startsWith(QLatin1String("Field "));
            };
            // Per node type: its Hidden list once one more field is hidden.
            QMap<QString, QStringList> hiddenOf;
            // Reply for a message box that comes up while fields are being moved. Such messages
            // are cleared before OK is pressed, so only those raised by OK itself count.
            Answer() = QStringLiteral("OK");
            types->setFocus();
            // Home selects index 0, so that one Down per round visits each type in turn. Key
            // presses make the combo box emit activated() as it does for a user, which setting the
            // index from code does not.
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < types->count(); ++i) {
                if (i > 0)
                    QTest::keyClick(types, Qt::Key_Down);
                QCOMPARE(types->currentIndex(), i);
                QString field;
                for (const QString& text : ShowHideItems(nodes->leftListBox()))
                    if (plain(text)) {
                        field = text;
                        break;
                    }
                QVERIFY2(!field.isEmpty(), qPrintable(types->currentText()));
                Move(nodes, true, {field});
                QVERIFY(ShowHideItems(nodes->rightListBox()).contains(field));
                // The whole Hidden list is kept, not just the field moved, because some fields may
                // have been hidden from the start. The reloaded dialog is compared with this
                // complete list, order included.
                hiddenOf[types->itemText(i)] = ShowHideItems(nodes->rightListBox());
            }
            d->tabs()->setCurrentIndex(QueryCustom::ArcsPage);
            KDListBoxPair* arcs = d->pair(QueryCustom::ArcsPage);
            const QStringList arcFields{QStringLiteral("Distance"), QStringLiteral("Max")};
            // Move would silently skip a field that is not listed, so both are confirmed to be
            // shown first.
            for (const QString& f : arcFields)
                QVERIFY2(ShowHideItems(arcs->leftListBox()).contains(f), qPrintable(ShowHideItems(arcs->leftListBox()).join('|')));
            Move(arcs, true, arcFields);
            const QStringList arcsHidden = ShowHideItems(arcs->rightListBox());
            Texts().clear();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY2(Texts().isEmpty(), qPrintable(Texts().join('|')));
            QVERIFY(!d->isVisible());

            // Created after OK, once the choices have left the dialog, so the view takes the
            // fields as they are hidden now.
            View* view = CreateView(root, "Hidden fields");
            QVERIFY(view);
            AssignCurrentToView(root, view);
            const QString saved = dir_.filePath(QStringLiteral("hidden_fields.sym"));
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", qPrintable(saved)}), 1);
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // Each type needs a record of its own. The quotes around the type keep a name from
            // matching inside a longer one. Which fields the record hides is proved by the reload
            // further down.
            for (auto it = hiddenOf.cbegin(); it != hiddenOf.cend(); ++it) {
                bool found = false;
                for (const QString& line : text.split(QLatin1Char('\n')))
                    found = found || (line.startsWith(QLatin1String("addhideshownodetoview")) &&
                                      line.contains(QLatin1String("<type> \"%1\"").arg(it.key())));
                QVERIFY2(found, qPrintable(it.key() + " // " + text));
            }
            QVERIFY2(text.contains(QLatin1String("addhideshowarctoview")), qPrintable(text));

            // Everything shown again before the reload, so only the file can hide them.
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", qPrintable(saved)}), 1);
            // The loads replaced the model, so the root is fetched anew and the view looked up by
            // name. The earlier root and view pointers belong to the model that is gone.
            root = CurrentModelRoot();
            View* back = FindViewByName(root, "Hidden fields");
            QVERIFY(back);
            ApplyView(back);
            entry->trigger();
            QPointer<QueryCustom> again = ShowHideFieldsDialog();
            QVERIFY(again && again->isVisible());
            QComboBox* types2 = again->nodeTypeCombo();
            KDListBoxPair* nodes2 = again->pair(QueryCustom::NodesPage);
            for (auto it = hiddenOf.cbegin(); it != hiddenOf.cend(); ++it) {
                const int at = types2->findText(it.key());
                QVERIFY(at >= 0);
                types2->setCurrentIndex(at);
                // setCurrentIndex called from code does not emit activated(), so the slot is
                // called directly to fill the lists for this type before they are read.
                again->slotSelectNodeType(at);
                QVERIFY2(ShowHideItems(nodes2->rightListBox()) == it.value(),
                         qPrintable(it.key() + ": " + it.value().join('|') + " // " + ShowHideItems(nodes2->rightListBox()).join('|')));
            }
            QCOMPARE(ShowHideItems(again->pair(QueryCustom::ArcsPage)->rightListBox()), arcsHidden);
            again->close();
            // Puts back the reply that the other tests run with.
            Answer() = QStringLiteral("No");
        });
    }

    // The fields the user shows and hides in the dialog stay so through File > Import of a file
    // without view records: the next save writes the display as the user saw it before the import.
    void anImportKeepsTheFieldsTheUserShows()
    {
        guitest::RunGui([this](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
            QAction* entry = WindowEntry(w, {"Query", "Show/Hide Fields..."});
            QVERIFY(entry && entry->isEnabled());
            entry->trigger();
            QPointer<QueryCustom> d = ShowHideFieldsDialog();
            QVERIFY(d && d->isVisible());
            KDListBoxPair* nodes = d->pair(QueryCustom::NodesPage);
            // The integration fields of the first node type shown, and one other field hidden.
            QStringList ids;
            // These are hidden at the start, so showing them differs from the default display. A
            // reset during the import would hide them again and be noticed.
            for (const QString& text : ShowHideItems(nodes->rightListBox()))
                if (text.startsWith(QLatin1String("Integration ID")) || text.startsWith(QLatin1String("Field ")))
                    ids << text;
            QVERIFY2(!ids.isEmpty(), qPrintable(ShowHideItems(nodes->rightListBox()).join('|')));
            Move(nodes, false, ids);
            QString plain;
            // If both names are listed, the later one is taken. With one field hidden here and
            // others shown above, the test covers changes in both directions.
            for (const QString& text : ShowHideItems(nodes->leftListBox()))
                if (text == QLatin1String("Max") || text == QLatin1String("Min"))
                    plain = text;
            QVERIFY2(!plain.isEmpty(), qPrintable(ShowHideItems(nodes->leftListBox()).join('|')));
            Move(nodes, true, {plain});
            const QStringList hidden = ShowHideItems(nodes->rightListBox());
            const QString type = d->nodeTypeCombo()->currentText();
            Texts().clear();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY2(Texts().isEmpty(), qPrintable(Texts().join('|')));

            // Saves the model and returns just the records that hide fields in the view
            // "_viewLast_", in file order. A failed save returns the single entry "not saved",
            // which the check for the type's record then rejects.
            const auto savedDisplay = [this](const char* name) {
                const QString saved = dir_.filePath(QString::fromUtf8(name));
                if (guitest::Run(script::kSymSave, {"symsave", qPrintable(saved)}) != 1)
                    return QStringList{QStringLiteral("not saved")};
                QFile file(saved);
                QStringList lines;
                if (file.open(QIODevice::ReadOnly))
                    for (const QByteArray& line : file.readAll().split('\n'))
                        if (line.startsWith("addhideshow") && line.contains("<viewName> \"_viewLast_\""))
                            lines << QString::fromUtf8(line);
                return lines;
            };
            const QStringList before = savedDisplay("before_import.sym");
            const QStringList ofType = before.filter(QStringLiteral("<type> \"%1\"").arg(type));
            QVERIFY2(ofType.size() == 1 && !ofType[0].contains(QLatin1String("<integrationId> True")),
                     qPrintable(before.join('\n')));

            const QString imp = guitest::WriteTestFile(QDir(dir_.path()), QStringLiteral("more.imp"),
                                                       "addnode <type> \"Supply\" <name> \"Scrap Yard\" <x> 50 <y> 300\n");
            QVERIFY(!imp.isEmpty());
            // The handler is a lambda without captures, which can still use a static variable. The
            // value is assigned on its own line because a static initializer runs only the first
            // time.
            static QString chosen;
            chosen = imp;
            SetFileDialogRunner([](QWidget*, const FileDialogRequest&) { return FileDialogAnswer{chosen, QString()}; });
            QAction* import = WindowEntry(w, {"File", "Import..."});
            QVERIFY(import && import->isEnabled());
            import->trigger();
            // Removes the handler right after the import, so no later file dialog is answered with
            // this path.
            SetFileDialogRunner(nullptr);
            // Proves that the import took place. Without the new node, an unchanged display would
            // say nothing.
            QVERIFY(FindNodeByName(CurrentModelRoot()->topGraph, "Scrap Yard", nullptr));
            QCOMPARE(savedDisplay("after_import.sym"), before);

            // The dialog lists the fields as the user left them.
            entry->trigger();
            QPointer<QueryCustom> again = ShowHideFieldsDialog();
            QVERIFY(again && again->isVisible());
            const int at = again->nodeTypeCombo()->findText(type);
            QVERIFY(at >= 0);
            again->nodeTypeCombo()->setCurrentIndex(at);
            again->slotSelectNodeType(at);
            QCOMPARE(ShowHideItems(again->pair(QueryCustom::NodesPage)->rightListBox()), hidden);
            again->close();
        });
    }

    void conflictsRefusalRebuildAndView()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            QuerySingleDialog* query = OpenQueryOf("Ore Mine");
            QVERIFY(query);
            auto* button = query->findChild<QPushButton*>(QStringLiteral("showHideButton"));
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QueryCustom* d = ShowHideFieldsDialog();
            QVERIFY(d && d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("Show/Hide Fields"));

            // Arcs: "Revenue" shown next to "Cost" is refused and goes back.
            d->tabs()->setCurrentIndex(QueryCustom::ArcsPage);
            KDListBoxPair* arcs = d->pair(QueryCustom::ArcsPage);
            // Brings the arc lists to a known start whatever was hidden before: "Cost" shown and
            // "Revenue" hidden. The two checks after it confirm this before the conflict is
            // provoked.
            if (!ShowHideItems(arcs->leftListBox()).contains(QStringLiteral("Cost")))
                Move(arcs, false, {"Cost"});
            if (ShowHideItems(arcs->leftListBox()).contains(QStringLiteral("Revenue")))
                Move(arcs, true, {"Revenue"});
            QVERIFY2(ShowHideItems(arcs->leftListBox()).contains(QStringLiteral("Cost")), qPrintable(ShowHideItems(arcs->leftListBox()).join('|')));
            QVERIFY(ShowHideItems(arcs->rightListBox()).contains(QStringLiteral("Revenue")));
            Texts().clear();
            Move(arcs, false, {"Revenue"});
            QCOMPARE(Texts(), QStringList({"Items \"Cost\" and \"Revenue\" cannot both be visible."}));
            QVERIFY(ShowHideItems(arcs->rightListBox()).contains(QStringLiteral("Revenue")));
            QVERIFY(!ShowHideItems(arcs->leftListBox()).contains(QStringLiteral("Revenue")));
            QVERIFY(ShowHideItems(arcs->leftListBox()).contains(QStringLiteral("Cost")));

            // Every period hidden: refused, and the dialog stays with the user's lists.
            d->tabs()->setCurrentIndex(QueryCustom::PeriodsPage);
            KDListBoxPair* periods = d->pair(QueryCustom::PeriodsPage);
            const QStringList names = ShowHideItems(periods->leftListBox());
            QVERIFY(!names.isEmpty());
            Move(periods, true);
            QCOMPARE(ShowHideItems(periods->leftListBox()), QStringList());
            Texts().clear();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"At least one period must be left visible."}));
            QVERIFY(d->isVisible());
            QCOMPARE(ShowHideItems(periods->rightListBox()), names);
            // The refused OK must not have touched the model: the periods are all in the dialog's
            // Hidden list, yet each still has ignore at 0.
            for (Period* p = CurrentModelRoot()->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
                QCOMPARE(int(p->ignore), 0);
            // Shows the periods again, since the OK pressed later covers this page too and would
            // be refused once more.
            Move(periods, false);

            // A node field hidden leaves the open query window.
            d->tabs()->setCurrentIndex(QueryCustom::NodesPage);
            KDListBoxPair* nodes = d->pair(QueryCustom::NodesPage);
            // Labels from before the change. The field to hide is chosen among them, so that its
            // absence afterwards is really an effect of the dialog.
            const QStringList before = GridLabels(query);
            QString field;
            for (const QString& text : ShowHideItems(nodes->leftListBox()))
                if (before.contains(text) && !text.contains(QLatin1String("Cost")) && !text.contains(QLatin1String("Revenue"))) {
                    field = text;
                    break;
                }
            QVERIFY2(!field.isEmpty(), qPrintable(before.join('|') + " // " + ShowHideItems(nodes->leftListBox()).join('|')));
            Move(nodes, true, {field});
            Texts().clear();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY2(Texts().isEmpty(), qPrintable(Texts().join('|')));
            QVERIFY(!d->isVisible());
            query = OpenQueryOf("Ore Mine");
            QVERIFY(query);
            QVERIFY(!GridLabels(query).contains(field));
            // The count must drop as well, which rules out that the label was merely replaced by
            // another.
            QVERIFY(GridLabels(query).size() < before.size());

            // The query window stays open: applying the view closes it and the exit finds none left.
            QPointer<QuerySingleDialog> stillOpen = query;
            // The Query menu's entry opens a new dialog; applying a view closes it.
            QAction* entry = WindowEntry(w, {"Query", "Show/Hide Fields..."});
            QVERIFY(entry && entry->isEnabled());
            entry->trigger();
            QPointer<QueryCustom> second = ShowHideFieldsDialog();
            QVERIFY(second && second != d && second->isVisible());
            // The field hidden before is listed as hidden.
            QVERIFY(ShowHideItems(second->pair(QueryCustom::NodesPage)->rightListBox()).contains(field) ||
                    second->nodeTypeCombo()->currentText() != d->nodeTypeCombo()->currentText());
            View* view = CreateView(CurrentModelRoot(), nullptr);
            QVERIFY(view);
            ApplyView(view);
            QVERIFY(!ShowHideFieldsDialog());
            QVERIFY(!stillOpen || !stillOpen->isVisible());
            QVERIFY(!second->isVisible());
            DeleteView(CurrentModelRoot(), view);

            // A model load closes the dialog and shows every field again.
            entry->trigger();
            QPointer<QueryCustom> third = ShowHideFieldsDialog();
            QVERIFY(third && third->isVisible());
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
            QVERIFY(!third->isVisible());
            // The argument selects the page the dialog opens on, here the one for arcs.
            OpenShowHideFieldsDialog(QStringLiteral("Arc"));
            QueryCustom* fourth = ShowHideFieldsDialog();
            QVERIFY(fourth);
            QCOMPARE(fourth->tabs()->currentIndex(), int(QueryCustom::ArcsPage));
            // The hidden field belonged to the node type chosen in the first dialog, so that type
            // is selected again before looking for the field among the shown ones.
            const int at = fourth->nodeTypeCombo()->findText(d->nodeTypeCombo()->currentText());
            QVERIFY(at >= 0);
            fourth->nodeTypeCombo()->setCurrentIndex(at);
            fourth->slotSelectNodeType(at);
            QVERIFY(ShowHideItems(fourth->pair(QueryCustom::NodesPage)->leftListBox()).contains(field));
            fourth->close();
        });
    }
};

// The moc file included after this is needed because a class with Q_OBJECT is declared in a source
// file; its generated code has to see the full class definition.
TAV_QTEST_GROUP_MAIN(ShowHideFieldsTest)
#include "showhidefields_test.moc"
