// The network editing commands on the window offscreen (example.sym): a new Block and its expansion
// by a double click and by the keys, connecting marked to selected nodes, the deletions and their
// questions, copies of the selection, the node browser's text, and the data editors' "DE" lines.
#include "console/demessage.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/processmanager.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "gui_test_support.h"
#include "shell/gui/demessages.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/netedit.h"
#include "shell/gui/nodebrowser.h"
#include "shell/gui/opendialoglist.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/transformpair.h"
#include "shell/gui/windowcommands.h"
#include "shell/options.h"
#include "solver/startbasis.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QDialog>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using guitest::Run;

using guitest::RunGui;

// The boxes: their texts in order, answered with the button g_button names.
QStringList g_netTexts;
QString g_netButton;
void NetAnswer(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_netTexts << box->textLabel()->text();
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        g_netTexts << box->text();
    dialog->show();
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (!g_netButton.isEmpty() && b->text().remove(QLatin1Char('&')) == g_netButton) {
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
    dialog->hide();
}

Graph* Top() { return CurrentModelRoot()->topGraph; }
Node* NetNodeNamed(const char* name) { return FindNodeByName(Top(), name, nullptr); }
Node* Next(Node* n) { return reinterpret_cast<Node*>(n->base.base.next); }
Arc* Next(Arc* a) { return reinterpret_cast<Arc*>(a->base.base.next); }

int CountNodes(Graph* g)
{
    int n = 0;
    for (Node* node = g ? g->firstNode : nullptr; node; node = Next(node))
        ++n;
    return n;
}

int CountArcs(Graph* g)
{
    int n = 0;
    for (Arc* arc = g ? g->firstArc : nullptr; arc; arc = Next(arc))
        ++n;
    return n;
}

// Only the named nodes selected (nothing else, no arc).
void SelectOnly(std::initializer_list<const char*> names)
{
    for (Node* n = Top()->firstNode; n; n = Next(n))
        GdSetFlags(&n->base, 0, ObjFlagSelected | ObjFlagMarked);
    for (Arc* a = Top()->firstArc; a; a = Next(a))
        GdSetFlags(&a->base, 0, ObjFlagSelected | ObjFlagMarked);
    for (const char* name : names)
        GdSetFlags(&NetNodeNamed(name)->base, ObjFlagSelected, 0);
}

Node* FirstBlock()
{
    for (Node* n = Top()->firstNode; n; n = Next(n))
        if (n->base.base.base.classId == ClassBlock)
            return n;
    return nullptr;
}

GDisplayWidget* Shown() { return DisplayWidget(); }

// A point inside the node's drawn box (the display is painted first so hit tests see it).
QPoint OnNode(Node* n)
{
    Shown()->grab();
    return QPoint(GdWorldToPixelX(Shown()->view(), n->x) + 6, GdWorldToPixelY(Shown()->view(), n->y) + 4);
}

// The pointer resting at p on the display (sent to it directly: a moved cursor reaches whatever
// window lies there).
void Hover(const QPoint& p)
{
    for (const QPoint& at : {p, p + QPoint(1, 0)}) {
        QMouseEvent move(QEvent::MouseMove, at, Shown()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Shown(), &move);
    }
    // The block keys look where the pointer is.
    QCursor::setPos(Shown()->mapToGlobal(p + QPoint(1, 0)));
}

QString NetReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QString LogText() { return NetReadText(QDir::currentPath() + "/tav.log"); }

class RefusingDialog : public QDialog {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

class GuiNetEditTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void newBlockAndItsExpansion();
    void blockKeysAtThePointer();
    void connectMarkedToSelectedOnce();
    void deletionsAskFirst();
    void copiesOfTheSelection();
    void copiesInALaterSessionKeepTheirOwnNames();
    void aCopyDoesNotTakeItsSourcesIntegrationId();
    void transformKeepsATypedRiskAdjustedCost_data();
    void transformKeepsATypedRiskAdjustedCost();
    void transformKeepsTheCommodityBeforeItsCompanion_data();
    void transformKeepsTheCommodityBeforeItsCompanion();
    void aRefusedTransformSaysWhy();
    void blockImageReblockAllAndBasis();
    void browserNumbers_data();
    void browserNumbers();
    void nodeBrowserText();
    void nodeBrowserFollowsChangesAndDeletions();
    void deLinesRefuseAndIgnore_data();
    void deLinesRefuseAndIgnore();
    void deLineImportsAndDeletes();
    void exportAndImportTheSelection();

private:
    void reload() { QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1); }
    QTemporaryDir dir_;
    QString tempFolder_;
};

void GuiNetEditTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("QORBHOME", (dir_.path() + "/inst").toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    QDir().mkpath(dir_.path() + "/inst");
    QDir::setCurrent(dir_.path());
    const QByteArray log = (dir_.path() + "/tav.log").toUtf8();
    char a0[] = "tav_ui", a1[] = "-log";
    char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    SetDialogRunner(NetAnswer);
    tempFolder_ = QString::fromStdString(GetTempFileFolder());
    QCOMPARE(tempFolder_, QDir(dir_.path() + "/inst").absolutePath() + "/");
}

void GuiNetEditTest::init()
{
    g_netTexts.clear();
    g_netButton.clear();
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    reload();
}

void GuiNetEditTest::newBlockAndItsExpansion()
{
    RunGui([](QORBQtMainWindow* w) {
        // Nothing selected: nothing to block, and the user is told so.
        SelectOnly({});
        const int before = CountNodes(Top());
        w->slotBlock();
        QCOMPARE(g_netTexts, QStringList{QStringLiteral("Cannot block !")});
        QCOMPARE(CountNodes(Top()), before);
        QCOMPARE(FirstBlock(), static_cast<Node*>(nullptr));

        Node* ore = NetNodeNamed("Ore Mine");
        Node* coke = NetNodeNamed("Coke Plant");
        ore->x = 100, ore->y = 100;
        coke->x = 201, coke->y = 300;
        SelectOnly({"Ore Mine", "Coke Plant"});
        w->slotBlock();
        Node* block = FirstBlock();
        QVERIFY(block);
        QVERIFY2(QByteArray(block->name).startsWith("Block_"), block->name);
        QCOMPARE(block->x, 150);
        QCOMPARE(block->y, 200);
        QCOMPARE(ore->x, -50);
        QCOMPARE(ore->y, -100);
        QCOMPARE(coke->x, 51);
        QCOMPARE(coke->y, 100);
        QCOMPARE(CountNodes(Top()), before - 1);
        QCOMPARE(CountNodes(reinterpret_cast<Block*>(block)->graph), 2);
        QCOMPARE(ore->containingBlock, reinterpret_cast<Block*>(block));
        QVERIFY(IsDocumentModified());

        // The image belongs to Blocks only.
        SetBlockImage(NetNodeNamed("Depot"), QStringLiteral("/tmp/x.xpm"));
        SetBlockImage(block, QStringLiteral("/tmp/x.xpm"));
        QCOMPARE(QByteArray(reinterpret_cast<Block*>(block)->image), QByteArray("/tmp/x.xpm"));

        // A double click on the Block puts both nodes back where they were.
        QTest::mouseDClick(Shown(), Qt::LeftButton, Qt::NoModifier, OnNode(block));
        QCOMPARE(FirstBlock(), static_cast<Node*>(nullptr));
        QCOMPARE(ore->containingBlock, static_cast<Block*>(nullptr));
        QCOMPARE(ore->x, 100);
        QCOMPARE(ore->y, 100);
        QCOMPARE(coke->x, 201);
        QCOMPARE(coke->y, 300);
        QVERIFY(ore->base.flags & ObjFlagSelected);

        // The released nodes are selected: re-forming the selected ones' block brings it back.
        w->slotViewReblockSelectedMenu();
        QVERIFY(FirstBlock());
        QVERIFY(ore->containingBlock);
        // Unblock Selected expands it again; a second New Block names the next block apart.
        SelectOnly({});
        GdSetFlags(&FirstBlock()->base, ObjFlagSelected, 0);
        w->slotViewUnblockSelectedMenu();
        QCOMPARE(FirstBlock(), static_cast<Node*>(nullptr));
        QCOMPARE(NetNodeNamed("Ore Mine")->x, 100);
    });
}

void GuiNetEditTest::blockKeysAtThePointer()
{
    RunGui([](QORBQtMainWindow* w) {
        SelectOnly({"Ore Mine", "Coke Plant"});
        w->slotBlock();
        Node* block = FirstBlock();
        QVERIFY(block);
        // U over the Block expands it.
        Hover(OnNode(block));
        QTest::keyClick(Shown(), Qt::Key_U);
        QCOMPARE(FirstBlock(), static_cast<Node*>(nullptr));
        // B over one of its nodes closes the block again; U over a plain node does nothing.
        Node* ore = NetNodeNamed("Ore Mine");
        Hover(OnNode(NetNodeNamed("Depot")));
        QTest::keyClick(Shown(), Qt::Key_U);
        QVERIFY(NetNodeNamed("Depot"));
        Hover(OnNode(ore));
        QTest::keyClick(Shown(), Qt::Key_B);
        QVERIFY(FirstBlock());
        QVERIFY(ore->containingBlock);

        // Ctrl+D asks before deleting; Ctrl+Shift+D does nothing.
        SelectOnly({"Depot"});
        g_netButton = QStringLiteral("No");
        QTest::keyClick(Shown(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(g_netTexts.isEmpty());
        QTest::keyClick(Shown(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(g_netTexts, QStringList{QStringLiteral("Are you sure you want to delete all selected nodes and arcs?")});
        QVERIFY(NetNodeNamed("Depot"));
    });
}

void GuiNetEditTest::connectMarkedToSelectedOnce()
{
    RunGui([](QORBQtMainWindow* w) {
        // The ore arc goes first (asked and answered Yes), so the two nodes are unconnected.
        SelectOnly({});
        Node* ore = NetNodeNamed("Ore Mine");
        Node* furnace = NetNodeNamed("Blast Furnace");
        QVERIFY(ore->outFirst);
        GdSetFlags(&ore->outFirst->base, ObjFlagSelected, 0);
        g_netButton = QStringLiteral("Yes");
        const int arcs = CountArcs(Top());
        w->slotDeleteArc();
        QCOMPARE(g_netTexts, QStringList{QStringLiteral("Are you sure you want to delete all selected arcs?")});
        QCOMPARE(CountArcs(Top()), arcs - 1);
        QCOMPARE(ore->outFirst, static_cast<Arc*>(nullptr));

        GdSetFlags(&ore->base, ObjFlagMarked, 0);
        GdSetFlags(&furnace->base, ObjFlagSelected, 0);
        SetDocumentModified(false);
        w->slotConnect();
        QCOMPARE(CountArcs(Top()), arcs);
        QVERIFY(ore->outFirst);
        QCOMPARE(ore->outFirst->toLink->node, furnace);
        QVERIFY(ore->outFirst->base.flags & ObjFlagSelected);
        QVERIFY(IsDocumentModified());
        // Again with the same marks: the arc is there, nothing is made.
        w->slotConnect();
        QCOMPARE(CountArcs(Top()), arcs);
        QCOMPARE(ore->outFirst->outNext, static_cast<Arc*>(nullptr));
        // A marked node that is also selected is not connected to itself; no matching commodity: nothing.
        SelectOnly({"Depot"});
        GdSetFlags(&NetNodeNamed("Depot")->base, ObjFlagMarked, 0);
        QCOMPARE(ConnectMarkedToSelected(), 0);
        QCOMPARE(CountArcs(Top()), arcs);
    });
}

void GuiNetEditTest::deletionsAskFirst()
{
    RunGui([](QORBQtMainWindow* w) {
        SelectOnly({"Depot"});
        const int nodes = CountNodes(Top());
        const int arcs = CountArcs(Top());
        g_netButton = QStringLiteral("No");
        w->slotDeleteNode();
        QCOMPARE(g_netTexts, QStringList{QStringLiteral("Are you sure you want to delete all selected nodes?")});
        QCOMPARE(CountNodes(Top()), nodes);
        // Yes: the node goes with its three arcs, no arc is left without an end.
        g_netButton = QStringLiteral("Yes");
        w->slotDeleteNode();
        QCOMPARE(NetNodeNamed("Depot"), static_cast<Node*>(nullptr));
        QCOMPARE(CountNodes(Top()), nodes - 1);
        QCOMPARE(CountArcs(Top()), arcs - 2);
        for (Arc* a = Top()->firstArc; a; a = Next(a))
            QVERIFY(a->fromLink && a->toLink);
        QVERIFY(IsDocumentModified());
        // Delete All: the selected arc and node together.
        SelectOnly({"Coke Plant"});
        GdSetFlags(&NetNodeNamed("Ore Mine")->outFirst->base, ObjFlagSelected, 0);
        w->slotDeleteAll();
        QCOMPARE(g_netTexts.last(), QStringLiteral("Are you sure you want to delete all selected nodes and arcs?"));
        QCOMPARE(NetNodeNamed("Coke Plant"), static_cast<Node*>(nullptr));
        QCOMPARE(CountArcs(Top()), 0);
        QCOMPARE(CountNodes(Top()), nodes - 2);
    });
}

void GuiNetEditTest::copiesOfTheSelection()
{
    RunGui([](QORBQtMainWindow* w) {
        const int nodes = CountNodes(Top());
        const int arcs = CountArcs(Top());
        SelectOnly({"Ore Mine"});
        w->slotCopySelectedMenu();
        QCOMPARE(CountNodes(Top()), nodes + 1);
        QCOMPARE(CountArcs(Top()), arcs);
        QVERIFY(!(NetNodeNamed("Ore Mine")->base.flags & ObjFlagSelected)); // the copy is the selection now
        // With paths: the arc between the two copies and the furnace's arcs to the other nodes.
        SelectOnly({"Ore Mine", "Blast Furnace"});
        w->slotCopyMenu(1);
        QCOMPARE(CountNodes(Top()), nodes + 3);
        QCOMPARE(CountArcs(Top()), arcs + 3);
        // Not connected: only the arc between the two copies.
        SelectOnly({"Ore Mine", "Blast Furnace"});
        w->slotCopyMenu(1000);
        QCOMPARE(CountNodes(Top()), nodes + 5);
        QCOMPARE(CountArcs(Top()), arcs + 4);
        QVERIFY(LogText().contains(QStringLiteral("GdCopySubgraph: copy not connected.")));
    });
}

// The name counter starts again with each loaded model: a copy made after a reload must not take
// the name of a copy made before it, or the saved model merges the two when it is read back.
void GuiNetEditTest::copiesInALaterSessionKeepTheirOwnNames()
{
    const QString first = dir_.path() + "/first.sym";
    const QString second = dir_.path() + "/second.sym";
    RunGui([&](QORBQtMainWindow* w) {
        QAction* duplicate = nullptr;
        for (QAction* a : w->duplicateMenu->actions())
            if (a->text() == QStringLiteral("&Selected Nodes and Arcs"))
                duplicate = a;
        QVERIFY(duplicate);
        SelectOnly({"Ore Mine", "Depot"});
        duplicate->trigger();
        QCOMPARE(Run(script::kSymSave, {"symsave", first.toUtf8().constData()}), 1);
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", first.toUtf8().constData()}), 1);
        const int nodes = CountNodes(Top());
        QCOMPARE(nodes, 7);
        SelectOnly({"Ore Mine", "Depot"});
        duplicate->trigger();
        QCOMPARE(CountNodes(Top()), nodes + 2);
        QSet<QByteArray> names;
        for (Node* n = Top()->firstNode; n; n = Next(n))
            names.insert(QByteArray(n->name));
        QCOMPARE(names.size(), nodes + 2);
        QCOMPARE(Run(script::kSymSave, {"symsave", second.toUtf8().constData()}), 1);
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", second.toUtf8().constData()}), 1);
        QCOMPARE(CountNodes(Top()), nodes + 2);

        // Names cut to the length limit differ only in their last digit: ten copies take all ten,
        // and an eleventh copy is still made.
        QCOMPARE(Run(script::kSetStringLength, {"setstringlength", "12"}), 1);
        names.clear();
        for (int copies = 1; copies <= 11; ++copies) {
            SelectOnly({"Blast Furnace"});
            duplicate->trigger();
            QCOMPARE(CountNodes(Top()), nodes + 2 + copies);
            for (Node* n = Top()->firstNode; n; n = Next(n))
                if (QByteArray(n->name).startsWith("Blast Furna") && QByteArray(n->name) != "Blast Furnace")
                    names.insert(QByteArray(n->name));
            QCOMPARE(names.size(), std::min(copies, 10));
        }
        QCOMPARE(Run(script::kSetStringLength, {"setstringlength", "256"}), 1);
    });
}

// A saved model is read back by integration id before name: a copy carrying its source's id would
// be read as the source, taking its place and leaving one node where two were saved.
void GuiNetEditTest::aCopyDoesNotTakeItsSourcesIntegrationId()
{
    const QString path = dir_.path() + "/ids.sym";
    RunGui([&](QORBQtMainWindow* w) {
        QAction* duplicate = nullptr;
        for (QAction* a : w->duplicateMenu->actions())
            if (a->text() == QStringLiteral("Selected Nodes, Arcs and &Paths"))
                duplicate = a;
        QVERIFY(duplicate);
        LSSetString(&NetNodeNamed("Ore Mine")->integrationId, "OM-1");
        LSSetString(&NetNodeNamed("Blast Furnace")->integrationId, "BF-1");
        SelectOnly({"Ore Mine", "Blast Furnace"});
        duplicate->trigger();
        const int nodes = CountNodes(Top());
        const int arcs = CountArcs(Top());
        QCOMPARE(nodes, 7);
        QCOMPARE(arcs, 7);
        Node* oreCopy = nullptr;
        for (Node* n = Top()->firstNode; n; n = Next(n))
            if (n != NetNodeNamed("Ore Mine") && QByteArray(n->name).startsWith("Ore Mine"))
                oreCopy = n;
        QVERIFY(oreCopy);
        QCOMPARE(QByteArray(oreCopy->integrationId ? oreCopy->integrationId : ""), QByteArray());
        QCOMPARE(QByteArray(NetNodeNamed("Ore Mine")->integrationId), QByteArray("OM-1"));

        QCOMPARE(Run(script::kSymSave, {"symsave", path.toUtf8().constData()}), 1);
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.toUtf8().constData()}), 1);
        QCOMPARE(CountNodes(Top()), nodes);
        QCOMPARE(CountArcs(Top()), arcs);
        Node* ore = FindNodeByName(Top(), nullptr, "OM-1");
        QVERIFY(ore);
        QCOMPARE(QByteArray(ore->name), QByteArray("Ore Mine"));
        QCOMPARE(ore->x, 50);
    });
}

void GuiNetEditTest::transformKeepsATypedRiskAdjustedCost_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("fields");
    QTest::newRow("Storage to StorageDemand")
        << int(ClassStorage) << int(ClassStorageDemand) << QByteArray("<storagecost> 4 <riskCost> 9 <riskCostChanged> 1");
    QTest::newRow("Storage to StorageCover")
        << int(ClassStorage) << int(ClassStorageCover) << QByteArray("<storagecost> 4 <riskCost> 9 <riskCostChanged> 1");
    // Computed from the cost: it stays so, and is computed again for the new type.
    QTest::newRow("computed") << int(ClassStorage) << int(ClassStorageDemand) << QByteArray("<storagecost> 4");
}

// A Risk Adjusted Cost typed by hand carries a mark beside its value; a node of another type that
// took the value without the mark had it replaced by one computed from the cost at the next load.
void GuiNetEditTest::transformKeepsATypedRiskAdjustedCost()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, fields);
    const bool typed = fields.contains("riskCostChanged");
    const QString model = dir_.path() + "/risk.sym";
    const QString saved = dir_.path() + "/risk-saved.sym";
    QByteArray text = NetReadText(TAV_TESTDATA_DIR "/example.sym").toUtf8();
    text.replace("<storagemax> 500", "<storagemax> 500 " + fields);
    Write(model, text);
    // Each period's Risk Adjusted Cost and its mark.
    auto riskCosts = [] {
        QList<QPair<double, int32_t>> costs;
        for (Bucket* b = NetNodeNamed("Depot")->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next)) {
            const RiskFieldOffsets* r = RiskFieldsOfBucketClass(b->base.base.base.classId);
            double riskCost = -1;
            int32_t mark = -1;
            if (r) {
                std::memcpy(&riskCost, reinterpret_cast<char*>(b) + r->riskCost, sizeof riskCost);
                std::memcpy(&mark, reinterpret_cast<char*>(b) + r->flag, sizeof mark);
            }
            costs << qMakePair(riskCost, mark);
        }
        return costs;
    };
    RunGui([&](QORBQtMainWindow* w) {
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", model.toUtf8().constData()}), 1);
        QCOMPARE(NetNodeNamed("Depot")->base.base.base.classId, from);
        const QList<QPair<double, int32_t>> before = riskCosts();
        QCOMPARE(before.size(), 3);
        QCOMPARE(before.first(), typed ? qMakePair(9.0, 1) : qMakePair(4.0, 0));
        QAction* entry = nullptr;
        for (QAction* a : w->transformMenus.value(from)->actions())
            if (a->data().value<TransformPair>().toClass == to)
                entry = a;
        QVERIFY(entry);
        SelectOnly({"Depot"});
        entry->trigger();
        QCOMPARE(NetNodeNamed("Depot")->base.base.base.classId, to);
        QCOMPARE(riskCosts(), before);
        QCOMPARE(Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        QCOMPARE(NetNodeNamed("Depot")->base.base.base.classId, to);
        QCOMPARE(riskCosts(), before);
    });
}

void GuiNetEditTest::transformKeepsTheCommodityBeforeItsCompanion_data()
{
    QTest::addColumn<QByteArray>("commodity");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("arcs");
    // A name sorting after "-" came first already; one sorting before it ("#", "(") came after the
    // companion, which a node type of one attach point took instead, dropping the node's arcs.
    for (const char* name : {"Steel", "#2 Oil", "(A) Oil"}) {
        QTest::newRow(QByteArray(name).append(" Storage to Stock").constData())
            << QByteArray(name) << int(ClassStorage) << int(ClassStock) << QByteArray("N>D S>N");
        QTest::newRow(QByteArray(name).append(" Machine to Stock").constData())
            << QByteArray(name) << int(ClassMachine) << int(ClassStock) << QByteArray("N>D");
        QTest::newRow(QByteArray(name).append(" Promotion to Demand").constData())
            << QByteArray(name) << int(ClassPromotion) << int(ClassDemand) << QByteArray("S>N");
    }
}

// A Storage, Machine or Promotion node holds a reserved companion attach point ("-Storage Level",
// "-Reserved Time", "-Promotions") beside its commodity's; the new type keeps the commodity's.
void GuiNetEditTest::transformKeepsTheCommodityBeforeItsCompanion()
{
    QFETCH(QByteArray, commodity);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, arcs);
    const QByteArray type = LSTable()[from].name;
    const QString model = dir_.path() + "/companion.sym";
    const QByteArray c = "\"" + commodity + "\"";
    Write(model, "addperiod <name> \"W1\"\naddcommodity <name> " + c +
                     "\naddnode <type> \"Supply\" <name> \"S\"\naddnode <type> \"Demand\" <name> \"D\"\n"
                     "addnode <type> \"" + type + "\" <name> \"N\"\n"
                     "addattach <node> \"S\" <commodity> " + c + " <in> False\n"
                     "addattach <node> \"D\" <commodity> " + c + " <in> True\n"
                     "addattach <node> \"N\" <commodity> " + c + " <in> True\n"
                     "addattach <node> \"N\" <commodity> " + c + " <in> False\n"
                     "addarc <commodity> " + c + " <from> \"S\" <to> \"N\"\n"
                     "addarc <commodity> " + c + " <from> \"N\" <to> \"D\"\n");
    // The arcs of the top graph, "from>to", sorted.
    auto arcNames = [] {
        QList<QByteArray> names;
        for (Arc* a = Top()->firstArc; a; a = Next(a))
            names << QByteArray(a->fromLink->node->name) + ">" + QByteArray(a->toLink->node->name);
        std::sort(names.begin(), names.end());
        return names.join(' ');
    };
    RunGui([&](QORBQtMainWindow* w) {
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", model.toUtf8().constData()}), 1);
        QCOMPARE(NetNodeNamed("N")->base.base.base.classId, from);
        QCOMPARE(arcNames(), arcs);
        QAction* entry = nullptr;
        for (QAction* a : w->transformMenus.value(from)->actions())
            if (a->data().value<TransformPair>().toClass == to)
                entry = a;
        QVERIFY(entry);
        SelectOnly({"N"});
        entry->trigger();
        Node* n = NetNodeNamed("N");
        QCOMPARE(n->base.base.base.classId, to);
        QCOMPARE(arcNames(), arcs);
        QList<QByteArray> links;
        for (AttachLink* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
            links << QByteArray(l->attach->commodity->name);
        QVERIFY2(!links.isEmpty() && std::all_of(links.begin(), links.end(), [&](const QByteArray& x) { return x == commodity; }),
                 links.join(',').constData());
    });
}

// A Controller with more than two attach points cannot become a ControllerSingle: it stays as it
// was, and the user is told which node and why instead of seeing nothing happen. One with two is
// transformed without a word.
void GuiNetEditTest::aRefusedTransformSaysWhy()
{
    const QString model = dir_.path() + "/controllers.sym";
    Write(model, "addperiod <name> \"W1\"\naddcommodity <name> \"A\"\naddcommodity <name> \"B\"\n"
                 "addnode <type> \"Controller\" <name> \"Three\"\naddnode <type> \"Controller\" <name> \"Two\"\n"
                 "addattach <node> \"Three\" <commodity> \"A\" <in> True\n"
                 "addattach <node> \"Three\" <commodity> \"A\" <in> False\n"
                 "addattach <node> \"Three\" <commodity> \"B\" <in> True\n"
                 "addattach <node> \"Two\" <commodity> \"A\" <in> True\n");
    RunGui([&](QORBQtMainWindow* w) {
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", model.toUtf8().constData()}), 1);
        int links = 0;
        for (AttachLink* l = NetNodeNamed("Three")->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
            ++links;
        QVERIFY(links > 2);
        QAction* entry = nullptr;
        for (QAction* a : w->transformMenus.value(ClassController)->actions())
            if (a->data().value<TransformPair>().toClass == ClassControllerSingle)
                entry = a;
        QVERIFY(entry);
        SelectOnly({"Two"});
        entry->trigger();
        QCOMPARE(NetNodeNamed("Two")->base.base.base.classId, int32_t(ClassControllerSingle));
        QCOMPARE(g_netTexts, QStringList());
        SelectOnly({"Three"});
        SetDocumentModified(false);
        entry->trigger();
        QCOMPARE(NetNodeNamed("Three")->base.base.base.classId, int32_t(ClassController));
        QVERIFY(!IsDocumentModified());
        QCOMPARE(g_netTexts, QStringList{QStringLiteral("\"Controller\" node \"Three\" cannot become a ControllerSingle: it "
                                                        "has %1 attach points and a ControllerSingle takes at most 2.\n")
                                             .arg(links)});
    });
}

FileDialogRequest g_request;
FileDialogAnswer ChooseImage(QWidget*, const FileDialogRequest& request)
{
    g_request = request;
    return FileDialogAnswer{QStringLiteral("/pictures/plant.xpm"), QString()};
}

void GuiNetEditTest::blockImageReblockAllAndBasis()
{
    RunGui([](QORBQtMainWindow* w) {
        SelectOnly({"Ore Mine", "Coke Plant"});
        auto* block = reinterpret_cast<Block*>(NewBlockCB());
        QVERIFY(block);
        // The image commands act on the Block under the pointer; over another node they do nothing.
        SetFileDialogRunner(ChooseImage);
        Hover(OnNode(NetNodeNamed("Depot")));
        w->slotSelectImage();
        QVERIFY(g_request.caption.isEmpty());
        Hover(OnNode(&block->base));
        QCOMPARE(Shown()->currentNode(), &block->base);
        w->slotSelectImage();
        SetFileDialogRunner(nullptr);
        QCOMPARE(g_request.caption, QStringLiteral("New Image"));
        QCOMPARE(g_request.filters, QStringLiteral("Image files (*.xpm *.jpg *.jpeg *.bmp)"));
        QCOMPARE(QByteArray(block->image), QByteArray("/pictures/plant.xpm"));
        w->slotRemoveImage();
        QCOMPARE(block->image, static_cast<char*>(nullptr));

        // View > Unblock > Selected to Fit expands it, then Reblock All closes it again.
        SelectOnly({});
        GdSetFlags(&block->base.base, ObjFlagSelected, 0);
        QCOMPARE(w->unblockMenu->actions().at(1)->text(), QStringLiteral("Selected to &Fit"));
        w->unblockMenu->actions().at(1)->trigger();
        QCOMPARE(FirstBlock(), static_cast<Node*>(nullptr));
        QVERIFY(g_netTexts.isEmpty()); // the zoom to the released nodes says nothing
        w->slotViewReblockAll();
        QVERIFY(FirstBlock());
        QVERIFY(NetNodeNamed("Ore Mine")->containingBlock);

        // Discarding the starting basis asks first.
        ClearDiscardBasisFlag();
        g_netButton = QStringLiteral("No");
        w->slotDiscardAdvanceBasis();
        QCOMPARE(g_netTexts.size(), 1);
        QVERIFY(g_netTexts[0].startsWith(QStringLiteral("Discarding the advance basis may *dramatically*")));
        QVERIFY(!DiscardBasisFlag());
        g_netButton = QStringLiteral("Yes");
        w->slotDiscardAdvanceBasis();
        QVERIFY(DiscardBasisFlag());
        ClearDiscardBasisFlag();
    });
}

void GuiNetEditTest::browserNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("pi") << 3.14159 << "3.14159";
    QTest::newRow("whole") << 100.0 << "100.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("tiny") << 1e-9 << "0.0";
    QTest::newRow("tiny negative") << -1e-9 << "0.0";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("eight decimals") << 0.12345678 << "0.12345678";
    QTest::newRow("rounded") << 0.123456789 << "0.12345679";
    QTest::newRow("large") << 1e19 << "10000000000000000000.0";
    QTest::newRow("infinity") << 1e20 << "infinity";
    QTest::newRow("beyond") << 5e30 << "infinity";
    QTest::newRow("minus infinity") << -1e20 << "-infinity";
}

void GuiNetEditTest::browserNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatBrowserNumber(value), text);
}

void GuiNetEditTest::nodeBrowserText()
{
    const QString model = dir_.path() + "/blend.sym";
    Write(model, "addperiod <name> \"Week 1\"\n"
                 "addcommodity <name> A\naddcommodity <name> B\naddcommodity <name> Mix\n"
                 "addnode <type> \"Supply\" <name> \"S\" <x> 50 <y> 60\n"
                 "addnode <type> \"Blender\" <name> \"Blend\" <x> 300 <y> 60\n"
                 "addattach <node> \"Blend\" <commodity> \"A\" <in> True <minParts> 20 <maxParts> 30\n"
                 "addattach <node> \"Blend\" <commodity> \"B\" <in> True <minParts> 20 <maxParts> 20\n"
                 "addattach <node> \"Blend\" <commodity> \"Mix\" <in> False\n");
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", model.toUtf8().constData()}), 1);
    RunGui([&model](QORBQtMainWindow* w) {
        QCOMPARE(ExistingNodeBrowser(), static_cast<NodeBrowser*>(nullptr));
        w->slotEnterNode(NetNodeNamed("S")); // no browser yet: nothing
        w->slotNodeBrowser();
        NodeBrowser* browser = ExistingNodeBrowser();
        QVERIFY(browser && browser->isVisible());
        QCOMPARE(browser->windowTitle(), QStringLiteral("Node Browser"));
        QCOMPARE(browser->nodeBrowserLabel->text(), QStringLiteral("Contents of node under pointer"));

        // The pointer onto the Blender: the display's signal reaches the browser.
        Node* blend = NetNodeNamed("Blend");
        Hover(OnNode(blend));
        const QString text = browser->nodeBrowserText->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("Name:   Blend\nNode Type:   Blender\nPosition:   (300,60)\n\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nA.In:   20.0-30.0%\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nB.In:   20.0%\n")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Mix.Out:")), qPrintable(text));

        // A Supply: its fields, the type and position block, its bucket's fields, nothing after.
        w->slotEnterNode(NetNodeNamed("S"));
        const QString supply = browser->nodeBrowserText->toPlainText();
        QVERIFY2(supply.contains(QStringLiteral("Node Type:   Supply\nPosition:   (50,60)\n\n")), qPrintable(supply));
        QVERIFY2(!supply.contains(QLatin1Char('%')), qPrintable(supply));

        // Closed, it keeps its text while the pointer moves on; shown again it follows again.
        browser->close();
        w->slotEnterNode(blend);
        QCOMPARE(browser->nodeBrowserText->toPlainText(), supply);
        w->slotNodeBrowser();
        QCOMPARE(ExistingNodeBrowser(), browser);
        w->slotEnterNode(blend);
        QCOMPARE(browser->nodeBrowserText->toPlainText(), text);

        // Shown, it is a registered editor dialog: a new model closes the register's dialogs,
        // together with one that refuses to close, which leaves the register anyway; the browser
        // of the old model is deleted.
        QVERIFY(OpenDialogList::instance()->contains(browser));
        RefusingDialog stubborn;
        stubborn.show();
        OpenDialogList::instance()->add(&stubborn);
        OpenDialogList::instance()->add(&stubborn);
        QCOMPARE(OpenDialogList::instance()->count(), 2);
        QPointer<NodeBrowser> old = browser;
        w->newAction->trigger();
        QVERIFY(old.isNull());
        QCOMPARE(ExistingNodeBrowser(), static_cast<NodeBrowser*>(nullptr));
        QVERIFY(stubborn.isVisible());
        QCOMPARE(OpenDialogList::instance()->count(), 0);

        // A model load deletes a shown browser too (and takes it off the register); the next one
        // is new and shows the loaded model's nodes.
        w->slotNodeBrowser();
        old = ExistingNodeBrowser();
        QVERIFY(old && old->isVisible());
        QCOMPARE(OpenDialogList::instance()->count(), 1);
        SetFileKind(kFileKindModel);
        SetModelFileName(model);
        std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(model.toUtf8().constData());
        QVERIFY(manager->isOpen());
        QVERIFY(LoadAll(manager.get()));
        QVERIFY(old.isNull());
        QCOMPARE(ExistingNodeBrowser(), static_cast<NodeBrowser*>(nullptr));
        QCOMPARE(OpenDialogList::instance()->count(), 0);
        w->slotNodeBrowser();
        NodeBrowser* fresh = ExistingNodeBrowser();
        QVERIFY(fresh && fresh->isVisible());
        w->slotEnterNode(NetNodeNamed("Blend"));
        QVERIFY(fresh->nodeBrowserText->toPlainText().startsWith(QStringLiteral("Name:   Blend\n")));
        // Deleting when there is none does nothing.
        DeleteNodeBrowser();
        DeleteNodeBrowser();
        QCOMPARE(ExistingNodeBrowser(), static_cast<NodeBrowser*>(nullptr));
    });
    // The window took its browser with it.
    QCOMPARE(ExistingNodeBrowser(), static_cast<NodeBrowser*>(nullptr));
}

void GuiNetEditTest::nodeBrowserFollowsChangesAndDeletions()
{
    RunGui([this](QORBQtMainWindow* w) {
        w->slotNodeBrowser();
        NodeBrowser* browser = ExistingNodeBrowser();
        QVERIFY(browser && browser->isVisible());
        auto shows = [browser](const char* name) {
            return browser->nodeBrowserText->toPlainText().startsWith(QStringLiteral("Name:   %1\n").arg(name));
        };
        Hover(OnNode(NetNodeNamed("Blast Furnace")));
        QVERIFY(shows("Blast Furnace"));
        // An outside data editor renames it and moves it: the text follows, the pointer unmoved.
        const QString file = tempFolder_ + "browser.imp";
        Write(file, "renamenode \"Blast Furnace\" \"Furnace\"\n"
                    "addnode <type> \"Process\" <name> \"Furnace\" <x> 251 <y> 121\n");
        QVERIFY(DEUpdateCMH(nullptr, QStringLiteral("DEIbrowser.imp")));
        QVERIFY(shows("Furnace"));
        QVERIFY2(browser->nodeBrowserText->toPlainText().contains(QStringLiteral("Position:   (251,121)\n")),
                 qPrintable(browser->nodeBrowserText->toPlainText()));
        // Another node deleted: the text stays.
        g_netButton = QStringLiteral("Yes");
        SelectOnly({"Depot"});
        w->slotDeleteNode();
        QCOMPARE(NetNodeNamed("Depot"), static_cast<Node*>(nullptr));
        QVERIFY(shows("Furnace"));
        // The node it shows deleted, with the pointer still on its place: the text goes with it.
        SelectOnly({"Furnace"});
        w->slotDeleteNode();
        QCOMPARE(NetNodeNamed("Furnace"), static_cast<Node*>(nullptr));
        QCOMPARE(browser->nodeBrowserText->toPlainText(), QString());
        // Deleted while the browser is closed, the text goes all the same; shown again, it follows
        // the pointer.
        Hover(OnNode(NetNodeNamed("Ore Mine")));
        QVERIFY(shows("Ore Mine"));
        browser->close();
        SelectOnly({"Ore Mine"});
        w->slotDeleteNode();
        QCOMPARE(browser->nodeBrowserText->toPlainText(), QString());
        w->slotNodeBrowser();
        Hover(OnNode(NetNodeNamed("Coke Plant")));
        QVERIFY(shows("Coke Plant"));
    });
}

void GuiNetEditTest::deLinesRefuseAndIgnore_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("logged");
    QTest::newRow("unknown command") << "DEX" << "DEUpdateCMH: unknown message.";
    QTest::newRow("no command") << "DE" << "DEUpdateCMH: unknown message.";
    QTest::newRow("lower case") << "deIkept.imp" << "";
    QTest::newRow("other line") << "progress 50%" << "";
    QTest::newRow("climbs out") << "DEI../../x" << "DEUpdateCMH: refused file name \"../../x\"";
    QTest::newRow("parent") << "DEI../kept.imp" << "DEUpdateCMH: refused file name \"../kept.imp\"";
    QTest::newRow("absolute") << "DEI/etc/passwd" << "DEUpdateCMH: refused file name \"/etc/passwd\"";
    QTest::newRow("empty name") << "DEI" << "DEUpdateCMH: refused file name \"\"";
    QTest::newRow("the folder") << "DEI." << "DEUpdateCMH: refused file name \".\"";
    QTest::newRow("a folder in it") << "DEIsub" << "DEUpdateCMH: failed to open importing file";
    QTest::newRow("missing file") << "DEInone.imp" << "DEUpdateCMH: failed to open importing file";
    QTest::newRow("a link out of it") << "DEIlink.imp" << "DEUpdateCMH: failed to open importing file";
}

// Lines that are not imports, and names outside the folder: nothing read, nothing deleted.
void GuiNetEditTest::deLinesRefuseAndIgnore()
{
    QFETCH(QString, line);
    QFETCH(QString, logged);
    // A file the refused names could reach, one beside the folder and one in it; a folder in it.
    Write(tempFolder_ + "kept.imp", "addnode <type> Supply <name> Kept\n");
    Write(dir_.path() + "/kept.imp", "addnode <type> Supply <name> Kept\n");
    QDir().mkpath(tempFolder_ + "sub");
    QFile::link(dir_.path() + "/kept.imp", tempFolder_ + "link.imp");
    const int nodes = CountNodes(Top());
    const QString logBefore = LogText();
    SetDocumentModified(false);
    QVERIFY(!DEUpdateCMH(nullptr, line));
    const QString added = LogText().mid(logBefore.size());
    if (logged.isEmpty())
        QVERIFY2(!added.contains(QStringLiteral("DEUpdateCMH")), qPrintable(added));
    else
        QVERIFY2(added.contains(logged), qPrintable(added));
    QCOMPARE(CountNodes(Top()), nodes);
    QVERIFY(!IsDocumentModified());
    QVERIFY(QFile::exists(tempFolder_ + "kept.imp"));
    QVERIFY(QFile::exists(dir_.path() + "/kept.imp"));
    QVERIFY(QFileInfo(tempFolder_ + "sub").isDir());
    QVERIFY(QFileInfo(tempFolder_ + "link.imp").isSymLink());
}

void GuiNetEditTest::deLineImportsAndDeletes()
{
    RunGui([this](QORBQtMainWindow*) {
        // A child process printing the line: the handler registered at start imports the file.
        const QString file = tempFolder_ + "imp1.imp";
        Write(file, "addnode <type> \"Supply\" <name> \"From Editor\" <x> 10 <y> 20\n");
        SetDocumentModified(false);
        QVERIFY(ProcessManager::instance()->startProcess({QStringLiteral("/bin/echo"), QStringLiteral("DEIimp1.imp")}));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), 20000);
        QVERIFY(NetNodeNamed("From Editor"));
        QVERIFY(NetNodeNamed("Ore Mine")); // imported into the model, nothing cleared
        QVERIFY(IsDocumentModified());
        QVERIFY(LogText().contains(QStringLiteral("DEUpdateCMH: importing file \"%1\"").arg(file)));

        // The file goes into the model on screen: a field the user shows stays shown.
        FieldDesc* id = nullptr;
        const FieldTable* supply = StandardFieldTables()[ClassSupply].table;
        for (uint32_t i = 0; i < supply->count; ++i)
            if (supply->rows[i].label != nullptr && QByteArray(supply->rows[i].label) == "Integration ID")
                id = &supply->rows[i];
        QVERIFY(id);
        id->hidden = 0;
        Write(file, "addnode <type> \"Supply\" <name> \"From Editor\" <max> 3\n");
        QVERIFY(DEUpdateCMH(nullptr, QStringLiteral("DEIimp1.imp")));
        QCOMPARE(int(id->hidden), 0);
        id->hidden = 1;

        // In Report mode the handler switches to Flow mode first.
        Write(file, "addnode <type> \"Supply\" <name> \"Second\"\n");
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        const QString before = LogText();
        QVERIFY(DEUpdateCMH(nullptr, QStringLiteral("DEIimp1.imp")));
        QCOMPARE(GraphModeManager::instance()->mode, static_cast<int>(kGraphModeFlow));
        const QString added = LogText().mid(before.size());
        const int switched = added.indexOf(QStringLiteral("DEUpdateCMH: in MGT mode - switch to model mode."));
        QVERIFY2(switched >= 0 && switched < added.indexOf(QStringLiteral("DEUpdateCMH: importing file")), qPrintable(added));
        QVERIFY(NetNodeNamed("Second"));
        QVERIFY(!QFile::exists(file));

        // A file whose reading stopped at a line is imported up to it and kept.
        Write(file, "addnode <type> \"Supply\" <name> \"Third\"\naddnode <type> \"Supply\" <name> \"" +
                        QByteArray(300, 'n') + "\"\n");
        QVERIFY(DEUpdateCMH(nullptr, QStringLiteral("DEIimp1.imp")));
        QVERIFY(NetNodeNamed("Third"));
        QVERIFY(QFile::exists(file));
        QFile::remove(file);
    });
}

// File > Export and File > Import through answered dialogs.
QList<FileDialogAnswer> g_answers;
QList<FileDialogRequest> g_netRequests;
FileDialogAnswer NextAnswer(QWidget*, const FileDialogRequest& request)
{
    g_netRequests << request;
    return g_answers.isEmpty() ? FileDialogAnswer{} : g_answers.takeFirst();
}

void GuiNetEditTest::exportAndImportTheSelection()
{
    const QString base = dir_.path() + "/sel";
    RunGui([base](QORBQtMainWindow* w) {
        SetFileDialogRunner(NextAnswer);
        // The "*.imp" filter adds the extension; only the selected nodes are written.
        SelectOnly({"Ore Mine", "Coke Plant"});
        g_netRequests.clear();
        g_answers = {FileDialogAnswer{base, QStringLiteral("*.imp")}};
        w->slotExport();
        QCOMPARE(g_netRequests.size(), 1);
        QVERIFY(g_netRequests[0].save);
        QCOMPARE(g_netRequests[0].caption, QStringLiteral("Export"));
        QCOMPARE(g_netRequests[0].filters, QStringLiteral("*.imp;;*.imp.gz"));
        const QString written = NetReadText(base + ".imp");
        QVERIFY(written.contains(QStringLiteral("\"Ore Mine\"")));
        QVERIFY(written.contains(QStringLiteral("\"Coke Plant\"")));
        QVERIFY(!written.contains(QStringLiteral("\"Depot\"")));
        QCOMPARE(GetFileKind(), int(kFileKindModel));

        // An existing file: No opens the dialog again (cancelled here) and the file stays.
        SelectOnly({"Depot"});
        g_netTexts.clear();
        g_netButton = QStringLiteral("No");
        g_netRequests.clear();
        g_answers = {FileDialogAnswer{base + ".imp", QStringLiteral("*.imp")}};
        w->slotExport();
        QCOMPARE(g_netRequests.size(), 2);
        QCOMPARE(g_netTexts.size(), 1);
        QCOMPARE(NetReadText(base + ".imp"), written);

        // Import: the name loses its comma and apostrophe; the model is marked modified.
        DeleteNode(Top(), NetNodeNamed("Ore Mine"));
        QVERIFY(!NetNodeNamed("Ore Mine"));
        SetDocumentModified(false);
        g_netRequests.clear();
        g_answers = {FileDialogAnswer{QFileInfo(base).absolutePath() + "/s,e'l.imp", QString()}};
        w->slotImport();
        SetFileDialogRunner(nullptr);
        g_netButton.clear();
        QCOMPARE(g_netRequests.size(), 1);
        QVERIFY(!g_netRequests[0].save);
        QCOMPARE(g_netRequests[0].caption, QStringLiteral("Import"));
        QCOMPARE(g_netRequests[0].filters, QStringLiteral("TAV Import File (*.imp *.imp.gz)"));
        QVERIFY(NetNodeNamed("Ore Mine"));
        QVERIFY(IsDocumentModified());

        // A file the import cannot open is told, with the reason, and nothing is read: a name whose
        // comma the cleaning drops names no file, and a folder is no file.
        const QString folder = QFileInfo(base).absolutePath();
        QVERIFY(QDir().mkpath(folder + "/folder.imp"));
        struct Failure {
            QString chosen;
            QString told;
        };
        const Failure failures[] = {
            {folder + "/mi,ssing.imp",
             QStringLiteral("Could not open file \"%1\".  No such file or directory.").arg(folder + "/missing.imp")},
            {folder + "/folder.imp",
             QStringLiteral("Could not open file \"%1\".  Is a directory.").arg(folder + "/folder.imp")},
        };
        for (const Failure& f : failures) {
            const int nodes = CountNodes(Top());
            SetFileDialogRunner(NextAnswer);
            g_netTexts.clear();
            g_netButton = QStringLiteral("OK");
            g_answers = {FileDialogAnswer{f.chosen, QString()}};
            w->slotImport();
            SetFileDialogRunner(nullptr);
            g_netButton.clear();
            QVERIFY2(g_netTexts == QStringList{f.told}, qPrintable(g_netTexts.join(QLatin1Char('|'))));
            QCOMPARE(CountNodes(Top()), nodes);
            QCOMPARE(GetFileKind(), int(kFileKindModel));
        }
    });
}

TAV_QTEST_GROUP_OWN_MAIN(GuiNetEditTest)
{
    QApplication app(argc, argv);
    GuiNetEditTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "gui_netedit_test.moc"

