// The view dialog opened from View > User Defined...: unnamed views, refused names, the filter and
// the restore of a view kept in Map mode.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptids.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "scenario/riskmanager.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/treepanel.h"
#include "shell/gui/tests/qtest_group.h"
#include "views/tests/views_test_support.h"
#include "views/viewdialog.h"
#include "views/views.h"

using namespace viewtest;

namespace {

ViewUIDialog* OpenViews(QORBQtMainWindow* w)
{
    QAction* entry = WindowEntry(w, {"View", "User Defined..."});
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    return w->findChild<ViewUIDialog*>(QStringLiteral("viewui_dialog"));
}

void Select(ViewUIDialog* d, const QString& text)
{
    const QList<QListWidgetItem*> items = d->list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    d->list->setCurrentItem(items.first());
}

void MenuAction(ViewUIDialog* d, const char* text) { FindEntry(d->menuBar, {"Actions", text})->trigger(); }

QStringList Items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class ViewDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterViews();
        SetDialogRunner(Runner);
    }

    void init() { Texts().clear(); }

    void namesFilterAndRestore()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("Views"));
            Root* root = CurrentModelRoot();
            // Views made without a name (as the model tree makes them) are numbered from the second.
            View* first = CreateView(root, nullptr);
            View* second = CreateView(root, nullptr);
            QVERIFY(first && second);
            QCOMPARE(QString::fromUtf8(first->base.name), QStringLiteral("New View"));
            QCOMPARE(QString::fromUtf8(second->base.name), QStringLiteral("New View (2)"));
            QVERIFY(Items(d->list).contains(QStringLiteral("New View")));
            QVERIFY(Items(d->list).contains(QStringLiteral("New View (2)")));

            // A rename to the view's own name is refused and changes nothing.
            Select(d, QStringLiteral("New View"));
            QCOMPARE(d->nameField->text(), QStringLiteral("New View"));
            MenuAction(d, "Rename");
            QCOMPARE(Texts().value(0), QStringLiteral("Duplicate view name. Please choose a unique name."));
            QVERIFY(FindViewByName(root, "New View") == first);

            // New with a name in use, and with blanks only.
            Texts().clear();
            d->nameField->setText(QStringLiteral("  New View (2) "));
            MenuAction(d, "New");
            d->nameField->setText(QStringLiteral("   "));
            MenuAction(d, "New");
            QCOMPARE(Texts(), QStringList({"Duplicate view name. Please choose a unique name.", "Invalid view name."}));

            // The names of the program's transient views are not the user's to take, new or by a
            // rename: the next save would overwrite such a view and delete it.
            for (const char* reserved : {"_viewLast_", "___unblock_all___"}) {
                Texts().clear();
                d->nameField->setText(QStringLiteral(" %1 ").arg(QLatin1String(reserved)));
                MenuAction(d, "New");
                QVERIFY(FindViewByName(root, reserved) == nullptr);
                Select(d, QStringLiteral("New View"));
                d->nameField->setText(QLatin1String(reserved));
                MenuAction(d, "Rename");
                QVERIFY(FindViewByName(root, reserved) == nullptr);
                QVERIFY(FindViewByName(root, "New View") == first);
                QCOMPARE(Texts(), QStringList({"Duplicate view name. Please choose a unique name.",
                                               "Duplicate view name. Please choose a unique name."}));
            }

            // A filter that matches nothing; Restore on its "<No Match>" finds no view.
            Texts().clear();
            d->filterField->setText(QStringLiteral("zz*"));
            QTest::mouseClick(d->filterButton, Qt::LeftButton);
            QCOMPARE(Items(d->list), QStringList({"<No Match>"}));
            Select(d, QStringLiteral("<No Match>"));
            QCOMPARE(d->nameField->text(), QStringLiteral("<No Match>"));
            QTest::mouseClick(d->restoreButton, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"Please select a view for restoring first."}));

            // Filters are case-sensitive; a bad mask keeps the list.
            d->filterField->setText(QStringLiteral("new*"));
            QTest::keyClick(d->filterField, Qt::Key_Return);
            QCOMPARE(Items(d->list), QStringList({"<No Match>"}));
            d->filterField->setText(QStringLiteral("New*"));
            QTest::keyClick(d->filterField, Qt::Key_Return);
            QCOMPARE(Items(d->list), QStringList({"New View", "New View (2)"}));
            Texts().clear();
            d->filterField->setText(QStringLiteral("[*"));
            QTest::mouseClick(d->filterButton, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"Bad Search Mask"}));
            QCOMPARE(Items(d->list), QStringList({"New View", "New View (2)"}));

            // Deleting through the kernel takes the view off the list.
            d->filterField->setText(QStringLiteral("*"));
            DeleteView(root, second);
            QVERIFY(!Items(d->list).contains(QStringLiteral("New View (2)")));
            DeleteView(root, first);
        });
    }

    // The file writes a double quote in a view's name as a single quote: a name that is another
    // view's but for that, new or by a rename, would reload as that view; it is refused, and a free
    // one is taken as the file keeps it.
    void aNameThatReloadsAsAnotherViewsIsRefused()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            Root* root = CurrentModelRoot();
            View* plan = CreateView(root, "Plan's");
            View* other = CreateView(root, "Other");
            QVERIFY(plan && other);
            d->nameField->setText(QStringLiteral("Plan\"s"));
            MenuAction(d, "New");
            Select(d, QStringLiteral("Other"));
            d->nameField->setText(QStringLiteral("Plan\"s"));
            MenuAction(d, "Rename");
            QCOMPARE(Texts(), QStringList({"Duplicate view name. Please choose a unique name.",
                                           "Duplicate view name. Please choose a unique name."}));
            QVERIFY(FindViewByName(root, "Other") == other);
            QVERIFY(FindViewByName(root, "Plan\"s") == nullptr);
            Texts().clear();
            Select(d, QStringLiteral("Other"));
            d->nameField->setText(QStringLiteral(" \"Other\" "));
            MenuAction(d, "Rename");
            d->nameField->setText(QStringLiteral("New \"one\""));
            MenuAction(d, "New");
            QCOMPARE(Texts(), QStringList());
            QVERIFY(FindViewByName(root, "'Other'") == other);
            View* added = FindViewByName(root, "New 'one'");
            QVERIFY(added);
            for (View* v : {plan, other, added})
                DeleteView(root, v);
        });
    }

    // Names are UTF-8: "?" and a bracketed class in the filter stand for one character of a name,
    // so a mask of one "?" for the "ö" of "Köln" finds it and one of two does not.
    void filterTakesUtf8Characters()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            Root* root = CurrentModelRoot();
            View* koeln = CreateView(root, "K\xC3\xB6ln");
            View* kiel = CreateView(root, "Kiel");
            QVERIFY(koeln && kiel);
            const QString umlaut = QString::fromUtf8("K\xC3\xB6ln");
            const struct {
                const char* mask;
                QStringList items;
            } rows[] = {
                {"K?ln", {umlaut}},
                {"K??ln", {"<No Match>"}},
                {"K[\xC3\xB6]ln", {umlaut}},
                {"K[!o]ln", {umlaut}},
                {"K?e?", {"Kiel"}},
            };
            for (const auto& r : rows) {
                d->filterField->setText(QString::fromUtf8(r.mask));
                QTest::mouseClick(d->filterButton, Qt::LeftButton);
                QVERIFY2(Items(d->list) == r.items, r.mask);
            }
            d->filterField->setText(QStringLiteral("*"));
            DeleteView(root, koeln);
            DeleteView(root, kiel);
        });
    }

    // A view the user makes is named at once in the model tree; the transient view that keeps the
    // display across a rebuild (solve, KPI update, report run) must not open an editor on whatever
    // the tree has selected.
    void onlyUserViewsStartTheTreeEditor()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            QVERIFY(OpenViews(w));
            static int edits = 0;
            edits = 0;
            ModelTreePanelServiceHooks& hooks = ModelTreePanelHooks();
            const auto saved = hooks.editFirstSelectedItem;
            hooks.editFirstSelectedItem = [] { ++edits; };
            Root* root = CurrentModelRoot();
            SaveViewAndSelection(root);
            RestoreViewAndSelection(root);
            View* all = CreateView(root, UnblockAllViewName);
            QVERIFY(all);
            DeleteView(root, all);
            QCOMPARE(edits, 0);
            View* view = CreateView(root, nullptr);
            QVERIFY(view);
            QCOMPARE(edits, 1);
            DeleteView(root, view);
            hooks.editFirstSelectedItem = saved;
        });
    }

    void newRenameAndMapModeRestore()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            Root* root = CurrentModelRoot();
            w->slotSetMapMode();
            QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeMap));
            d->nameField->setText(QStringLiteral(" On the map "));
            MenuAction(d, "New");
            View* view = FindViewByName(root, "On the map");
            QVERIFY(view);
            QVERIFY(view->isViewInMapMode != 0);
            QCOMPARE(d->list->currentItem()->text(), QStringLiteral("On the map"));

            d->nameField->setText(QStringLiteral("Map"));
            SetModelModified(false);
            MenuAction(d, "Rename");
            QCOMPARE(QString::fromUtf8(view->base.name), QStringLiteral("Map"));
            // The new name is to be saved: a close asks about it.
            QVERIFY(IsModelModified());
            QVERIFY(Items(d->list).contains(QStringLiteral("Map")));
            QVERIFY(!Items(d->list).contains(QStringLiteral("On the map")));

            w->slotSetFlowMode();
            QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeFlow));
            Select(d, QStringLiteral("Map"));
            QTest::mouseClick(d->restoreButton, Qt::LeftButton);
            QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeMap));
            QVERIFY(Texts().isEmpty());
            w->slotSetFlowMode();
            DeleteView(root, view);
        });
    }


    // A saved view follows the model: a deleted period takes its hidden mark out of the view, a
    // renamed block keeps its place in the view under its new name, a deleted block leaves the view
    // (restoring the view afterwards touches nothing freed); the saved file says the same.
    void aViewFollowsTheModel()
    {
        guitest::RunGui([this](QORBQtMainWindow* w) {
            QFile in(TAV_TESTDATA_DIR "/example-tree.sym");
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray text = in.readAll() +
                                    "addview <name> \"Closed\" <scale> 1\n"
                                    "addtoview \"Closed\" \"Mine\"\n"
                                    "addtoview \"Closed\" \"Raw Materials\"\n"
                                    "addhideshowperiodtoview <viewName> \"Closed\" <period> \"Week 2\" <ignore> True\n";
            const QDir dir(dir_.path());
            const QByteArray input = guitest::WriteTestFile(dir, "follow.sym", text).toUtf8();
            QVERIFY(!input.isEmpty());
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", input.constData()}), 1);
            Root* root = CurrentModelRoot();
            View* view = FindViewByName(root, "Closed");
            QVERIFY(view);
            auto periods = [view] {
                QStringList names;
                for (PSkeleton* s = view->skeletonFirst; s; s = reinterpret_cast<PSkeleton*>(s->base.next))
                    names << QString::fromUtf8(s->period && s->period->name ? s->period->name : "?") +
                                 (s->ignore ? QStringLiteral(" hidden") : QString());
                return names;
            };
            QCOMPARE(periods(), QStringList({"Week 1", "Week 2 hidden", "Week 3"}));
            const QByteArray output = dir.filePath("follow-out.sym").toUtf8();
            auto savedLines = [&output](const char* word) {
                QStringList lines;
                if (guitest::Run(script::kSymSave, {"symsave", output.constData()}) != 1)
                    return QStringList({"not saved"});
                QFile saved(QString::fromUtf8(output));
                if (!saved.open(QIODevice::ReadOnly))
                    return QStringList({"not read"});
                for (const QByteArray& line : saved.readAll().split('\n'))
                    if (line.contains("\"Closed\"") && line.startsWith(word))
                        lines << QString::fromUtf8(line);
                return lines;
            };

            Period* week2 = FindPeriodByName("Week 2");
            QVERIFY(week2);
            DeletePeriodAndRefresh(week2);
            QCOMPARE(periods(), QStringList({"Week 1", "Week 3"}));
            QCOMPARE(savedLines("addhideshowperiodtoview"), QStringList());

            Node* raw = FindNodeByName(root->topGraph, "Raw Materials", nullptr);
            QVERIFY(raw);
            QVERIFY(RenameNode(raw, "Raws"));
            QCOMPARE(savedLines("addtoview"),
                     QStringList({"addtoview \"Closed\" \"Mine\"", "addtoview \"Closed\" \"Raws\""}));

            // Deleted from the window: selected, then Edit > Delete > Selected Nodes.
            raw = FindNodeByName(root->topGraph, "Raws", nullptr);
            QVERIFY(raw);
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            raw->base.flags |= ObjFlagSelected;
            Answer() = QStringLiteral("Yes");
            WindowEntry(w, {"Edit", "Delete", "Selected Nodes"})->trigger();
            Answer() = QStringLiteral("No");
            QVERIFY(FindNodeByName(root->topGraph, "Raws", nullptr) == nullptr);
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            Select(d, QStringLiteral("Closed"));
            Texts().clear();
            QTest::mouseClick(d->restoreButton, Qt::LeftButton);
            QVERIFY(Texts().isEmpty());
            QCOMPARE(savedLines("addtoview"), QStringList());
            QCOMPARE(savedLines("addview").size(), 1);
        });
    }

    // A view stores where the display is, its left and top edge included, and restoring it brings
    // the display back there, from the dialog and after a save and a load of the model.
    void aViewKeepsTheDisplaysPlace()
    {
        guitest::RunGui([this](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example-tree.sym"}), 1);
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            GDisplayWidget* display = DisplayWidget();
            QVERIFY(display);
            Root* root = CurrentModelRoot();
            // The model's corner as a fit or a save left it, then the display scrolled elsewhere.
            const struct {
                const char* name;
                int32_t x, y;
            } places[] = {{"At the edge", 0, 0}, {"Left edge", 0, 40}, {"Inside", 120, 30}};
            for (const auto& p : places) {
                root->xCorner = 300;
                root->yCorner = 200;
                display->setOriginX(p.x);
                display->setOriginY(p.y);
                d->nameField->setText(QString::fromLatin1(p.name));
                MenuAction(d, "New");
                View* view = FindViewByName(root, p.name);
                QVERIFY(view);
                QCOMPARE(view->xCorner, p.x);
                QCOMPARE(view->yCorner, p.y);
            }
            const QByteArray saved = QDir(dir_.path()).filePath("places.sym").toUtf8();
            for (int reload = 0; reload < 2; ++reload) {
                for (const auto& p : places) {
                    display->setOriginX(500);
                    display->setOriginY(500);
                    ViewUIDialog* dialog = OpenViews(w);
                    Select(dialog, QString::fromLatin1(p.name));
                    QTest::mouseClick(dialog->restoreButton, Qt::LeftButton);
                    QVERIFY2(display->originX() == p.x && display->originY() == p.y, qPrintable(QStringLiteral("%1 %2,%3 %4").arg(QLatin1String(p.name)).arg(display->originX()).arg(display->originY()).arg(reload)));
                }
                QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.constData()}), 1);
                QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.constData()}), 1);
                display = DisplayWidget();
                QVERIFY(display);
            }
            QVERIFY(Texts().isEmpty());
        });
    }

    // A load refills the list: the views of the model it replaced are gone from it, also when the
    // new model has none.
    void aLoadRefillsTheList()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example-tree.sym"}), 1);
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            QCOMPARE(Items(d->list), QStringList{"Whole Network"});
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
            QCOMPARE(OpenViews(w), d);
            QCOMPARE(Items(d->list), QStringList{"<No Match>"});
            QVERIFY(Texts().isEmpty());
        });
    }

    // A scenario applies a saved view by its name: the dialog's rename carries the scenarios that
    // apply the view to its new name, its delete leaves them without a view, and both mark the model
    // modified; the saved model names no view it lacks, and a load of it gives the same scenarios.
    void scenariosFollowAViewRenamedOrDeleted()
    {
        guitest::RunGui([this](QORBQtMainWindow* w) {
            const QDir dir(dir_.path());
            const QByteArray input = guitest::WriteTestFile(dir, "scenario-views.sym",
                                                            "addperiod <name> P1\n"
                                                            "addview <name> \"V1\" <scale> 1\n"
                                                            "addview <name> \"V2\" <scale> 1\n"
                                                            "addscenario <scenarioName> \"S1\"\n"
                                                            "addscenario <scenarioName> \"S2\"\n"
                                                            "addscenario <scenarioName> \"S3\"\n"
                                                            "addscenarioview \"S1\" \"V1\"\n"
                                                            "addscenarioview \"S2\" \"V2\"\n"
                                                            "addscenarioview \"S3\" \"V1\"\n")
                                         .toUtf8();
            QVERIFY(!input.isEmpty());
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", input.constData()}), 1);
            RiskManager* risk = RiskManager::instance();
            auto views = [risk] {
                QStringList out;
                for (const char* s : {"S1", "S2", "S3"})
                    out << (risk->findScenario(s) ? risk->findScenario(s)->view() : QStringLiteral("?"));
                return out;
            };
            QCOMPARE(views(), QStringList({"V1", "V2", "V1"}));
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);

            SetModelModified(false);
            Select(d, QStringLiteral("V1"));
            d->nameField->setText(QStringLiteral(" Overview "));
            MenuAction(d, "Rename");
            QCOMPARE(views(), QStringList({"Overview", "V2", "Overview"}));
            QVERIFY(IsModelModified());

            // No keeps the view and the scenario's name of it.
            SetModelModified(false);
            Select(d, QStringLiteral("V2"));
            Answer() = QStringLiteral("No");
            MenuAction(d, "Delete");
            QVERIFY(FindViewByName(CurrentModelRoot(), "V2"));
            QCOMPARE(views(), QStringList({"Overview", "V2", "Overview"}));
            QVERIFY(!IsModelModified());
            Select(d, QStringLiteral("V2"));
            Answer() = QStringLiteral("Yes");
            MenuAction(d, "Delete");
            Answer() = QStringLiteral("No");
            QVERIFY(!FindViewByName(CurrentModelRoot(), "V2"));
            QCOMPARE(views(), QStringList({"Overview", "", "Overview"}));
            QVERIFY(IsModelModified());

            const QByteArray output = dir.filePath("scenario-views-out.sym").toUtf8();
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", output.constData()}), 1);
            QFile saved(QString::fromUtf8(output));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QStringList lines;
            for (const QByteArray& line : saved.readAll().split('\n'))
                if (line.startsWith("addscenarioview"))
                    lines << QString::fromUtf8(line);
            QCOMPARE(lines, QStringList({"addscenarioview \"S1\" \"Overview\"", "addscenarioview \"S3\" \"Overview\""}));
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", output.constData()}), 1);
            QCOMPARE(views(), QStringList({"Overview", "", "Overview"}));
            QVERIFY(Texts().filter(QStringLiteral("view")).isEmpty());
        });
    }

    // "Save Current As..." asks in an information box with Yes as the default; only Yes stores the
    // display into the view and marks the model modified. Without a selected view nothing is asked.
    void saveCurrentAsAsksFirst()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewUIDialog* d = OpenViews(w);
            QVERIFY(d);
            Root* root = CurrentModelRoot();
            const QString question = QStringLiteral("Your current view will be overwritten. Do you wish to continue ?");

            d->list->setCurrentItem(nullptr);
            d->list->clearSelection();
            MenuAction(d, "Save Current As...");
            QCOMPARE(Texts(), QStringList{QStringLiteral("No view to save to. Please select a view.")});

            View* view = CreateView(root, "Kept");
            QVERIFY(view);
            Select(d, QStringLiteral("Kept"));
            const struct {
                const char* answer;
                bool stored;
            } cases[] = {{"No", false}, {"Yes", true}};
            for (const auto& c : cases) {
                Texts().clear();
                Titles().clear();
                Icons().clear();
                Defaults().clear();
                view->scale = 3.0;
                root->scale = 0.5;
                SetDocumentModified(false);
                Answer() = QString::fromLatin1(c.answer);
                MenuAction(d, "Save Current As...");
                Answer() = QStringLiteral("No");
                QCOMPARE(Texts(), QStringList{question});
                QCOMPARE(Titles(), QStringList{QStringLiteral("Meridane")});
                QCOMPARE(Icons(), QList<QMessageBox::Icon>{QMessageBox::Information});
                QCOMPARE(Defaults(), QStringList{QStringLiteral("Yes")});
                QCOMPARE(view->scale, c.stored ? 0.5 : 3.0);
                QCOMPARE(IsDocumentModified(), c.stored);
            }
            DeleteView(root, view);
        });
    }
};

TAV_QTEST_GROUP_MAIN(ViewDialogTest)
#include "views_test.moc"
