// The report pattern drawn in the network, offscreen: the refusals (no open report, nothing selected,
// a Block selected) and a connected Supply and Demand becoming the open report's pattern without ids.
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdcore.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "match/querymanager.h"
#include "gui_test_support.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/reportselection.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/options.h"
#include "symfile/filekind.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <functional>

namespace {

using guitest::Run;

using guitest::RunGui;

// The boxes' texts in order (each closed unanswered).
QStringList g_selTexts;
void SelAnswer(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_selTexts << box->textLabel()->text();
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        g_selTexts << box->text();
}

Node* SelNodeNamed(const char* name)
{
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
}

void SelSelect(std::initializer_list<const char*> names)
{
    for (Node* n = CurrentModelRoot()->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        GdSetFlags(&n->base, 0, ObjFlagSelected);
    for (const char* name : names)
        GdSetFlags(&SelNodeNamed(name)->base, ObjFlagSelected, 0);
}

Arc* NextArcOf(Arc* arc)
{
    return reinterpret_cast<Arc*>(arc->base.base.next);
}

int SelCountSelected(void* count, void* object)
{
    if (static_cast<Element*>(object)->flags & ObjFlagSelected)
        ++*static_cast<int*>(count);
    return 0;
}

} // namespace

class GuiReportSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void patternFromSelection();

private:
    QTemporaryDir dir_;
};

void GuiReportSelectionTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("QORBHOME", (dir_.path() + "/inst").toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    QDir::setCurrent(dir_.path());
    const QByteArray log = (dir_.path() + "/tav.log").toUtf8();
    char a0[] = "tav_ui", a1[] = "-log";
    char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    SetDialogRunner(SelAnswer);
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
}

void GuiReportSelectionTest::patternFromSelection()
{
    // A Supply and a Demand connected (integration and commodity ids set below); a node in a Block.
    const QString model = dir_.path() + "/pattern-source.sym";
    {
        QFile f(model);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("addperiod <name> \"P1\"\n"
                "addcommodity <name> \"Steel\"\n"
                "addnode <type> \"Supply\" <name> \"S\" <x> 10 <y> 10\n"
                "addnode <type> \"Demand\" <name> \"D\" <x> 200 <y> 10\n"
                "addnode <type> \"Supply\" <name> \"Inner\" <x> 10 <y> 100 <amount> 5\n"
                "addattach <node> \"S\" <commodity> \"Steel\" <in> False\n"
                "addattach <node> \"D\" <commodity> \"Steel\" <in> True\n"
                "addattach <node> \"Inner\" <commodity> \"Steel\" <in> False\n"
                "addarc <commodity> \"Steel\" <from> \"S\" <to> \"D\"\n"
                "addarc <commodity> \"Steel\" <from> \"Inner\" <to> \"D\"\n"
                "addnodetoset \"Blk\" \"Inner\"\n"
                "blockset \"Blk\"\n"
                "addnode <type> \"Block\" <name> \"Blk\" <x> 10 <y> 200\n");
    }
    const QByteArray modelPath = model.toUtf8();
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", modelPath.constData()}), 1);
    const QString report = dir_.path() + "/pattern.smt";
    RunGui([&](QORBQtMainWindow* w) {
        Root* main = CurrentModelRoot();
        LSSetString(&SelNodeNamed("S")->integrationId, "S-1");
        LSSetString(&SelNodeNamed("D")->integrationId, "D-1");
        LSSetString(&CurrentModelRoot()->topGraph->firstArc->commodity->commodityId, "C-9");
        SelSelect({"S", "D"});
        QVERIFY(!CreateReportFromSelection(report));
        QCOMPARE(g_selTexts, QStringList{QStringLiteral("Please select a Report to overwrite.")});

        ModelQueryManager* queries = ModelQueryManager::instance();
        ModelQuery* query = queries->addQueryToGroup(QStringLiteral("Reports"), report, "Pattern", true, false);
        QVERIFY(query);
        queries->openQuery(query);
        QVERIFY(queries->hasCurrentQuery());
        g_selTexts.clear();
        SelSelect({});
        QVERIFY(!CreateReportFromSelection(report));
        SelSelect({"S", "Blk"});
        QVERIFY(!CreateReportFromSelection(report));
        QCOMPARE(g_selTexts, (QStringList{QStringLiteral("Please select some Nodes first."),
                                       QStringLiteral("Reports cannot be created using Block nodes.  Please "
                                                      "select Nodes which are not Blocks.")}));
        QCOMPARE(CurrentModelRoot(), main);

        // The temporary file goes to QORBHOME: while that folder is missing nothing can be written.
        g_selTexts.clear();
        SelSelect({"S", "D"});
        QVERIFY(!CreateReportFromSelection(report));
        QCOMPARE(g_selTexts, QStringList{QStringLiteral(
                              "Could NOT save to \"\".  Check if the temporary directory exists.")});
        QCOMPARE(CurrentModelRoot(), main);
        QVERIFY(QDir(dir_.path()).mkpath("inst"));

        // The connected pair becomes the pattern, in Report mode, without any id. A selection that
        // reached into the closed block (its flow differs from the baseline) and was then narrowed
        // to the pair leaves the node inside flagged: that node, hidden in its block, and its arc
        // to D are not part of what the user selected.
        g_selTexts.clear();
        w->slotSelectChangedFromBaseline();
        QVERIFY(FindNodeByName(main->topGraph, "Inner", nullptr)->base.flags & ObjFlagSelected);
        SelSelect({"S", "D"});
        QVERIFY(CreateReportFromSelection(report));
        // The new pattern is in no file yet: the report is marked, so that closing it or the
        // program offers to save it.
        QVERIFY(queries->currentQueryModifiedFlag() && *queries->currentQueryModifiedFlag());
        QCOMPARE(QDir(dir_.path() + "/inst").entryList(QDir::Files), QStringList{});
        // No box: a pattern without currencies gets the default one.
        QCOMPARE(g_selTexts, QStringList());
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeReport));
        Root* pattern = CurrentModelRoot();
        QVERIFY(pattern != main);
        QStringList names;
        for (Node* n = pattern->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
            names << QString::fromUtf8(n->name);
            QVERIFY(!n->integrationId || !*n->integrationId);
        }
        names.sort();
        QCOMPARE(names, (QStringList{"D", "S"}));
        Arc* arc = pattern->topGraph->firstArc;
        QVERIFY(arc && !NextArcOf(arc));
        QCOMPARE(QByteArray(arc->fromLink->node->name), QByteArray("S"));
        QCOMPARE(QByteArray(arc->toLink->node->name), QByteArray("D"));
        QVERIFY(arc->name && *arc->name);
        QVERIFY(!arc->commodity->commodityId || !*arc->commodity->commodityId);
        QCOMPARE(query->root, pattern);
        // Nothing of the pattern comes selected: nodes, arcs and their buckets.
        int selected = 0;
        ForEachNodeAndArc(pattern->topGraph, SelCountSelected, &selected);
        ForEachBucketWithFlags(pattern->topGraph, ObjFlagSelected, SelCountSelected, &selected);
        QCOMPARE(selected, 0);
        // The model itself keeps its ids.
        QCOMPARE(QByteArray(FindNodeByName(main->topGraph, "S", nullptr)->integrationId), QByteArray("S-1"));

        queries->setCurrentQueryModified(false);
        queries->closeCurrentQuery();
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        queries->activateModelRoot();
        SelSelect({});
    });
}

TAV_QTEST_GROUP_MAIN(GuiReportSelectionTest)
#include "gui_reportselection_test.moc"
