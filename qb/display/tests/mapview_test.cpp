// The map view offscreen in a page stack beside a network display: blocks B1 (10E, 50N) and B2
// (unset) with an arc B1 -> B2; symbols, lines and their tooltips, colours from expressions, arrows
// both ways, zoom box, zoom to nodes, zoom and scroll through a save, dragging, clearing the
// selection and a rename followed by a new arc.
#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/exprerror.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "display/map/mappolygons.h"
#include "display/map/mapwidget.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "engine/startup.h"
#include "solver/matgen.h"

#include <QtCore/QFile>
#include <cstring>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtTest/QtTest>

namespace {

int Run(int id, std::initializer_list<const char*> words) {
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

const char* const kModel =
    "addperiod <name> \"P1\"\n"
    "addcommodity <name> \"Steel\"\n"
    "addnode <type> \"Supply\" <name> \"S1\" <x> 100 <y> 100\n"
    "addnode <type> \"Demand\" <name> \"D1\" <x> 300 <y> 100\n"
    "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
    "addattach <node> \"D1\" <commodity> \"Steel\" <in> True\n"
    "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\"\n";
// A second pair inside the blocks, flowing from B2 back to B1.
const char* const kBackArc =
    "addnode <type> \"Supply\" <name> \"S2\" <x> 300 <y> 200\n"
    "addnode <type> \"Demand\" <name> \"D2\" <x> 100 <y> 200\n"
    "addattach <node> \"S2\" <commodity> \"Steel\" <in> False\n"
    "addattach <node> \"D2\" <commodity> \"Steel\" <in> True\n"
    "addarc <commodity> \"Steel\" <from> \"S2\" <to> \"D2\"\n"
    "addnodetoset \"B1\" \"D2\"\n"
    "addnodetoset \"B2\" \"S2\"\n";
const char* const kBlocks =
    "addnodetoset \"B1\" \"S1\"\n"
    "blockset \"B1\"\n"
    "addnode <type> \"Block\" <name> \"B1\" <x> 100 <y> 100 <mapx> 10 <mapy> 50\n"
    "addnodetoset \"B2\" \"D1\"\n"
    "blockset \"B2\"\n"
    "addnode <type> \"Block\" <name> \"B2\" <x> 300 <y> 100 <mapx> 1e20 <mapy> 1e20\n";

// B1 holds a block "Inner" around S1.
const char* const kNested =
    "addnodetoset \"Inner\" \"S1\"\n"
    "blockset \"Inner\"\n"
    "addnode <type> \"Block\" <name> \"Inner\" <x> 100 <y> 100 <mapx> 20 <mapy> 40\n"
    "addnodetoset \"B1\" \"Inner\"\n"
    "blockset \"B1\"\n"
    "addnode <type> \"Block\" <name> \"B1\" <x> 100 <y> 100 <mapx> 10 <mapy> 50\n"
    "addnodetoset \"B2\" \"D1\"\n"
    "blockset \"B2\"\n"
    "addnode <type> \"Block\" <name> \"B2\" <x> 300 <y> 100\n";

int g_blockChanges = 0;
void CountBlockChange(void*, void*, const ChangeEvent*) { ++g_blockChanges; }

// Whether the model's top graph shows a node of that name (a block closed over it hides it).
bool TopNodeShown(const char* name) {
    for (Node* n = CurrentModelRoot()->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        if (std::strcmp(n->name, name) == 0) return true;
    return false;
}

}  // namespace

class MapViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void symbolsLinesAndUnsetPosition();
    void arcsBothWaysGetTwoWayLinesWithArrows();
    void colourExpressions();
    void sizesWidthsLabelsAndVisibility();
    void zoomBoxSetsTheZoomFromTheBox();
    void zoomToNodesWithoutSelectionShowsTheNorthWest();
    void firstShowFillsThePageAndLabelsStayInside();
    void zoomAndScrollSurviveSaveAndReload();
    void oddZoomAndScrollOfAModelAreShownInRange_data();
    void oddZoomAndScrollOfAModelAreShownInRange();
    void oddZoomOfASavedViewIsShownInRange();
    void draggingWritesCoordinatesAndAnnouncesAtRelease();
    void clickOnEmptyMapClearsBothSelections();
    void arcLineSelectionFollowsFilterAndFlow_data();
    void arcLineSelectionFollowsFilterAndFlow();
    void bandSelectsTheBlocksInside();
    void shiftDragMovesTheSelectedBlocks();
    void hoverAndZoomTools();
    void doubleClickOpensAndClosesBlocks();
    void renamedBlockKeepsItsArcsFindingIt();
    void teardownLeavesNoViewBehind();
    void generationLeavesNoSymbolOfAFreedObject();
    void ownDrawingFileOrTheBuiltInOne();
    void aMapFileThatCannotBeReadIsTriedOnce();
    void blocksFollowTheProjectionOfTheMapFileShown();
    void rightClickMenuIsForTheBlockUnderThePointer();
    void arcStatusNamesTheArcItCounts();
    void dragWithoutAProjectionKeepsTheCoordinates();
    void tallBarsKeepTheirHeightThroughABlockChange();
    void ctrlClickAddsABlockToTheSelection();
    void doubleClickFromQtOpensAndClosesBlocks();

private:
    void load(bool bothWays);
    // The nested blocks' model loaded and drawn on the map.
    void loadNested() {
        const QByteArray path = (dir_.path() + "/nested.sym").toUtf8();
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.constData()}), 1);
        display_->setGraph(CurrentModelRoot()->topGraph);
        map_->needRebuild = true;
        map_->refresh();
    }
    Node* node(const char* name) const { return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr); }
    MapSymbol* symbol(const char* name) const { return map_->symbolOfBlock(reinterpret_cast<Block*>(node(name))); }
    QPoint pixelOf(MapSymbol* s) const {
        const QPointF p = drawing::DrawingMatrix(drawing::FindObject(map_->topViewport(), "MapArea/Array"))
                              .map(QPointF(s->position->g[0], s->position->g[1]));
        return p.toPoint();
    }
    QWidget* surface() const { return map_->glgWidget()->viewport(); }
    QString logText() const {
        QFile f(dir_.path() + "/tav.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QStackedWidget* stack_ = nullptr;
    GDisplayWidget* display_ = nullptr;
    MapWidget* map_ = nullptr;
};

void MapViewTest::initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    qunsetenv("USE_MY_GLG_FILE");
    QDir::setCurrent(dir_.path());
    InitLog((dir_.path() + "/tav.log").toUtf8().constData());
    QCOMPARE(InitModelEngine(), 1);
    for (auto [name, back] : {std::pair{"one.sym", false}, std::pair{"both.sym", true}}) {
        QFile f(dir_.path() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kModel);
        if (back) f.write(kBackArc);
        f.write(kBlocks);
    }
    QFile nested(dir_.path() + "/nested.sym");
    QVERIFY(nested.open(QIODevice::WriteOnly));
    nested.write(kModel);
    nested.write(kNested);
    LoadIcons();
    InstallDrawIconMethods();
    RegisterDisplayEngineHooks();
    RegisterMapViewHooks();
    SetGdFlowLevelSource([](Arc* arc, double* flow) {
        *flow = reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow;
        return true;
    });
}

void MapViewTest::load(bool bothWays) {
    const QByteArray path = (dir_.path() + (bothWays ? "/both.sym" : "/one.sym")).toUtf8();
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.constData()}), 1);
    display_->setGraph(CurrentModelRoot()->topGraph);
    GdApplyDisplayFilters(&display_->view());
    map_->needRebuild = map_->needViewRestore = map_->needZoom = true;
    map_->refresh();
    map_->refresh();
}

void MapViewTest::init() {
    GraphModeManager::instance()->setGraphMode(kGraphModeMap);
    stack_ = new QStackedWidget;
    display_ = new GDisplayWidget(stack_, "display");
    stack_->addWidget(display_);
    SetDisplayWidget(display_);
    SetMapViewHost(stack_);
    map_ = MapWidget::instance();
    QVERIFY(map_);
    QCOMPARE(map_->parentWidget(), stack_);
    stack_->setCurrentWidget(map_);
    stack_->resize(840, 440);
    stack_->show();
    QVERIFY(QTest::qWaitForWindowExposed(stack_));
    // The drawing area itself 800 x 400 pixels.
    const QSize extra = stack_->size() - map_->glgWidget()->size();
    stack_->resize(QSize(800, 400) + extra);
    QCoreApplication::processEvents();
    QCOMPARE(map_->glgWidget()->size(), QSize(800, 400));
    load(false);
}

void MapViewTest::cleanup() {
    SetDisplayWidget(nullptr);
    SetMapViewHost(nullptr);
    delete stack_;
    stack_ = nullptr;
    map_ = nullptr;
    QCOMPARE(MapWidget::existing(), nullptr);
}

void MapViewTest::symbolsLinesAndUnsetPosition() {
    QCOMPARE(map_->blockSymbols().size(), size_t(2));
    QCOMPARE(map_->arcSymbols().size(), size_t(1));
    MapSymbol* b1 = symbol("B1");
    MapSymbol* b2 = symbol("B2");
    QVERIFY(b1 && b2);
    QVERIFY(std::abs(b1->position->g[0] - 422.2222) < 1e-3);
    QVERIFY(std::abs(b1->position->g[1] + 88.8889) < 1e-3);
    QCOMPARE(b2->position->g[0], 400.0);
    QCOMPARE(b2->position->g[1], -200.0);
    auto* block2 = reinterpret_cast<Block*>(node("B2"));
    QCOMPARE(block2->longitude, 0.0);
    QCOMPARE(block2->latitude, 0.0);
    // The line's ends are the symbols' points; its tooltip names the unnamed arc "<NONE>".
    MapSymbol* line = map_->arcSymbols().front();
    drawing::Object* cp = drawing::FindObject(line->object, "ArcFrame/CPArray");
    QVERIFY(cp && cp->points.size() == 2);
    QCOMPARE(cp->points[0].get(), b1->position.get());
    QCOMPARE(cp->points[1].get(), b2->position.get());
    QString tip;
    QVERIFY(drawing::GetS(line->object, "TooltipString", &tip));
    char want[256];
    std::snprintf(want, sizeof want, "Arc  %18s from: %18s  to: %18s\n", "<NONE>", "B1", "B2");
    QCOMPARE(tip, QString::fromUtf8(want));
    // The symbols are drawn: the B1 symbol is under its pixel.
    bool found = false;
    for (drawing::Object* o : map_->glgWidget()->objectsInRect(QRect(pixelOf(b1), QSize(1, 1))))
        for (drawing::Object* a = o; a; a = a->parent) found = found || a == b1->object;
    QVERIFY(found);
    // The outline layer is shown under the symbols.
    QVERIFY(map_->currentLayer() && map_->currentLayer()->shown());
}

void MapViewTest::arcsBothWaysGetTwoWayLinesWithArrows() {
    load(true);
    CurrentModelRoot()->displayOptions |= 0x80000;  // "<ArcArrows>"
    map_->needSizes = true;
    map_->refresh();
    QCOMPARE(map_->arcSymbols().size(), size_t(2));
    for (MapSymbol* line : map_->arcSymbols()) {
        double a1 = -1, a2 = -1;
        QVERIFY(drawing::GetD(line->object, "Line1/RenderingAttr/ArrowType", &a1));
        QVERIFY(drawing::GetD(line->object, "Line2/RenderingAttr/ArrowType", &a2));
        QCOMPARE(a1, 36.0);
        QCOMPARE(a2, 37.0);
    }
    // One direction only: no arrow at the start.
    load(false);
    CurrentModelRoot()->displayOptions |= 0x80000;
    map_->needSizes = true;
    map_->refresh();
    double a2 = -1;
    QVERIFY(drawing::GetD(map_->arcSymbols().front()->object, "Line2/RenderingAttr/ArrowType", &a2));
    QCOMPARE(a2, 0.0);
}

void MapViewTest::colourExpressions() {
    static QStringList headings;
    headings.clear();
    SetExprErrorWindowHook([](QWidget*, const char* heading, const char*, const char* expression, int marker) {
        headings << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(heading), QString::fromUtf8(expression)).arg(marker);
    });
    auto* b1 = reinterpret_cast<Block*>(node("B1"));
    struct Row {
        const char* expression;
        double r, g, b;
        int index;
    } rows[] = {{"RED()", 0.894423, 0, 0, 4}, {"RED(", 0.75294, 0.75294, 0.75294, 0}, {"12", 0.75294, 0.75294, 0.75294, 12},
                {"2", 1, 1, 0, 2}};
    for (const Row& row : rows) {
        LSSetString(&b1->mapNodeColor, row.expression);
        map_->needColors = true;
        map_->refresh();
        MapSymbol* s = symbol("B1");
        double r, g, b;
        QVERIFY(drawing::GetG(s->object, "FillColor", &r, &g, &b));
        QVERIFY2(std::abs(r - row.r) < 1e-6 && std::abs(g - row.g) < 1e-6 && std::abs(b - row.b) < 1e-6, row.expression);
        QCOMPARE(s->colorIndex, row.index);
        QVERIFY(!s->highlighted);  // index 2 draws the selection colour without selecting
    }
    QVERIFY(logText().contains("ReportExprError: RED("));
    // The window was asked once, for the one symbol in the one pass, with the error position.
    QCOMPARE(headings.size(), 1);
    QVERIFY2(headings.front().startsWith(QStringLiteral("Invalid Color Expression.|RED(|")), qPrintable(headings.front()));
    SetExprErrorWindowHook(nullptr);
}

void MapViewTest::sizesWidthsLabelsAndVisibility() {
    Root* root = CurrentModelRoot();
    Arc* arc = node("B1")->outFirst;
    QVERIFY(arc);
    auto restyle = [&](uint32_t flags) {
        root->displayOptions = flags;
        map_->needSizes = map_->needLabels = map_->needVisibility = true;
        map_->refresh();
    };
    // "<FatNodes>" with every flow equal: nothing to compare, the plain size.
    restyle(0x8000);
    QCOMPARE(symbol("B1")->sizeValue, 1.0);
    // A flow: B1 sized by its outgoing arc, B2 (no outgoing flow) by its incoming one.
    reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow = 10;
    restyle(0x8000);
    QCOMPARE(symbol("B1")->sizeValue, 2.5);
    QCOMPARE(symbol("B2")->sizeValue, 2.5);
    restyle(0);
    QCOMPARE(symbol("B1")->sizeValue, 1.0);
    // "<FatArcs>": the display's width made even, 3 to 27.
    for (auto [width, drawn] : {std::pair{4, 4.0}, std::pair{5, 6.0}, std::pair{1, 3.0}, std::pair{40, 27.0}}) {
        GdSetArcWidth(arc, width);
        restyle(GdFatArcs);
        double w = 0;
        QVERIFY(drawing::GetD(map_->arcSymbols().front()->object, "Line1/LineWidth", &w));
        QCOMPARE(w, drawn);
    }
    restyle(0x10000);  // "<ShowNodeNames>"
    for (MapSymbol* s : map_->blockSymbols()) QCOMPARE(s->labelVisibility->d, 1.0);
    restyle(0);
    for (MapSymbol* s : map_->blockSymbols()) QCOMPARE(s->labelVisibility->d, 0.0);
    // Hidden objects: the block's symbol and the line of a hidden arc.
    node("B2")->base.flags &= ~ObjFlagVisible;
    arc->base.flags &= ~ObjFlagVisible;
    restyle(0);
    QCOMPARE(symbol("B2")->visibility->d, 0.0);
    QCOMPARE(symbol("B1")->visibility->d, 1.0);
    QCOMPARE(map_->arcSymbols().front()->visibility->d, 0.0);
}

void MapViewTest::zoomBoxSetsTheZoomFromTheBox() {
    Root* root = CurrentModelRoot();
    QCOMPARE(root->mapZoom, 1.0);
    // At zoom 1 the north-west corner is at the top-left pixel: a pixel is a map unit.
    const QPointF a = map_->ScreenToMap(100, 100);
    QVERIFY(std::abs(a.x() - 100) < 1e-9 && std::abs(a.y() + 100) < 1e-9);
    QTest::mousePress(surface(), Qt::MiddleButton, Qt::ControlModifier, QPoint(100, 100));
    QCOMPARE(map_->interactionMode(), 1);
    QTest::mouseMove(surface(), QPoint(150, 110));
    QTest::mouseRelease(surface(), Qt::MiddleButton, Qt::ControlModifier, QPoint(180, 120));
    QCOMPARE(root->mapZoom, 10.0);
    QCOMPARE(map_->interactionMode(), 0);
    // A box under 4 pixels is a click: one zoom step.
    QTest::mousePress(surface(), Qt::MiddleButton, Qt::ControlModifier, QPoint(100, 100));
    QTest::mouseRelease(surface(), Qt::MiddleButton, Qt::ControlModifier, QPoint(102, 130));
    QVERIFY(std::abs(root->mapZoom - 11.5) < 1e-9);
}

void MapViewTest::zoomToNodesWithoutSelectionShowsTheNorthWest() {
    Root* root = CurrentModelRoot();
    stack_->resize(stack_->size() - QSize(500, 250));
    QCoreApplication::processEvents();
    root->mapZoom = 4.0;
    root->mapScrollX = 0.5;
    root->mapScrollY = 0.5;
    map_->needViewRestore = map_->needZoom = true;
    map_->refresh();
    QVERIFY(map_->horizontalBar()->value() > 0);
    map_->zoomToNodes(true);
    QCOMPARE(root->mapZoom, 0.5);
    QCOMPARE(map_->horizontalBar()->value(), 0);
    QCOMPARE(map_->verticalBar()->value(), 0);
    QCOMPARE(root->mapScrollX, 0.0);
    QCOMPARE(root->mapScrollY, 1.0);
    // All symbols: the zoom takes in both blocks.
    map_->zoomToNodes(false);
    QVERIFY(root->mapZoom > 0.5);
    // A resize takes the pan range along: at zoom 1 in 800 x 400 pixels nothing is left to pan.
    root->mapZoom = 1.0;
    map_->needZoom = true;
    map_->refresh();
    stack_->resize(stack_->size() + QSize(500, 250));
    QCoreApplication::processEvents();
    QCOMPARE(map_->glgWidget()->size(), QSize(800, 400));
    double xPan = -1;
    QVERIFY(drawing::GetD(map_->topViewport(), "MapArea/XPanDist", &xPan));
    QCOMPARE(xPan, 0.0);
}

// A page larger than the map at zoom 1: the first show zooms until the map covers the page (no empty
// page beside it); zooming to the blocks leaves room for their labels inside the page.
void MapViewTest::firstShowFillsThePageAndLabelsStayInside() {
    Root* root = CurrentModelRoot();
    const QSize extra = stack_->size() - map_->glgWidget()->size();
    stack_->resize(QSize(1000, 600) + extra);
    QCoreApplication::processEvents();
    QCOMPARE(map_->glgWidget()->size(), QSize(1000, 600));
    root->mapZoom = 1.0;
    root->mapScrollX = 0.0;
    root->mapScrollY = 0.0;
    map_->needViewRestore = map_->needZoom = true;
    map_->refresh();
    QCOMPARE(root->mapZoom, 1.5);  // 600 pixels over the map's 400 units
    double xPan = 0, yPan = 0;
    QVERIFY(drawing::GetD(map_->topViewport(), "MapArea/XPanDist", &xPan));
    QVERIFY(drawing::GetD(map_->topViewport(), "MapArea/YPanDist", &yPan));
    QCOMPARE(yPan, 0.0);                          // the whole height is on the page
    QVERIFY(std::abs(xPan + (800 - 1000 / 1.5)) < 1e-9);  // and the width pans
    // Zoomed out, it stays covering the page.
    map_->setInteractionMode(12);
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300), 500);
    QCOMPARE(root->mapZoom, 1.5);
    map_->setInteractionMode(0);

    map_->zoomToNodes(false);
    QVERIFY(root->mapZoom > 1.5);
    const QFontMetrics fm(map_->font());
    for (const char* name : {"B1", "B2"}) {
        const QPoint at = pixelOf(symbol(name));
        const int half = fm.horizontalAdvance(QString::fromLatin1(name)) / 2;
        QVERIFY2(at.x() - half >= 0 && at.x() + half <= 1000, name);
        QVERIFY2(at.y() - fm.height() >= 0 && at.y() + fm.height() <= 600, name);
    }
}

void MapViewTest::zoomAndScrollSurviveSaveAndReload() {
    Root* root = CurrentModelRoot();
    root->mapZoom = 3.0;
    map_->needZoom = true;
    map_->refresh();
    map_->horizontalBar()->setValue(map_->horizontalBar()->maximum() / 2);
    map_->verticalBar()->setValue(map_->verticalBar()->maximum() / 4);
    const double x = root->mapScrollX, y = root->mapScrollY;
    QVERIFY(x > 0.4 && x < 0.6);
    QVERIFY(y > 0.7 && y < 0.8);
    const QByteArray path = (dir_.path() + "/saved.sym").toUtf8();
    QCOMPARE(Run(script::kSymSave, {"symsave", path.constData()}), 1);
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.constData()}), 1);
    display_->setGraph(CurrentModelRoot()->topGraph);
    root = CurrentModelRoot();
    QCOMPARE(root->mapZoom, 3.0);
    QVERIFY(std::abs(root->mapScrollX - x) < 1e-6);
    QVERIFY(std::abs(root->mapScrollY - y) < 1e-6);
    map_->refresh();
    QCOMPARE(map_->horizontalBar()->maximum(), 2400);
    QVERIFY(std::abs(static_cast<double>(map_->horizontalBar()->value()) / 2400 - x) < 1e-3);
    // A zoom of 0 read from a model is shown as 1.
    root->mapZoom = 0.0;
    map_->needZoom = true;
    map_->refresh();
    QCOMPARE(map_->horizontalBar()->maximum(), 800);
}

void MapViewTest::oddZoomAndScrollOfAModelAreShownInRange_data() {
    QTest::addColumn<QByteArray>("zoom");
    QTest::addColumn<QByteArray>("scroll");
    QTest::addColumn<double>("shownZoom");
    QTest::addColumn<double>("scrollX");
    QTest::addColumn<double>("scrollY");
    const double largest = MapWidget::kLargestZoom;
    // Zooms below the page's fill zoom (1 here) are raised to it; the scroll fractions are held to
    // 0 to 1, and a fraction that is not a number is the north-west corner's.
    QTest::newRow("infinite") << QByteArray("inf") << QByteArray("0.5") << largest << 0.5 << 0.5;
    QTest::newRow("huge") << QByteArray("1e300") << QByteArray("1e300") << largest << 1.0 << 1.0;
    QTest::newRow("just beyond") << QByteArray("3e6") << QByteArray("-1e300") << largest << 0.0 << 0.0;
    QTest::newRow("not a number") << QByteArray("nan") << QByteArray("nan") << 1.0 << 0.0 << 1.0;
    QTest::newRow("tiny") << QByteArray("1e-300") << QByteArray("-inf") << 1.0 << 0.0 << 0.0;
    QTest::newRow("negative") << QByteArray("-4") << QByteArray("inf") << 1.0 << 1.0 << 1.0;
    QTest::newRow("largest kept") << QByteArray::number(largest, 'g', 17) << QByteArray("0.25") << largest << 0.25
                                  << 0.25;
}

// A model file can hold any zoom and scroll position: the view shows them within what its scroll
// bars and painter hold, and the model keeps what is shown.
void MapViewTest::oddZoomAndScrollOfAModelAreShownInRange() {
    QFETCH(QByteArray, zoom);
    QFETCH(QByteArray, scroll);
    QFETCH(double, shownZoom);
    QFETCH(double, scrollX);
    QFETCH(double, scrollY);
    const QString path = dir_.path() + "/odd.sym";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kModel);
        f.write(kBlocks);
        f.write("addroot <mapZoom> " + zoom + " <mapScrollX> " + scroll + " <mapScrollY> " + scroll + "\n");
    }
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.toUtf8().constData()}), 1);
    Root* root = CurrentModelRoot();
    display_->setGraph(root->topGraph);
    map_->needRebuild = map_->needViewRestore = map_->needZoom = true;
    map_->refresh();
    map_->refresh();
    QCOMPARE(root->mapZoom, shownZoom);
    QCOMPARE(root->mapScrollX, scrollX);
    QCOMPARE(root->mapScrollY, scrollY);
    const QScrollBar* h = map_->horizontalBar();
    const QScrollBar* v = map_->verticalBar();
    QCOMPARE(h->maximum(), static_cast<int>(shownZoom * 800));
    QCOMPARE(v->maximum(), static_cast<int>(shownZoom * 400));
    QVERIFY(h->value() >= 0 && h->value() <= h->maximum());
    QVERIFY(v->value() >= 0 && v->value() <= v->maximum());
    QCOMPARE(h->value(), static_cast<int>(h->maximum() * scrollX));
    // The page is drawn, the symbols where the zoom puts them.
    map_->glgWidget()->repaint();
    const QPoint at = pixelOf(symbol("B1"));
    QVERIFY(std::abs(at.x()) < 2147483647 / 2);
}

// A saved view hands its zoom and scroll position to the model when it is shown: an infinite zoom
// and a scroll position far beyond the end are shown as the largest zoom at the far end.
void MapViewTest::oddZoomOfASavedViewIsShownInRange() {
    const QString path = dir_.path() + "/oddview.sym";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kModel);
        f.write(kBlocks);
        f.write("addview <name> \"Far\" <x> 0 <y> 0 <scale> 0.5 <mapZoom> inf <mapScrollX> 1e300 <mapScrollY> -1e300\n");
    }
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.toUtf8().constData()}), 1);
    Root* root = CurrentModelRoot();
    display_->setGraph(root->topGraph);
    map_->needRebuild = map_->needViewRestore = map_->needZoom = true;
    map_->refresh();
    View* far = FindViewByName(root, "Far");
    QVERIFY(far);
    AssignViewToCurrent(root, far);
    map_->refresh();
    QCOMPARE(root->mapZoom, MapWidget::kLargestZoom);
    QCOMPARE(root->mapScrollX, 1.0);
    QCOMPARE(root->mapScrollY, 0.0);
    QCOMPARE(map_->horizontalBar()->maximum(), static_cast<int>(MapWidget::kLargestZoom * 800));
    QCOMPARE(map_->horizontalBar()->value(), map_->horizontalBar()->maximum());
    QCOMPARE(map_->verticalBar()->value(), map_->verticalBar()->maximum());
}

void MapViewTest::draggingWritesCoordinatesAndAnnouncesAtRelease() {
    MapSymbol* b1 = symbol("B1");
    const QPoint from = pixelOf(b1);
    const uint32_t id = RegisterChangeHandler(ClassBlock, CountBlockChange, this, ChangeFieldChanged, 0);
    g_blockChanges = 0;
    QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, from, 500);
    QCOMPARE(map_->interactionMode(), 6);
    const QPoint to = from + QPoint(40, 20);
    QTest::mouseMove(surface(), from + QPoint(20, 10));
    QTest::mouseMove(surface(), to);
    auto* block = reinterpret_cast<Block*>(node("B1"));
    const QPointF m = map_->ScreenToMap(to.x(), to.y());
    QVERIFY(std::abs(block->longitude - (m.x() - 400) / 2.22222) < 1e-6);
    QVERIFY(std::abs(block->latitude - (m.y() + 200) / 2.22222) < 1e-6);
    QCOMPARE(g_blockChanges, 0);
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(g_blockChanges, 1);
    UnregisterChangeHandler(id);
    QVERIFY(IsModelModified());
    // A notification that changes nothing the map shows (the display filters send them) leaves the
    // model unmodified.
    SetModelModified(false);
    NotifyObjChanged(node("B1"), ChangeFieldChanged, nullptr);
    QVERIFY(!IsModelModified());
    // The rebuilt symbol sits at the new place and the line still ends at it.
    MapSymbol* moved = symbol("B1");
    QVERIFY(std::abs(moved->position->g[0] - m.x()) < 1e-6);
    drawing::Object* cp = drawing::FindObject(map_->arcSymbols().front()->object, "ArcFrame/CPArray");
    QCOMPARE(cp->points[0].get(), moved->position.get());
}

void MapViewTest::clickOnEmptyMapClearsBothSelections() {
    MapSymbol* b1 = symbol("B1");
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, pixelOf(b1), 500);
    QVERIFY(node("B1")->base.flags & ObjFlagSelected);
    QVERIFY(node("B1")->currentBucket->base.flags & ObjFlagSelected);
    QVERIFY(symbol("B1")->highlighted);
    // Ctrl keeps it; a plain click on the empty map clears the map's and the display's selection.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::ControlModifier, QPoint(700, 380), 500);
    QVERIFY(node("B1")->base.flags & ObjFlagSelected);
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 380), 500);
    QVERIFY(!(node("B1")->base.flags & ObjFlagSelected));
    QVERIFY(!(node("B1")->currentBucket->base.flags & ObjFlagSelected));
    QVERIFY(!symbol("B1")->highlighted);
    double r, g, b;
    QVERIFY(drawing::GetG(symbol("B1")->object, "FillColor", &r, &g, &b));
    QVERIFY(std::abs(r - 0.75294) < 1e-6);
}

// Selecting an arc line: under the model tree's commodity filter a line whose commodity is not
// filtered and that carries no filtered flow is left alone, as is a line without flow while unused
// arcs are hidden; any other line is highlighted and its arc selected.
void MapViewTest::arcLineSelectionFollowsFilterAndFlow_data() {
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<bool>("commoditySelected");
    QTest::addColumn<bool>("hideUnused");
    QTest::addColumn<double>("flow");
    QTest::addColumn<bool>("selects");
    QTest::newRow("no filter, no flow") << false << false << false << 0.0 << true;
    QTest::newRow("filtered commodity, no flow") << true << true << false << 0.0 << true;
    QTest::newRow("unfiltered commodity, no flow") << true << false << false << 0.0 << false;
    QTest::newRow("unfiltered commodity with flow") << true << false << false << 5.0 << false;
    QTest::newRow("filtered commodity with flow") << true << true << false << 5.0 << true;
    QTest::newRow("unused hidden, no flow") << false << false << true << 0.0 << false;
    QTest::newRow("unused hidden, flow") << false << false << true << 5.0 << true;
}

void MapViewTest::arcLineSelectionFollowsFilterAndFlow() {
    QFETCH(bool, filterOn);
    QFETCH(bool, commoditySelected);
    QFETCH(bool, hideUnused);
    QFETCH(double, flow);
    QFETCH(bool, selects);
    QCOMPARE(map_->arcSymbols().size(), size_t(1));
    MapSymbol* line = map_->arcSymbols().front();
    auto* arc = reinterpret_cast<Arc*>(line->modelObject);
    QVERIFY(arc != nullptr && arc->commodity != nullptr && arc->currentBucket != nullptr);
    GdSetFlags(&arc->base, 0, ObjFlagSelected);
    line->highlighted = false;
    reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow = flow;
    if (commoditySelected) arc->commodity->base.flags |= ObjFlagSelected;
    else arc->commodity->base.flags &= ~ObjFlagSelected;
    Root* root = CurrentModelRoot();
    if (hideUnused) root->displayOptions |= GdHideUnusedArcs;
    else root->displayOptions &= ~static_cast<uint32_t>(GdHideUnusedArcs);
    double before = -1;
    QVERIFY(drawing::GetD(line->object, "Line1/ColorIndex", &before));
    static bool filter = false;
    filter = filterOn;
    TreeHooks().commodityFilterApplied = [] { return filter; };
    map_->SelectArcLine(line);
    TreeHooks().commodityFilterApplied = nullptr;
    root->displayOptions &= ~static_cast<uint32_t>(GdHideUnusedArcs);
    arc->commodity->base.flags &= ~ObjFlagSelected;
    QCOMPARE(line->highlighted, selects);
    QCOMPARE((arc->base.flags & ObjFlagSelected) != 0, selects);
    double colour = -1;
    QVERIFY(drawing::GetD(line->object, "Line1/ColorIndex", &colour));
    QCOMPARE(colour, selects ? 1.0 : before);
}

void MapViewTest::bandSelectsTheBlocksInside() {
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 380), 500);
    Node* b1 = node("B1");
    b1->base.flags |= ObjFlagMarked;
    b1->currentBucket->base.flags |= ObjFlagMarked;
    const QPoint at = pixelOf(symbol("B1"));
    const double longitude = reinterpret_cast<Block*>(b1)->longitude;
    QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, at - QPoint(25, 25), 500);
    QCOMPARE(map_->interactionMode(), 4);  // a press on the empty map starts a band
    QTest::mouseMove(surface(), at);
    QTest::mouseMove(surface(), at + QPoint(25, 25));
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, at + QPoint(25, 25), 500);
    // Selected with its current bucket, the mark gone.
    QVERIFY(b1->base.flags & ObjFlagSelected);
    QVERIFY(b1->currentBucket->base.flags & ObjFlagSelected);
    QVERIFY(!(b1->base.flags & ObjFlagMarked));
    QVERIFY(!(b1->currentBucket->base.flags & ObjFlagMarked));
    QVERIFY(symbol("B1")->highlighted);
    QVERIFY(!(node("B2")->base.flags & ObjFlagSelected));
    QCOMPARE(reinterpret_cast<Block*>(b1)->longitude, longitude);
}

void MapViewTest::shiftDragMovesTheSelectedBlocks() {
    MapSymbol* b1 = symbol("B1");
    MapSymbol* b2 = symbol("B2");
    // Ctrl at a release keeps the selection for the next press.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::ControlModifier, pixelOf(b1), 500);
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::ControlModifier, pixelOf(b2), 500);
    QVERIFY(symbol("B1")->highlighted && symbol("B2")->highlighted);
    const QPointF p1(b1->position->g[0], b1->position->g[1]), p2(b2->position->g[0], b2->position->g[1]);
    const uint32_t id = RegisterChangeHandler(ClassBlock, CountBlockChange, this, ChangeFieldChanged, 0);
    g_blockChanges = 0;
    const QPoint from = pixelOf(b2);
    QTest::mousePress(surface(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, from, 500);
    QCOMPARE(map_->interactionMode(), 7);
    QTest::mouseMove(surface(), from + QPoint(30, 15));
    QCOMPARE(g_blockChanges, 0);
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::ShiftModifier, from + QPoint(30, 15));
    QCOMPARE(g_blockChanges, 2);
    UnregisterChangeHandler(id);
    // Both moved by the same 30 x 15 map units (zoom 1).
    QVERIFY(std::abs(symbol("B1")->position->g[0] - (p1.x() + 30)) < 1e-6);
    QVERIFY(std::abs(symbol("B1")->position->g[1] - (p1.y() - 15)) < 1e-6);
    QVERIFY(std::abs(symbol("B2")->position->g[0] - (p2.x() + 30)) < 1e-6);
    auto* block1 = reinterpret_cast<Block*>(node("B1"));
    QVERIFY(std::abs(block1->longitude - (p1.x() + 30 - 400) / 2.22222) < 1e-6);
}

void MapViewTest::hoverAndZoomTools() {
    static QString status;
    status.clear();
    DisplayHooks().setStatusText = [](const QString& text) { status = text; };
    QTest::mouseMove(surface(), pixelOf(symbol("B1")));
    QCOMPARE(status, QStringLiteral("Block: B1"));
    DisplayHooks().setStatusText = nullptr;
    // The zoom tools zoom by 1.15 at each click and stay armed.
    Root* root = CurrentModelRoot();
    map_->setInteractionMode(11);
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 380), 500);
    QVERIFY(std::abs(root->mapZoom - 1.15) < 1e-9);
    QCOMPARE(map_->interactionMode(), 11);
    map_->setInteractionMode(12);
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 380), 500);
    QVERIFY(std::abs(root->mapZoom - 1.0) < 1e-9);
    for (int i = 0; i < 5; ++i) QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 380), 500);
    // No further than the zoom at which the map covers the page: 1 at 800 x 400 pixels.
    QCOMPARE(root->mapZoom, 1.0);
    QCOMPARE(map_->interactionMode(), 12);
    // Above the tools' largest zoom (55), as a model or the options may set it: zoom in leaves it,
    // zoom out takes one step out, not a jump back to 55.
    for (int tool : {11, 12}) {
        root->mapZoom = 100.0;
        map_->needZoom = true;
        map_->refresh();
        map_->setInteractionMode(tool);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 380), 500);
        QCOMPARE(root->mapZoom, tool == 11 ? 100.0 : 100.0 / 1.15);
        QCOMPARE(map_->horizontalBar()->maximum(), static_cast<int>(root->mapZoom * 800));
    }
    root->mapZoom = 1.0;
    map_->needZoom = true;
    map_->refresh();
    // Zoom to selection: a click on a block selects it and zooms to it; the tool is then done.
    map_->setInteractionMode(9);
    root->mapZoom = 1.0;
    map_->needZoom = true;
    map_->refresh();
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, pixelOf(symbol("B1")), 500);
    // The 400 pixels less a text row above and below (room for the label) over the 16 units of a
    // lone symbol's box.
    const QFontMetrics fm(map_->font());
    const double fitted = (400.0 - 2 * fm.height() - 8) / 16.0;
    QVERIFY(std::abs(root->mapZoom - fitted) < 1e-9);
    QVERIFY(symbol("B1")->highlighted);
    QCOMPARE(map_->interactionMode(), 0);
    // Ctrl with the right button: a zoom-out box; too small a box is one step out.
    QTest::mousePress(surface(), Qt::RightButton, Qt::ControlModifier, QPoint(100, 100), 500);
    QCOMPARE(map_->interactionMode(), 2);
    QTest::mouseRelease(surface(), Qt::RightButton, Qt::ControlModifier, QPoint(101, 101));
    QVERIFY(std::abs(root->mapZoom - fitted / 1.15) < 1e-9);
}

void MapViewTest::doubleClickOpensAndClosesBlocks() {
    loadNested();
    const auto shown = TopNodeShown;
    QVERIFY(shown("B1") && !shown("Inner"));
    // The messages as a real double click sends them (press, release, double click, release),
    // with their times: a second press within 300 ms is a double click.
    qint64 clock = 100000;
    auto send = [&](int message, QPoint at, qint64 after) {
        DrawTraceEvent e;
        e.message = message;
        e.x = at.x();
        e.y = at.y();
        e.time = clock += after;
        map_->handleTrace(e);
    };
    auto doubleClick = [&](QPoint at) {
        send(kMsgLeftDown, at, 1000);
        send(kMsgLeftUp, at, 10);
        send(kMsgLeftDouble, at, 100);
        QCOMPARE(map_->interactionMode(), 3);
        send(kMsgLeftUp, at, 10);
    };
    // B1 holds a block: a double click opens it, and the map shows the inner block.
    doubleClick(pixelOf(symbol("B1")));
    QVERIFY(!shown("B1") && shown("Inner"));
    QVERIFY(symbol("Inner"));
    QCOMPARE(map_->blockSymbols().size(), size_t(2));
    // Inner holds no block: a double click closes the block set around it again.
    doubleClick(pixelOf(symbol("Inner")));
    QVERIFY(shown("B1") && !shown("Inner"));
    QVERIFY(symbol("B1"));
    // A third quick press is a new single press: on a block it starts a drag; so is one 301 ms on.
    const QPoint b2 = pixelOf(symbol("B2"));
    send(kMsgLeftDown, b2, 1000);
    QCOMPARE(map_->interactionMode(), 6);
    send(kMsgLeftUp, b2, 10);
    send(kMsgLeftDown, b2, 290);
    QCOMPARE(map_->interactionMode(), 3);
    send(kMsgLeftUp, b2, 10);
    send(kMsgLeftDown, b2, 40);
    QCOMPARE(map_->interactionMode(), 6);
    send(kMsgLeftUp, b2, 10);
    send(kMsgLeftDown, b2, 301);
    QCOMPARE(map_->interactionMode(), 6);
    send(kMsgLeftUp, b2, 10);
}

void MapViewTest::renamedBlockKeepsItsArcsFindingIt() {
    Node* b1 = node("B1");
    QVERIFY(RenameNode(b1, "Hamburg"));
    NotifyObjChanged(b1, ChangeFieldChanged, nullptr);
    QCOMPARE(map_->symbolByName("Hamburg"), symbol("Hamburg"));
    QCOMPARE(map_->symbolByName("B1"), nullptr);
    // A new arc from the renamed block gets its line.
    Arc* arc = b1->outFirst;
    QVERIFY(arc);
    map_->DeleteArc(arc);
    QCOMPARE(map_->arcSymbols().size(), size_t(0));
    NotifyObjChanged(arc, ChangeObjAdded, nullptr);
    QCOMPARE(map_->arcSymbols().size(), size_t(1));
    // Deleting the block takes it out of the index under its new name.
    map_->DeleteBlock(reinterpret_cast<Block*>(b1));
    QCOMPARE(map_->symbolByName("Hamburg"), nullptr);
}

// The matrix generation opens every block and closes it again as a new block while the map waits:
// no symbol may keep the freed block or arc, and the next refresh shows the new ones.
void MapViewTest::generationLeavesNoSymbolOfAFreedObject() {
    Graph* top = CurrentModelRoot()->topGraph;
    auto live = [top](const LoadSave* o) {
        for (Node* n = top->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (reinterpret_cast<const void*>(n) == o) return true;
        for (Arc* a = top->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
            if (reinterpret_cast<const void*>(a) == o) return true;
        return false;
    };
    QCOMPARE(map_->blockSymbols().size(), size_t(2));
    QVERIFY(!map_->arcSymbols().empty());
    GenerateMatrix(CurrentModelRoot());
    for (const std::vector<MapSymbol*>* list : {&map_->blockSymbols(), &map_->arcSymbols()})
        for (MapSymbol* s : *list) QVERIFY(live(s->modelObject));
    map_->refresh();
    QCOMPARE(map_->blockSymbols().size(), size_t(2));
    QVERIFY(symbol("B1") && symbol("B2"));
    QVERIFY(!map_->arcSymbols().empty());
    for (const std::vector<MapSymbol*>* list : {&map_->blockSymbols(), &map_->arcSymbols()})
        for (MapSymbol* s : *list) QVERIFY(live(s->modelObject));
    map_->zoomToNodes(false);
}

void MapViewTest::teardownLeavesNoViewBehind() {
    const int handlers = ChangeHandlerCount();
    delete stack_;
    stack_ = nullptr;
    QCOMPARE(MapWidget::existing(), nullptr);
    QCOMPARE(ChangeHandlerCount(), handlers - 14);
    // A change after the teardown reaches no view.
    NotifyObjChanged(CurrentModelRoot(), ChangeFieldChanged, nullptr);
    SetMapViewHost(nullptr);
    QCOMPARE(MapWidget::instance(), nullptr);
}

namespace {
QStringList g_debug;
void CaptureDebug(QtMsgType, const QMessageLogContext&, const QString& text) { g_debug << text; }
}  // namespace

// USE_MY_GLG_FILE names the drawing; an unreadable one is logged and the built-in drawing used.
void MapViewTest::ownDrawingFileOrTheBuiltInOne() {
    delete stack_;
    stack_ = nullptr;
    QFile builtIn(QStringLiteral(TAV_SOURCE_DIR "/qb/display/drawing/mapdrawing.txt"));
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    QByteArray own = builtIn.readAll();
    own.replace("viewport Top {", "viewport Top {\n  d OwnDrawing 1");
    const QString ownPath = dir_.path() + "/own.txt";
    QFile out(ownPath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(own);
    out.close();
    for (const auto& [file, isOwn] : {std::pair{ownPath, true}, std::pair{dir_.path() + "/missing.txt", false}}) {
        qputenv("USE_MY_GLG_FILE", file.toLocal8Bit());
        g_debug.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CaptureDebug);
        stack_ = new QStackedWidget;
        SetMapViewHost(stack_);
        MapWidget* view = MapWidget::instance();
        qInstallMessageHandler(previous);
        QVERIFY(view);
        QCOMPARE(drawing::GetResource(view->topViewport(), "OwnDrawing") != nullptr, isOwn);
        QVERIFY(drawing::FindObject(view->topViewport(), "MapArea/DrawArea/NodeGroup"));
        QCOMPARE(g_debug.filter("cannot use USE_MY_GLG_FILE").size(), isOwn ? 0 : 1);
        delete stack_;
        stack_ = nullptr;
    }
    qunsetenv("USE_MY_GLG_FILE");
}

// A ".map" file that breaks off in its second polygon: its layer holds its first polygon over the
// outline. Rebuilds (a period change, a block opened) find that layer again, and an empty "MapFile"
// shows the outline alone.
void MapViewTest::aMapFileThatCannotBeReadIsTriedOnce() {
    const QString broken = dir_.path() + "/broken.map";
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("mercator\n4 square\n10 50\n12 50\n12 48\n10 48\n3 cut\n1 1\n");
    f.close();
    const int outline = BuiltInWorldOutline().polygonCount;
    Root* root = CurrentModelRoot();
    auto show = [this, root](const QString& name) {
        LSSetString(&root->mapFile, name.toUtf8().constData());
        map_->needRebuild = true;
        map_->refresh();
        return map_->currentLayer();
    };
    MapPolygons* brokenLayer = show(broken);
    QVERIFY(brokenLayer);
    QCOMPARE(brokenLayer->fileName(), QString());
    QCOMPARE(drawing::ElementCount(brokenLayer->polygonGroup()), outline + 1);
    for (int i = 0; i < 3; ++i) QCOMPARE(show(broken), brokenLayer);
    MapPolygons* plain = show(QString());
    QVERIFY(plain != brokenLayer);
    QCOMPARE(drawing::ElementCount(plain->polygonGroup()), outline);
    QVERIFY(!brokenLayer->shown());
    QCOMPARE(show(broken), brokenLayer);
    QCOMPARE(drawing::ElementCount(brokenLayer->polygonGroup()), outline + 1);
    QCOMPARE(show(QString()), plain);
    LSSetString(&root->mapFile, nullptr);
}

// The map file decides the projection, and the blocks are placed by the projection of the file
// shown from its first drawing on: a "none" file takes "Longitude" and "Latitude" as offsets from
// the map's centre in map units.
void MapViewTest::blocksFollowTheProjectionOfTheMapFileShown() {
    const QString plain = dir_.path() + "/plain.map";
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("none\n4 0\n0 0\n100 0\n100 100\n0 100\n");
    f.close();
    Root* root = CurrentModelRoot();
    QVERIFY(std::abs(symbol("B1")->position->g[0] - (10 * 2.22222 + 400)) < 1e-6);
    // As the view options' Apply sets it.
    LSSetString(&root->mapFile, plain.toUtf8().constData());
    NotifyObjChanged(root, ChangeFieldChanged, nullptr);
    QCOMPARE(map_->currentLayer()->fileName(), plain);
    for (const char* name : {"B1", "B2"}) {
        auto* block = reinterpret_cast<Block*>(node(name));
        MapSymbol* s = symbol(name);
        QVERIFY2(std::abs(s->position->g[0] - (block->longitude + 400)) < 1e-6 &&
                     std::abs(s->position->g[1] - (block->latitude - 200)) < 1e-6,
                 name);
    }
    // A block dragged on the "none" map gets offsets back. The messages go in directly, with times
    // far from the presses of the tests before (no double click).
    const QPoint from = pixelOf(symbol("B1"));
    qint64 clock = 10000000;
    for (auto [message, dx] : {std::pair{kMsgLeftDown, 0}, std::pair{kMsgMouseMove, 10}, std::pair{kMsgMouseMove, 20},
                               std::pair{kMsgLeftUp, 20}}) {
        DrawTraceEvent e;
        e.message = message;
        e.x = from.x() + dx;
        e.y = from.y();
        e.time = clock += 1000;
        map_->handleTrace(e);
    }
    auto* b1 = reinterpret_cast<Block*>(node("B1"));
    QVERIFY2(std::abs(b1->longitude - 30.0) < 1e-6 && std::abs(b1->latitude - 50.0) < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(b1->longitude).arg(b1->latitude)));
    // Back to the world outline read before: degrees again, for the symbols and for a drag.
    LSSetString(&root->mapFile, nullptr);
    NotifyObjChanged(root, ChangeFieldChanged, nullptr);
    QCOMPARE(map_->currentLayer()->fileName(), QString());
    QVERIFY(std::abs(symbol("B1")->position->g[0] - (30 * 2.22222 + 400)) < 1e-6);
    QVERIFY(std::abs(symbol("B1")->position->g[1] - (50 * 2.22222 - 200)) < 1e-6);
    const QPoint at = pixelOf(symbol("B1"));
    for (auto [message, dx] : {std::pair{kMsgLeftDown, 0}, std::pair{kMsgMouseMove, 10}, std::pair{kMsgMouseMove, 20},
                               std::pair{kMsgLeftUp, 20}}) {
        DrawTraceEvent e;
        e.message = message;
        e.x = at.x() + dx;
        e.y = at.y();
        e.time = clock += 1000;
        map_->handleTrace(e);
    }
    // 20 pixels at zoom 1 are 9 degrees (the pick rounds to whole pixels).
    QVERIFY2(std::abs(b1->longitude - 39.0) < 0.5 && std::abs(b1->latitude - 50.0) < 0.5,
             qPrintable(QStringLiteral("%1 %2").arg(b1->longitude).arg(b1->latitude)));
}

// The context menu opened on the map is for the block under the pointer, and for no node on the
// empty map: the flow display's graph, in another frame, is not searched at the map's pixel.
void MapViewTest::rightClickMenuIsForTheBlockUnderThePointer() {
    for (const char* name : {"B1", "B2"}) {
        QTest::mouseClick(surface(), Qt::RightButton, Qt::NoModifier, pixelOf(symbol(name)), 500);
        QCOMPARE(display_->menuNode(), node(name));
    }
    QTest::mouseClick(surface(), Qt::RightButton, Qt::NoModifier, QPoint(700, 380), 500);
    QCOMPARE(display_->menuNode(), nullptr);
}

QTEST_MAIN(MapViewTest)
#include "mapview_test.moc"


// Hovering a line of a pair joined by arcs of two commodities while the model tree filters one of
// them: the flow and the status name the arc of the filtered commodity, not the line's first arc.
void MapViewTest::arcStatusNamesTheArcItCounts() {
    const QByteArray path = (dir_.path() + "/two.sym").toUtf8();
    {
        QFile f(QString::fromUtf8(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kModel);
        f.write("addcommodity <name> \"Coal\"\n"
                "addnode <type> \"Supply\" <name> \"S3\" <x> 100 <y> 300\n"
                "addnode <type> \"Demand\" <name> \"D3\" <x> 300 <y> 300\n"
                "addattach <node> \"S3\" <commodity> \"Coal\" <in> False\n"
                "addattach <node> \"D3\" <commodity> \"Coal\" <in> True\n"
                "addarc <commodity> \"Coal\" <from> \"S3\" <to> \"D3\" <name> \"Coal run\"\n"
                "addnodetoset \"B1\" \"S3\"\n"
                "addnodetoset \"B2\" \"D3\"\n");
        f.write(kBlocks);
    }
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.constData()}), 1);
    display_->setGraph(CurrentModelRoot()->topGraph);
    GdApplyDisplayFilters(&display_->view());
    map_->needRebuild = true;
    map_->refresh();
    QCOMPARE(map_->arcSymbols().size(), size_t(1));
    MapSymbol* line = map_->arcSymbols().front();
    // The line is drawn for the pair's first arc, the named coal run; the filter keeps steel only.
    auto* first = reinterpret_cast<Arc*>(line->modelObject);
    QCOMPARE(QByteArray(first->commodity->name), QByteArray("Coal"));
    Arc* steel = nullptr;
    for (Arc* x = MapArcFrom(first)->outFirst; x; x = x->outNext)
        if (x != first && MapArcTo(x) == MapArcTo(first)) steel = x;
    QVERIFY(steel && QByteArray(steel->commodity->name) == "Steel");
    reinterpret_cast<ArcBkt*>(first->currentBucket)->flow = 5;
    reinterpret_cast<ArcBkt*>(steel->currentBucket)->flow = 7;
    steel->commodity->base.flags |= ObjFlagSelected;
    CurrentModelRoot()->displayOptions |= GdArcInStatusBar;
    static QString status;
    status.clear();
    DisplayHooks().setStatusText = [](const QString& text) { status = text; };
    TreeHooks().commodityFilterApplied = [] { return true; };
    const QPoint a = pixelOf(symbol("B1")), b = pixelOf(symbol("B2"));
    QTest::mouseMove(surface(), (a + b) / 2);
    TreeHooks().commodityFilterApplied = nullptr;
    DisplayHooks().setStatusText = nullptr;
    CurrentModelRoot()->displayOptions &= ~static_cast<uint32_t>(GdArcInStatusBar);
    steel->commodity->base.flags &= ~ObjFlagSelected;
    QCOMPARE(status, QStringLiteral("From: B1  To: B2  Commodity: Steel"));
}


// A map file of an unknown kind has no projection: every block is drawn in the north-west corner,
// and a drag there has no coordinates to give, so the block keeps its own.
void MapViewTest::dragWithoutAProjectionKeepsTheCoordinates() {
    const QString other = dir_.path() + "/world.txt";
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("1,3,x\n0 0\n1 0\n0 1\n");
    f.close();
    Root* root = CurrentModelRoot();
    auto* b2 = reinterpret_cast<Block*>(node("B2"));
    b2->longitude = 30.0;
    b2->latitude = 40.0;
    LSSetString(&root->mapFile, other.toUtf8().constData());
    NotifyObjChanged(root, ChangeFieldChanged, nullptr);
    QCOMPARE(MapUtils::projection, -1);
    for (const char* name : {"B1", "B2"}) QCOMPARE(pixelOf(symbol(name)), QPoint(0, 0));
    SetModelModified(false);
    const uint32_t id = RegisterChangeHandler(ClassBlock, CountBlockChange, this, ChangeFieldChanged, 0);
    g_blockChanges = 0;
    // The messages go in directly, with times far from the presses of the tests before.
    qint64 clock = 20000000;
    for (auto [message, at] : {std::pair{kMsgLeftDown, QPoint(3, 0)}, std::pair{kMsgMouseMove, QPoint(20, 20)},
                               std::pair{kMsgMouseMove, QPoint(40, 40)}, std::pair{kMsgLeftUp, QPoint(40, 40)}}) {
        DrawTraceEvent e;
        e.message = message;
        e.x = at.x();
        e.y = at.y();
        e.time = clock += 1000;
        map_->handleTrace(e);
        if (message == kMsgLeftDown) QCOMPARE(map_->interactionMode(), 6);
    }
    UnregisterChangeHandler(id);
    // Whichever of the two stacked blocks was picked, both keep their coordinates and stay put.
    auto* b1 = reinterpret_cast<Block*>(node("B1"));
    QCOMPARE(b1->longitude, 10.0);
    QCOMPARE(b1->latitude, 50.0);
    QCOMPARE(b2->longitude, 30.0);
    QCOMPARE(b2->latitude, 40.0);
    for (const char* name : {"B1", "B2"}) QCOMPARE(pixelOf(symbol(name)), QPoint(0, 0));
    QVERIFY(!IsModelModified());
    LSSetString(&root->mapFile, nullptr);
    NotifyObjChanged(root, ChangeFieldChanged, nullptr);
}

// With "<TallNodes>" the bars' heights come from the flows; a block whose fields change (moved in
// the data editor, or dragged) is rebuilt, and its bar keeps the height of its flow.
void MapViewTest::tallBarsKeepTheirHeightThroughABlockChange() {
    Root* root = CurrentModelRoot();
    reinterpret_cast<ArcBkt*>(node("B1")->outFirst->currentBucket)->flow = 10;
    root->displayOptions |= 0x40000;
    map_->needRebuild = true;
    map_->refresh();
    const double tall = (2.5 - 0.5) * 30 + 281.24;
    for (const char* name : {"B1", "B2"}) {
        double height = 0;
        QVERIFY(drawing::GetD(symbol(name)->object, "Height", &height));
        QCOMPARE(height, tall);
    }
    auto* b1 = reinterpret_cast<Block*>(node("B1"));
    b1->longitude = 12.0;
    NotifyObjChanged(b1, ChangeFieldChanged, nullptr);
    double height = 0;
    QVERIFY(drawing::GetD(symbol("B1")->object, "Height", &height));
    QCOMPARE(height, tall);
    QVERIFY(std::abs(symbol("B1")->position->g[0] - (12 * 2.22222 + 400)) < 1e-6);
    root->displayOptions &= ~0x40000u;
}

// Ctrl held on a click on a block adds it to the blocks selected before; a plain click selects it
// alone. The messages go in directly, with times far from the presses of the tests before.
void MapViewTest::ctrlClickAddsABlockToTheSelection() {
    qint64 clock = 30000000;
    auto click = [&](const char* name, Qt::KeyboardModifiers modifiers) {
        const QPoint at = pixelOf(symbol(name));
        for (int message : {kMsgLeftDown, kMsgLeftUp}) {
            DrawTraceEvent e;
            e.message = message;
            e.x = at.x();
            e.y = at.y();
            e.modifiers = modifiers;
            e.time = clock += 1000;
            map_->handleTrace(e);
        }
    };
    auto selected = [this](const char* name) {
        return (node(name)->base.flags & ObjFlagSelected) != 0 && symbol(name)->highlighted;
    };
    click("B1", Qt::NoModifier);
    QVERIFY(selected("B1"));
    click("B2", Qt::ControlModifier);
    QVERIFY(selected("B2"));
    QVERIFY(selected("B1"));
    click("B1", Qt::NoModifier);
    QVERIFY(selected("B1"));
    QVERIFY(!selected("B2"));
}

// A double click as Qt hands it to a widget: press, release, press, double click (with the second
// press's time), release. The double click is that second press told again, not a third press: the
// block opens, and a double click on its inner block closes the set again.
void MapViewTest::doubleClickFromQtOpensAndClosesBlocks() {
    loadNested();
    const auto shown = TopNodeShown;
    quint64 clock = 40000000;
    auto send = [&](QEvent::Type type, QPoint at, quint64 after) {
        QMouseEvent e(type, QPointF(at), QPointF(surface()->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        e.setTimestamp(clock += after);
        QApplication::sendEvent(surface(), &e);
    };
    auto doubleClick = [&](QPoint at) {
        send(QEvent::MouseButtonPress, at, 1000);
        send(QEvent::MouseButtonRelease, at, 10);
        send(QEvent::MouseButtonPress, at, 100);
        send(QEvent::MouseButtonDblClick, at, 0);
        QCOMPARE(map_->interactionMode(), 3);
        send(QEvent::MouseButtonRelease, at, 10);
    };
    QVERIFY(shown("B1") && !shown("Inner"));
    doubleClick(pixelOf(symbol("B1")));
    QVERIFY(!shown("B1") && shown("Inner"));
    QVERIFY(symbol("Inner"));
    doubleClick(pixelOf(symbol("Inner")));
    QVERIFY(shown("B1") && !shown("Inner"));
    QCOMPARE(map_->interactionMode(), 0);
}

