// The map legend window shown from View > Show Map Legend, its key editor driven through its menu,
// combos and buttons, and the report query and report group property windows.
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptids.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "match/querymanager.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "views/maplegend.h"
#include "views/reportproperties.h"
#include "views/tests/views_test_support.h"
#include "views/views.h"

using namespace viewtest;

namespace {

// One legend key as plain values, so a case can write its keys as a brace list such as {9,
// "NOSUCH()", "Odd"}. The pointers come from string literals, which outlive the SetKeys call that
// reads them.
struct KeySpec {
    // The number the model stores. The editor shows it by name: the cases expect 0 as Square, 1 as
    // Circle, 2 as Triangle and 3 as Star.
    uint32_t symbol;
    const char* color;
    const char* description;
};

// Replaces the whole legend of the current model: the old keys are cleared first, so afterwards
// the list holds the given specs in their order, and an empty list leaves no keys. It writes
// straight to the model, so the editor's duplicate check does not apply here.
void SetKeys(std::initializer_list<KeySpec> keys)
{
    Root* root = CurrentModelRoot();
    ClearMapLegendKeys(root);
    // The list helper links generic LoadSave objects, so the typed first and last pointers are
    // viewed as such. Both go by address because an append moves the tail and, on an empty list,
    // sets the head as well.
    auto** head = reinterpret_cast<LoadSave**>(&root->legendFirst);
    auto** tail = reinterpret_cast<LoadSave**>(&root->legendLast);
    for (const KeySpec& spec : keys) {
        auto* key = CreateObjectAs<MapLegendKey>(ClassMapLegendKey);
        key->mapSymbol = spec.symbol;
        LSSetString(&key->mapNodeColor, spec.color);
        LSSetString(&key->description, spec.description);
        PushBackLink(head, tail, reinterpret_cast<LoadSave*>(key));
    }
}

// The model's keys as "symbol/colour/description".
QStringList Keys()
{
    QStringList out;
    Root* root = CurrentModelRoot();
    // Follows the stored chain from first to null, so the result has the legend's own order; a key
    // written in the wrong place fails a comparison as a wrong value does.
    for (MapLegendKey* k = root->legendFirst; k; k = reinterpret_cast<MapLegendKey*>(k->base.next))
        out << QStringLiteral("%1/%2/%3").arg(k->mapSymbol).arg(QString::fromUtf8(k->mapNodeColor),
                                                                 QString::fromUtf8(k->description));
    return out;
}

// Reads the table as the user sees it. The form is that of Keys(), but with the symbol's name in
// place of its number: the key "0/RED()/A" there is "Square/RED()/A" here.
QStringList Rows(MapLegendDialog* d)
{
    QStringList out;
    for (int r = 0; r < d->table()->rowCount(); ++r)
        out << d->symbolText(r) + QLatin1Char('/') + d->colorText(r) + QLatin1Char('/') + d->descriptionText(r);
    return out;
}

// Edits a row through its widgets: the first two columns hold combo boxes, the third a plain table
// item. On a combo box that is not editable, setCurrentText picks the matching entry and changes
// nothing when there is none, so callers pass names the lists contain.
void SetRow(MapLegendDialog* d, int row, const QString& symbol, const QString& color, const QString& description)
{
    qobject_cast<QComboBox*>(d->table()->cellWidget(row, 0))->setCurrentText(symbol);
    qobject_cast<QComboBox*>(d->table()->cellWidget(row, 1))->setCurrentText(color);
    // The table takes ownership of the new item and deletes the one that was in the cell.
    d->table()->setItem(row, 2, new QTableWidgetItem(description));
}

void Menu(MapLegendDialog* d, const char* entry)
{
    QAction* a = FindEntry(d->findChild<QMenuBar*>(), {"Actions", entry});
    // A failed check leaves this helper but not the case that called it: the failure is recorded
    // and the caller runs on.
    QVERIFY2(a, entry);
    a->trigger();
}

// Gives the first push button with exactly this text, or null. The text is compared as stored, so
// an ampersand marking a shortcut would count as part of it.
QPushButton* Button(QWidget* d, const QString& text)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// The cases run on one engine and one model, so state outlives a case. Those that look at legend
// keys therefore put in their own with SetKeys before they open a window.
class MapLegendTest : public QObject {
    Q_OBJECT

private:
    // The engine's working folder, which also takes the model saved by the last case. It is
    // removed with its content when the test object goes.
    QTemporaryDir dir_;

private slots:
    // Runs once, ahead of the cases. With Runner in place, questions are answered by what Answer()
    // holds and their wording is collected in Texts(), so that no case waits for a user.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterViews();
        SetDialogRunner(Runner);
    }

    // Runs before each case and each data row. The cases compare Texts() as a whole, so messages
    // of an earlier case have to be gone, and "No" is the answer unless a case chooses another.
    void init()
    {
        Texts().clear();
        Answer() = QStringLiteral("No");
    }

    // Qt Test calls this first and then runs backgroundRule once for each row, with the columns
    // fetched by the names given here.
    void backgroundRule_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("ones are white") << 1.0 << 1.0 << 1.0 << QColor(Qt::white);
        QTest::newRow("zeros are black") << 0.0 << 0.0 << 0.0 << QColor(Qt::black);
        // 0.5 of 255 is 127.5 and 0.25 of 255 is 63.75. The expected 127 and 63 mean the fraction
        // is cut off; rounding would give 128 and 64.
        QTest::newRow("fractions") << 0.5 << 0.25 << 1.0 << QColor(127, 63, 255);
        // A component above 1 is taken as a byte value and not scaled: 128 stays 128.
        QTest::newRow("bytes") << 128.0 << 0.0 << 0.0 << QColor(128, 0, 0);
        // A default QColor is an invalid colour, so a value such as 300 is neither clamped to 255
        // nor wrapped round.
        QTest::newRow("out of range") << 300.0 << 0.0 << 0.0 << QColor();
        QTest::newRow("negative") << -0.5 << 0.5 << 0.5 << QColor();
    }

    void backgroundRule()
    {
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);
        QFETCH(QColor, expected);
        // The rule is asked about a zeroed Root of its own, so the background of the open model is
        // left alone.
        Root root{};
        root.mapLegendRed = r;
        root.mapLegendGreen = g;
        root.mapLegendBlue = b;
        QCOMPARE(MapLegendBackgroundColor(&root), expected);
    }

    void editorRefusesDuplicatesAndWritesRows()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            // Neither 9 nor NOSUCH() is among the editor's entries. That makes it visible when the
            // model is written: the stored key keeps both values through opening and a refused
            // Apply, and becomes 0/WHITE() with the accepted one.
            SetKeys({{9, "NOSUCH()", "Odd"}});
            MapLegendDialog d(w, "MapLegendDialog");
            QCOMPARE(d.windowTitle(), QStringLiteral("Edit Map Legend Keys"));
            // An unknown symbol and colour show as the first entries.
            QCOMPARE(Rows(&d), QStringList{QStringLiteral("Square/WHITE()/Odd")});
            QVERIFY(!d.deleteAction()->isEnabled());
            Menu(&d, "New Key");
            Menu(&d, "New Key");
            QCOMPARE(d.table()->rowCount(), 3);
            // These two rows share symbol and colour and differ in the description, which shows
            // that a description does not make a key distinct.
            SetRow(&d, 1, QStringLiteral("Star"), QStringLiteral("RED()"), QStringLiteral("Plants"));
            SetRow(&d, 2, QStringLiteral("Star"), QStringLiteral("RED()"), QStringLiteral("Warehouses"));
            // Cleared right before the click, so the flag read afterwards tells what this Apply
            // did.
            SetModelModified(false);
            QTest::mouseClick(Button(&d, QStringLiteral("Apply")), Qt::LeftButton);
            QCOMPARE(Texts(), QStringList{QStringLiteral("There can't be duplicate map items.")});
            // The refusal covers the whole table: the valid first row is not written either.
            QCOMPARE(Keys(), QStringList{QStringLiteral("9/NOSUCH()/Odd")});
            QVERIFY(!IsModelModified());
            // Same symbol, another colour: not a duplicate.
            qobject_cast<QComboBox*>(d.table()->cellWidget(2, 1))->setCurrentText(QStringLiteral("BLUE()"));
            QTest::mouseClick(Button(&d, QStringLiteral("Apply")), Qt::LeftButton);
            // The list stands in its own parentheses because QCOMPARE is a macro, and the commas
            // inside the braces would otherwise split it into further arguments.
            QCOMPARE(Keys(), (QStringList{QStringLiteral("0/WHITE()/Odd"), QStringLiteral("3/RED()/Plants"),
                                          QStringLiteral("3/BLUE()/Warehouses")}));
            QVERIFY(IsModelModified());
            QVERIFY(IsDocumentModified());
        });
    }

    void editorMovesDeletesAndLimitsDescriptions()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetKeys({{0, "RED()", "A"}, {1, "RED()", "B"}, {2, "RED()", "C"}});
            MapLegendDialog d(w, "MapLegendDialog");
            d.table()->selectRow(1);
            QVERIFY(d.moveUpAction()->isEnabled());
            Menu(&d, "Move Key Up");
            QCOMPARE(Rows(&d), (QStringList{"Circle/RED()/B", "Square/RED()/A", "Triangle/RED()/C"}));
            // The selection moves along with the key, so choosing the entry again would act on the
            // same key and not on the one that took its place.
            QCOMPARE(d.selectedRow(), 0);
            QVERIFY(!d.moveUpAction()->isEnabled());
            d.table()->selectRow(2);
            QVERIFY(!d.moveDownAction()->isEnabled());
            d.table()->selectRow(0);
            Menu(&d, "Move Key Down");
            QCOMPARE(Rows(&d), (QStringList{"Square/RED()/A", "Circle/RED()/B", "Triangle/RED()/C"}));
            QCOMPARE(d.selectedRow(), 1);

            // Delete asks; Cancel keeps the row, OK removes it.
            Answer() = QStringLiteral("Cancel");
            Menu(&d, "Delete Key");
            // Texts() collects across the case. It is compared here, before the second Delete Key
            // asks the same question again.
            QCOMPARE(Texts(), QStringList{QStringLiteral("Are you sure you want to delete the selected map item?")});
            QCOMPARE(d.table()->rowCount(), 3);
            Answer() = QStringLiteral("OK");
            Menu(&d, "Delete Key");
            QCOMPARE(Rows(&d), (QStringList{"Square/RED()/A", "Triangle/RED()/C"}));

            // A description is typed with at most 25 characters.
            d.show();
            d.table()->setCurrentCell(0, 2);
            // Editing a cell opens a line edit as a child of the table's viewport, which is where
            // the next line looks for it.
            d.table()->editItem(d.table()->item(0, 2));
            auto* editor = d.table()->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            QCOMPARE(editor->maxLength(), 25);
            editor->selectAll();
            // With the old text selected the first key replaces it. Of the 30 typed characters the
            // field takes 25 and drops the last five.
            QTest::keyClicks(editor, QString(30, QLatin1Char('y')));
            QTest::keyClick(editor, Qt::Key_Return);
            // The item delegate stores the text through the event loop after the Return key was
            // handled, so the check waits for it.
            QTRY_COMPARE(d.descriptionText(0).size(), 25);

            // OK writes the rows in their order and closes; the key list follows the table.
            QTest::mouseClick(Button(&d, QStringLiteral("OK")), Qt::LeftButton);
            QVERIFY(!d.isVisible());
            QCOMPARE(Keys().size(), 2);
            QCOMPARE(Keys().at(1), QStringLiteral("2/RED()/C"));
            // An empty table removes every key.
            MapLegendDialog empty(w, "MapLegendDialog");
            // Row 0 is removed until none is left, since the rows below move up after each
            // removal.
            while (empty.table()->rowCount())
                empty.table()->removeRow(0);
            QTest::mouseClick(Button(&empty, QStringLiteral("Apply")), Qt::LeftButton);
            QVERIFY(Keys().isEmpty());
        });
    }

    void legendWindowFollowsTheShowAction()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetKeys({});
            w->slotSetMapMode();
            QAction* show = w->showMapLegendAction;
            // The entry can be chosen in map mode while no legend is open; opening one disables
            // it, closing it enables it again.
            QVERIFY(show->isEnabled());
            show->trigger();
            // A QPointer turns null when its object is destroyed, so the deletion can be checked
            // later without touching the dead window.
            QPointer<QDialog> legend = w->mapLegendDialog();
            QVERIFY(legend);
            QVERIFY(legend->isVisible());
            QCOMPARE(legend->windowTitle(), QStringLiteral("Map Legend"));
            QCOMPARE(legend->size(), QSize(120, 300));
            QCOMPARE(qobject_cast<MapLegendDialogImpl*>(legend.data())->backgroundColor(), QColor(Qt::white));
            QVERIFY(!show->isEnabled());
            // The close box: the action comes back and the window is deleted.
            legend->close();
            QVERIFY(show->isEnabled());
            QVERIFY(!w->mapLegendDialog());
            // The window is deleted through a deferred delete event. It is delivered here by hand,
            // because the case has not returned to an event loop that would do it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(legend.isNull());

            // Three keys give 30 pixels a row; the stored background is taken, and follows a
            // change of the keys made in the editor.
            SetKeys({{0, "RED()", "A"}, {3, "BLUE()", "B"}, {4, "GREEN()", "C"}});
            Root* root = CurrentModelRoot();
            root->mapLegendRed = 0.0;
            root->mapLegendGreen = 0.0;
            root->mapLegendBlue = 1.0;
            show->trigger();
            auto* second = qobject_cast<MapLegendDialogImpl*>(w->mapLegendDialog());
            QVERIFY(second);
            // Three rows of 30 pixels make 90; the other 26 lie outside the rows.
            QCOMPARE(second->height(), 116);
            QCOMPARE(second->backgroundColor(), QColor(0, 0, 255));
            // Grabbing renders the window, so its painting code runs with real keys to draw.
            QVERIFY(!second->grab().isNull());
            // The colour is changed straight in the model, which tells nobody. The open legend
            // takes it up when the editor's Apply goes through.
            root->mapLegendBlue = 0.0;
            root->mapLegendRed = 1.0;
            MapLegendDialog editor(w, "MapLegendDialog");
            QTest::mouseClick(Button(&editor, QStringLiteral("Apply")), Qt::LeftButton);
            QCOMPARE(second->backgroundColor(), QColor(255, 0, 0));
            // Escape closes it as the close box does.
            QTest::keyClick(second, Qt::Key_Escape);
            QVERIFY(show->isEnabled());
            QVERIFY(!w->mapLegendDialog());
        });
    }

    void reportQueryProperties()
    {
        guitest::RunGui([this](QORBQtMainWindow*) {
            // An empty path stands for a report that has no file: the title still names it, but
            // the name and location fields stay empty.
            ShowModelQueryItemProperties(QStringLiteral("Untitled"), QString());
            ModelQueryItemPropertyDialogImpl* d = ModelQueryItemPropertyDialogImpl::instance();
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("Properties of Untitled"));
            QVERIFY(d->_modelQueryName->text().isEmpty());
            QVERIFY(d->_modelQueryLocation->text().isEmpty());
            QVERIFY(!d->_modelQueryName->isEnabled());
            const QString path = dir_.filePath(QStringLiteral("reports/west.smt"));
            ShowModelQueryItemProperties(QStringLiteral("West"), path);
            // There is one property window; a second call shows the other report in it.
            QCOMPARE(ModelQueryItemPropertyDialogImpl::instance(), d);
            QCOMPARE(d->_modelQueryName->text(), QStringLiteral("west.smt"));
            // Name and folder are taken from the path itself, as no file was made there. The
            // folder is shown with the platform's own separators.
            QCOMPARE(d->_modelQueryLocation->text(), QDir::toNativeSeparators(dir_.filePath(QStringLiteral("reports"))));
            QTest::mouseClick(d->_okButton, Qt::LeftButton);
            QVERIFY(!d->isVisible());
        });
    }

    void reportGroupProperties()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            ModelQueryManager* m = ModelQueryManager::instance();
            QVERIFY(m->addGroup(QStringLiteral("Reports"), QStringLiteral("West"), QStringLiteral("Old"), false));
            ShowModelQueryGroupProperties(QStringLiteral("West"), false, {QStringLiteral("a"), QStringLiteral("b")});
            ModelQueryGroupPropertyDialogImpl* d = ModelQueryGroupPropertyDialogImpl::instance();
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("Properties of West"));
            QCOMPARE(d->_groupDescLE->text(), QStringLiteral("Old"));
            // A line break follows each report, the last one too: "a" and "b" give "a\nb\n".
            QCOMPARE(d->reportsListTB->toPlainText(), QStringLiteral("a\nb\n"));
            QVERIFY(!d->_groupNameLE->isEnabled());
            // OK without typing stores nothing, even after the text was set again.
            m->setGroupDescription(QStringLiteral("West"), QStringLiteral("Changed elsewhere"));
            SetModelModified(false);
            QTest::mouseClick(d->_okButton, Qt::LeftButton);
            QVERIFY(!d->isVisible());
            QCOMPARE(m->getGroupDescription(QStringLiteral("West")), QStringLiteral("Changed elsewhere"));
            QVERIFY(!IsModelModified());
            // Typing stores the description, which is saved with the model: a close asks about it.
            ShowModelQueryGroupProperties(QStringLiteral("West"), false, {});
            // The window is the one used before, so this also shows that the reports "a" and "b"
            // were taken out of it.
            QVERIFY(d->reportsListTB->toPlainText().isEmpty());
            d->_groupDescLE->selectAll();
            // Keys are sent because typing is what counts as an edit; a text set by code, as when
            // the window is filled, does not.
            QTest::keyClicks(d->_groupDescLE, QStringLiteral("New"));
            QTest::mouseClick(d->_okButton, Qt::LeftButton);
            QCOMPARE(m->getGroupDescription(QStringLiteral("West")), QStringLiteral("New"));
            QVERIFY(IsModelModified());
            // A description longer than its field shows from its start.
            const QString longText = QStringLiteral("What we look at every week, plant by plant and lane by lane");
            m->setGroupDescription(QStringLiteral("West"), longText);
            ShowModelQueryGroupProperties(QStringLiteral("West"), false, {});
            QCOMPARE(d->_groupDescLE->text(), longText);
            // Setting the text of a line edit leaves the cursor at its end, which would scroll a
            // long description to its tail. Position 0 shows its beginning.
            QCOMPARE(d->_groupDescLE->cursorPosition(), 0);
            QTest::mouseClick(d->_okButton, Qt::LeftButton);
            QCOMPARE(m->getGroupDescription(QStringLiteral("West")), longText);
            // The root shows no description; its OK changes nothing.
            ShowModelQueryGroupProperties(QStringLiteral("Reports"), true, {QStringLiteral("a")});
            QVERIFY(d->_groupDescLE->isHidden());
            QVERIFY(d->_groupDescLB->isHidden());
            QCOMPARE(d->_groupNameLE->text(), QStringLiteral("Reports"));
            QTest::mouseClick(d->_okButton, Qt::LeftButton);
            QCOMPARE(m->getGroupDescription(QStringLiteral("Reports")), QStringLiteral("Root"));
        });
    }

    // A description emptied in the window is saved with the model and read back empty; one typed in
    // reads back as typed.
    void clearedGroupDescriptionSurvivesSaveAndLoad()
    {
        // Kept for the whole case, since the save and the load below are handed a pointer into it.
        const QByteArray saved = dir_.filePath(QStringLiteral("groups.sym")).toUtf8();
        guitest::RunGui([&](QORBQtMainWindow*) {
            ModelQueryManager* m = ModelQueryManager::instance();
            QVERIFY(m->addGroup(QStringLiteral("Reports"), QStringLiteral("Cleared"), QStringLiteral("Old"), false));
            QVERIFY(m->addGroup(QStringLiteral("Reports"), QStringLiteral("Typed"), QStringLiteral("Old"), false));
            ModelQueryGroupPropertyDialogImpl* d = ModelQueryGroupPropertyDialogImpl::instance();
            ShowModelQueryGroupProperties(QStringLiteral("Cleared"), false, {});
            d->_groupDescLE->selectAll();
            // Emptied by a key press, so the window sees an edit; an untouched field would leave
            // "Old" in place.
            QTest::keyClick(d->_groupDescLE, Qt::Key_Backspace);
            QTest::mouseClick(d->_okButton, Qt::LeftButton);
            ShowModelQueryGroupProperties(QStringLiteral("Typed"), false, {});
            d->_groupDescLE->selectAll();
            QTest::keyClicks(d->_groupDescLE, QStringLiteral("Weekly"));
            QTest::mouseClick(d->_okButton, Qt::LeftButton);
            QCOMPARE(m->getGroupDescription(QStringLiteral("Cleared")), QString());
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.constData()}), 1);
            // Both groups are removed first, so that what is read after the load can come from
            // nowhere but the file.
            QVERIFY(m->deleteGroup(QStringLiteral("Cleared")));
            QVERIFY(m->deleteGroup(QStringLiteral("Typed")));
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.constData()}), 1);
            // The group's presence is checked on its own, so the empty text below is known to
            // belong to a group that was loaded.
            QVERIFY(m->findGroup(QStringLiteral("Cleared")) != nullptr);
            QCOMPARE(m->getGroupDescription(QStringLiteral("Cleared")), QString());
            QCOMPARE(m->getGroupDescription(QStringLiteral("Typed")), QStringLiteral("Weekly"));
        });
    }
};

// A class with Q_OBJECT declared in a source file needs its moc code included after the class,
// hence the include at the very end.
TAV_QTEST_GROUP_MAIN(MapLegendTest)
#include "maplegend_test.moc"
