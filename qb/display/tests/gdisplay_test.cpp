// The network display widget offscreen on a two-node model (Supply S1 at (100, 100) feeding Demand D1
// at (300, 100)): the painted arc colours, scale, filters and hits, band and click selection, the
// hover text, node drags, arcs drawn between attach points with their refusals, the stored view,
// deletion of the node last pointed at and the drawn boxes behind ScaleModelToFit.
#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "kernel/checks.h"
#include "kernel/classids.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/validate.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/nodeclasses.h"
#include "kernel/slotbodies_int.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/selection.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "kernel/records.h"
#include "engine/startup.h"
#include "symfile/symroot.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace {

int Run(int id, std::initializer_list<const char*> words) {
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

QStringList g_warnings;
QString g_status;

Link* Lk(void* o) { return static_cast<Link*>(o); }

}  // namespace

class DisplayWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyNodeTypeHasItsIconBody();
    void arcHalvesAndSelectedColours();
    void zeroScaleBecomesOneAndRepaints();
    void filtersHideArcsAndTheirHits();
    void hideAllArcsWithLonelyNodesHidesBothNodes();
    void bandAndClickSelection();
    void hoverShowsTheNodeText();
    void shiftDragMovesTheSelection();
    void dragAtATinyScaleStopsAtTheWorldEdge();
    void releaseWithoutMovementChangesNothing();
    void gestureEndMovesTheInsertionMark_data();
    void gestureEndMovesTheInsertionMark();
    void blockKeysActWhereThePointerIs();
    void rubberArcCreatesAndRefuses();
    void rubberArcOutOfTheWindowDropsTheAttachPoint();
    void storageLevelArcTakesTheStorageLevelUnit();
    void storedViewSurvivesSaveAndLoad();
    void deletingTheCurrentNodeMovesToItsPredecessor();
    void scaleModelToFitUsesDrawnBoxes();
    void nameRepairRedrawsTheNewBox();
    void loadingAnotherModelShowsItsGraph();
    void zoomByClickCentresAndRepeats();
    void zoomRefusedAtTheWorldEdge();
    void panMovesTheViewOnReleaseOnly();
    void createdNodesAreCentredNamedAndAnnounced();
    void cachedPictureFollowsTheModel_data();
    void cachedPictureFollowsTheModel();
    void gestureOverlaysDrawNoModel();
    void scrollShiftsThePictureAndSettlesExactly();
    void coarseViewDrawsSmallBoxesAndHitsThem();
    void coarseSceneReadsAgainOnlyWhatItCanTrust();
    void clickSelectionStaysExact();

private:
    void load(const QString& path);
    Node* node(const char* name) const;
    Arc* firstArc() const { return CurrentModelRoot()->topGraph->firstArc; }
    QPoint screen(Node* n, int dx, int dy) const;
    QPoint markerCentre(AttachLink* l) const;
    AttachLink* linkOf(Node* n, bool input) const;
    QColor pixelNear(const QImage& image, double x, double y, const QColor& want) const;
    QImage grab();
    void applyFilters(uint32_t flags);
    QString logText() const;
    // A model file of the text in the test's folder; empty when it cannot be written.
    QString writeModel(const char* name, const char* text) const;
    // The cached picture after the pending paints, and the picture drawn from scratch.
    QImage cached();
    QImage fresh();
    // The kept picture, taken first, equals one drawn from scratch.
    bool cachedIsFresh();

    QTemporaryDir dir_;
    QString model_;
    GDisplayWidget* w_ = nullptr;
};

void DisplayWidgetTest::initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    QDir::setCurrent(dir_.path());
    QVERIFY(InitLog((dir_.path() + "/tav.log").toUtf8().constData()) != 0 || true);
    QCOMPARE(InitModelEngine(), 1);
    model_ = dir_.path() + "/two.sym";
    QFile f(model_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("addperiod <name> \"P1\"\n"
            "addcommodity <name> \"Steel\"\n"
            "addnode <type> \"Supply\" <name> \"S1\" <x> 100 <y> 100\n"
            "addnode <type> \"Demand\" <name> \"D1\" <x> 300 <y> 100\n"
            "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
            "addattach <node> \"D1\" <commodity> \"Steel\" <in> True\n"
            "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\"\n");
    f.close();
    LoadIcons();
    InstallDrawIconMethods();
    RegisterDisplayEngineHooks();
    DisplayHooks().warning = [](QWidget*, const QString& text) { g_warnings << text; };
    DisplayHooks().setStatusText = [](const QString& text) { g_status = text; };
    SetGdFlowLevelSource([](Arc* arc, double* flow) {
        *flow = reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow;
        return true;
    });
}

// The display's start installs an icon body over every node type's aborting placeholder.
void DisplayWidgetTest::everyNodeTypeHasItsIconBody() {
    int placeholders = 0;
    for (uint32_t i = 0; i < PendingSlotRowCount; ++i) {
        const PendingSlotRow& row = PendingSlotRows[i];
        if (row.slot != SlotDrawIcon) continue;
        ++placeholders;
        const int32_t id = FindNodeClassByName(row.className);
        QVERIFY2(id >= 0, row.className);
        QVERIFY2(LSMethodOf(LSTable(), id, SlotDrawIcon) != row.function, row.className);
        QVERIFY2(LSHasMethod(LSTable(), id, SlotDrawIcon), row.className);
    }
    QCOMPARE(placeholders, GetNodeClassCount() - 1);  // every node type, Node itself aside
}

void DisplayWidgetTest::load(const QString& path) {
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", path.toUtf8().constData()}), 1);
}

void DisplayWidgetTest::init() {
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    interactionMode = 0;
    load(model_);
    g_warnings.clear();
    g_status.clear();
    w_ = new GDisplayWidget(nullptr, "display");
    w_->resize(500, 300);
    SetDisplayWidget(w_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_));
    w_->setGraph(CurrentModelRoot()->topGraph);
    w_->setArcDrawMode(1);
    w_->setNodeDrawMode(1);
    applyFilters(0);
}

void DisplayWidgetTest::cleanup() {
    SetDisplayWidget(nullptr);
    delete w_;
    w_ = nullptr;
}

void DisplayWidgetTest::applyFilters(uint32_t flags) {
    CurrentModelRoot()->displayOptions = flags;
    GdApplyDisplayFilters(&w_->view());
    w_->repaint();
}

QImage DisplayWidgetTest::grab() { return w_->grab().toImage(); }

QImage DisplayWidgetTest::cached() {
    QCoreApplication::processEvents();
    return w_->picture().toImage();
}

bool DisplayWidgetTest::cachedIsFresh() {
    const QImage kept = cached();
    return kept == fresh();
}

QImage DisplayWidgetTest::fresh() {
    w_->invalidatePicture();
    w_->repaint();
    return w_->picture().toImage();
}

Node* DisplayWidgetTest::node(const char* name) const {
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
}

QPoint DisplayWidgetTest::screen(Node* n, int dx, int dy) const {
    return QPoint(GdWorldToPixelX(w_->view(), n->x) + dx, GdWorldToPixelY(w_->view(), n->y) + dy);
}

AttachLink* DisplayWidgetTest::linkOf(Node* n, bool input) const {
    for (auto* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && (l->attach->direction == 1) == input) return l;
    return nullptr;
}

QPoint DisplayWidgetTest::markerCentre(AttachLink* l) const {
    int32_t ox, oy;
    GdAttachOffset(l, &ox, &oy);
    return screen(l->node, ox + 4, oy + 4);
}

// The colour at the point or one pixel above or below it (a thin line rounds to either).
QColor DisplayWidgetTest::pixelNear(const QImage& image, double x, double y, const QColor& want) const {
    const int px = static_cast<int>(x), py = static_cast<int>(std::lround(y));
    for (int d : {0, -1, 1})
        if (image.pixelColor(px, py + d) == want) return want;
    return image.pixelColor(px, py);
}

QString DisplayWidgetTest::writeModel(const char* name, const char* text) const {
    const QString path = dir_.path() + "/" + QString::fromUtf8(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0) return {};
    f.close();
    return f.error() == QFileDevice::NoError ? path : QString();
}

QString DisplayWidgetTest::logText() const {
    QFile f(dir_.path() + "/tav.log");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void DisplayWidgetTest::arcHalvesAndSelectedColours() {
    Node* s = node("S1");
    Node* d = node("D1");
    QVERIFY(s && d);
    QImage image = grab();
    // Both boxes are painted: a panel pixel of each is not the white background.
    QVERIFY(image.pixelColor(screen(s, 12, 3)) != QColor(Qt::white));
    QVERIFY(image.pixelColor(screen(d, 14, 3)) != QColor(Qt::white));
    double x1, y1, x2, y2;
    GdArcEndPoints(w_->view(), firstArc(), &x1, &y1, &x2, &y2);
    const double qx = x1 + (x2 - x1) / 4, qy = y1 + (y2 - y1) / 4;
    const double tx = x1 + 3 * (x2 - x1) / 4, ty = y1 + 3 * (y2 - y1) / 4;
    QCOMPARE(pixelNear(image, qx, qy, QColor(102, 153, 255)), QColor(102, 153, 255));
    QCOMPARE(pixelNear(image, tx, ty, QColor(153, 204, 255)), QColor(153, 204, 255));
    GdSetFlags(&firstArc()->base, ObjFlagSelected, 0);
    w_->repaint();
    image = grab();
    QCOMPARE(pixelNear(image, qx, qy, QColor(204, 153, 51)), QColor(204, 153, 51));
    QCOMPARE(pixelNear(image, tx, ty, QColor(255, 204, 102)), QColor(255, 204, 102));
    // Fat arcs with a flow draw a band as wide as 40 pixels at the largest flow.
    reinterpret_cast<ArcBkt*>(firstArc()->currentBucket)->flow = 10;
    applyFilters(GdFatArcs);
    QCOMPARE(GdArcWidth(firstArc()), 40);
    image = grab();
    const QColor inBand = image.pixelColor(static_cast<int>((x1 + x2) / 2), static_cast<int>((y1 + y2) / 2) + 15);
    QVERIFY2(inBand != QColor(Qt::white), "the band covers 15 pixels below the line");
}

void DisplayWidgetTest::zeroScaleBecomesOneAndRepaints() {
    QSignalSpy painted(w_, &GDisplayWidget::postRedraw);
    double s = 0.0;
    w_->setScale(s);
    QCOMPARE(s, 1.0);
    QCOMPARE(w_->scale(), 1.0);
    QVERIFY(painted.count() >= 1);
    // The same scale again: no repaint.
    painted.clear();
    double same = 1.0;
    w_->setScale(same);
    QCOMPARE(painted.count(), 0);
}

void DisplayWidgetTest::filtersHideArcsAndTheirHits() {
    Arc* arc = firstArc();
    double x1, y1, x2, y2;
    GdArcEndPoints(w_->view(), arc, &x1, &y1, &x2, &y2);
    const QPoint mid(static_cast<int>((x1 + x2) / 2), static_cast<int>(std::lround((y1 + y2) / 2)));
    reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow = 0;
    applyFilters(GdHideUnusedArcs);
    QVERIFY(!(arc->base.flags & ObjFlagVisible));
    QSignalSpy hits(w_, &GDisplayWidget::NodeArcSelected);
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, mid);
    QCOMPARE(hits.count(), 1);
    QCOMPARE(hits.at(0).at(0).toBool(), false);
    QVERIFY(!(arc->base.flags & ObjFlagSelected));
    applyFilters(0);
    QVERIFY(arc->base.flags & ObjFlagVisible);
    QCOMPARE(GdFindArcAt(&w_->view(), mid.x(), mid.y() + 5), arc);
    QCOMPARE(GdFindArcAt(&w_->view(), mid.x(), mid.y() + 8), static_cast<Arc*>(nullptr));
    hits.clear();
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, mid + QPoint(0, 3));
    QCOMPARE(hits.count(), 1);
    QCOMPARE(hits.at(0).at(0).toBool(), true);
    QVERIFY(arc->base.flags & ObjFlagSelected);
    QVERIFY(arc->currentBucket->base.flags & ObjFlagSelected);
}

void DisplayWidgetTest::hideAllArcsWithLonelyNodesHidesBothNodes() {
    Node* s = node("S1");
    applyFilters(GdHideAllArcs | GdHideLonelyNodes);
    QVERIFY(!(s->base.flags & ObjFlagVisible));
    QVERIFY(!(node("D1")->base.flags & ObjFlagVisible));
    const QImage image = grab();
    QCOMPARE(image.pixelColor(screen(s, 12, 3)), QColor(Qt::white));
    QCOMPARE(GdTrackNodeUnderPoint(&w_->view(), screen(s, 5, 5).x(), screen(s, 5, 5).y()), static_cast<Node*>(nullptr));
}

void DisplayWidgetTest::bandAndClickSelection() {
    Node* s = node("S1");
    Node* d = node("D1");
    QSignalSpy hits(w_, &GDisplayWidget::NodeArcSelected);
    QSignalSpy selections(w_, &GDisplayWidget::selected);
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(w_, QPoint(200, 100));
    QTest::mouseMove(w_, QPoint(460, 200));
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, QPoint(460, 200));
    QCOMPARE(hits.count(), 1);
    QCOMPARE(hits.at(0).at(0).toBool(), true);
    QCOMPARE(selections.count(), 1);
    QVERIFY(s->base.flags & ObjFlagSelected);
    QVERIFY(d->base.flags & ObjFlagSelected);
    QCOMPARE(interactionMode, 0);
    // The mark sits at the band's bottom-right corner.
    QCOMPARE(w_->markX(), GdPixelToWorldX(w_->view(), 460));
    // A click selects only what is under it (the band deselects the rest first).
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, screen(d, 14, 4));
    QVERIFY(d->base.flags & ObjFlagSelected);
    QVERIFY(!(s->base.flags & ObjFlagSelected));
    QVERIFY(!(firstArc()->base.flags & ObjFlagSelected));
}

void DisplayWidgetTest::hoverShowsTheNodeText() {
    Node* s = node("S1");
    LSSetString(&s->name, "N1");
    LSSetString(&s->integrationId, "42");
    const QPoint p = screen(s, 6, 4);
    QTest::mouseMove(w_, p);
    QTest::mouseMove(w_, p + QPoint(1, 0));
    QCOMPARE(g_status, QStringLiteral("Supply: N1(42)"));
    QCOMPARE(w_->currentNode(), s);
    // The arc's text is filled in one pass: a name holding "%2" is shown as typed.
    Arc* arc = firstArc();
    LSSetString(&arc->name, "Lane %1");
    LSSetString(&arc->commodity->name, "Steel 50%2B");
    LSSetString(&arc->commodity->commodityId, "C9");
    QCOMPARE(GdArcStatusText(arc), QStringLiteral("Arc: Lane %1  From: N1(42)  To: D1()  Commodity: Steel 50%2B(C9)"));
    LSSetString(&s->integrationId, "");
    QCOMPARE(GdNodeStatusText(s), QStringLiteral("Supply: N1"));
    // A fast move skips the hover work; resting on empty space clears the text.
    QTest::mouseMove(w_, QPoint(480, 280));
    QTest::mouseMove(w_, QPoint(481, 280));
    QCOMPARE(g_status, QString());
}

void DisplayWidgetTest::shiftDragMovesTheSelection() {
    Node* s = node("S1");
    Node* d = node("D1");
    double scale = 0.7;
    w_->setScale(scale);
    w_->repaint();
    for (Node* n : {s, d}) GdSetFlags(&n->base, ObjFlagSelected, 0);
    SetDocumentModified(false);
    const QPoint start = screen(s, 5, 5);
    QTest::mousePress(w_, Qt::LeftButton, Qt::ShiftModifier, start);
    QCOMPARE(interactionMode, 3);
    QTest::mouseMove(w_, start + QPoint(35, 14));
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::ShiftModifier, start + QPoint(35, 14));
    const int32_t dx = s->x - 100, dy = s->y - 100;
    QVERIFY2(std::abs(dx - 50) <= 2 && std::abs(dy - 20) <= 2, qPrintable(QStringLiteral("%1 %2").arg(dx).arg(dy)));
    QCOMPARE(d->x - 300, dx);
    QCOMPARE(d->y - 100, dy);
    QVERIFY(IsDocumentModified());
    QCOMPARE(interactionMode, 0);
}

// A model can store a scale far below what a fit gives (the reader takes down to about 1e-8): a
// drag across the page is then more world units than an int holds. A block, which the drag lets
// leave the world, stops at the world's edge on the side it was dragged to; a pan there stays at
// the left and top edge.
void DisplayWidgetTest::dragAtATinyScaleStopsAtTheWorldEdge() {
    const QString tiny = dir_.path() + "/tiny.sym";
    {
        QFile out(tiny);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("addperiod <name> \"P1\"\n"
                  "addnode <type> \"Supply\" <name> \"S1\" <x> 100 <y> 100\n"
                  "addnode <type> \"Demand\" <name> \"D1\" <x> 100000000 <y> 100000000\n"
                  "addnodetoset \"B1\" \"S1\"\n"
                  "blockset \"B1\"\n"
                  "addnode <type> \"Block\" <name> \"B1\" <x> 100 <y> 100\n"
                  "addroot <scale> 1e-7\n");
    }
    load(tiny);
    w_->setGraph(CurrentModelRoot()->topGraph);
    RestoreViewFromModel();
    QCOMPARE(w_->scale(), 1e-7);
    Node* b = node("B1");
    QVERIFY(b);
    GdSetFlags(&b->base, ObjFlagSelected, 0);
    w_->repaint();
    // B1 is drawn at the top-left corner at this scale, D1 ten pixels further.
    QTest::mousePress(w_, Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 1));
    QCOMPARE(interactionMode, 3);
    QCOMPARE(static_cast<int>(w_->draggedNodes().size()), 1);
    QTest::mouseMove(w_, QPoint(301, 251));
    w_->repaint();
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::ShiftModifier, QPoint(301, 251));
    QVERIFY2(b->x > 2000000000 && b->y > 2000000000, qPrintable(QStringLiteral("%1 %2").arg(b->x).arg(b->y)));
    QCOMPARE(interactionMode, 0);
    QTest::mousePress(w_, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 150));
    QCOMPARE(interactionMode, 5);
    QTest::mouseMove(w_, QPoint(150, 120));
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 120));
    QVERIFY(w_->originX() >= 0 && w_->originY() >= 0);
}

void DisplayWidgetTest::releaseWithoutMovementChangesNothing() {
    Node* s = node("S1");
    SetDocumentModified(false);
    const QPoint p = screen(s, 5, 5);
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(s->x, 100);
    QCOMPARE(s->y, 100);
    QVERIFY(!IsDocumentModified());
}

// The insertion mark (where the node dialog creates the next node) goes to the point where a drag
// or a refused rubber arc ended; an arc that was made leaves it where the arc was started.
void DisplayWidgetTest::gestureEndMovesTheInsertionMark_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("markAtRelease");
    QTest::newRow("node dragged") << "drag" << true;
    QTest::newRow("arc onto its own node") << "self" << true;
    QTest::newRow("arc onto empty space") << "empty" << true;
    QTest::newRow("arc made") << "arc" << false;
}

void DisplayWidgetTest::gestureEndMovesTheInsertionMark() {
    QFETCH(QString, gesture);
    QFETCH(bool, markAtRelease);
    Node* s = node("S1");
    Node* d = node("D1");
    if (gesture == QLatin1String("arc")) DeleteArc(CurrentModelRoot()->topGraph, firstArc());
    w_->repaint();
    const QPoint press = gesture == QLatin1String("drag") ? screen(s, 5, 5) : markerCentre(linkOf(s, false));
    QPoint release;
    if (gesture == QLatin1String("drag")) release = press + QPoint(35, 14);
    else if (gesture == QLatin1String("self")) release = screen(s, 5, 5);
    else if (gesture == QLatin1String("empty")) release = QPoint(250, 250);
    else release = screen(d, 20, 5);
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, press);
    QCOMPARE(interactionMode, gesture == QLatin1String("drag") ? 3 : 4);
    const int32_t pressX = GdPixelToWorldX(w_->view(), press.x()), pressY = GdPixelToWorldY(w_->view(), press.y());
    QCOMPARE(w_->markX(), pressX);
    QCOMPARE(w_->markY(), pressY);
    QTest::mouseMove(w_, release);
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(interactionMode, 0);
    QVERIFY(firstArc() != nullptr);  // kept, or made by the "arc" gesture
    const QPoint mark = markAtRelease ? release : press;
    QCOMPARE(w_->markX(), GdPixelToWorldX(w_->view(), mark.x()));
    QCOMPARE(w_->markY(), GdPixelToWorldY(w_->view(), mark.y()));
    if (gesture == QLatin1String("self"))
        QCOMPARE(g_warnings, QStringList{QStringLiteral("Cannot directly connect a node to itself.")});
    else
        QVERIFY(g_warnings.isEmpty());
}

// U and B open and close the block under the pointer where it is now, not where the last hover
// saw it: a drag, a pan or a zoom tool moves the pointer without a hover.
void DisplayWidgetTest::blockKeysActWhereThePointerIs() {
    Graph* graph = CurrentModelRoot()->topGraph;
    GdSetFlags(&node("D1")->base, 0, ObjFlagSelected);
    GdSetFlags(&node("S1")->base, ObjFlagSelected, 0);
    QVERIFY(GdBlockNodes(w_, graph, "B1", nullptr, 1) != nullptr);
    w_->repaint();
    auto block = [graph]() -> Node* {
        for (Node* n = graph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->base.base.base.classId == ClassBlock) return n;
        return nullptr;
    };
    QVERIFY(block() != nullptr);
    const QPoint onBlock = screen(block(), 5, 5);
    const QPoint empty(250, 250);
    // A hover seen at one place while the pointer rests at another.
    auto pointer = [this](const QPoint& hovered, const QPoint& at) {
        for (const QPoint& p : {hovered, hovered + QPoint(1, 0)}) {
            QMouseEvent move(QEvent::MouseMove, p, w_->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w_, &move);
        }
        QCursor::setPos(w_->mapToGlobal(at));
    };
    struct Case {
        const char* what;
        QPoint hovered, at;
        Qt::Key key;
        bool blockAfter;
    };
    const Case cases[] = {
        {"U off the block keeps it", onBlock, empty, Qt::Key_U, true},
        {"U on the block opens it", empty, onBlock, Qt::Key_U, false},
        {"B off its nodes leaves it open", onBlock, empty, Qt::Key_B, false},
        {"B on one of its nodes closes it", empty, onBlock, Qt::Key_B, true},
    };
    for (const Case& c : cases) {
        w_->repaint();
        pointer(c.hovered, c.at);
        QTest::keyClick(w_, c.key);
        QVERIFY2((block() != nullptr) == c.blockAfter, c.what);
    }
}

void DisplayWidgetTest::rubberArcCreatesAndRefuses() {
    Node* s = node("S1");
    Node* d = node("D1");
    DeleteArc(CurrentModelRoot()->topGraph, firstArc());
    QCOMPARE(firstArc(), static_cast<Arc*>(nullptr));
    w_->repaint();
    SetDocumentModified(false);
    auto dragFromOutput = [&](const QPoint& to) {
        const QPoint from = markerCentre(linkOf(s, false));
        QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, from);
        QCOMPARE(interactionMode, 4);
        QTest::mouseMove(w_, to);
        QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(interactionMode, 0);
    };
    // Over an attach point the cursor is a cross of two thick diagonals, its own mirror image left
    // to right, every corner set.
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, markerCentre(linkOf(s, false)));
    const QImage cross = w_->cursor().bitmap().toImage();
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, markerCentre(linkOf(s, false)));
    g_warnings.clear();
    QCOMPARE(cross.size(), QSize(32, 32));
    QCOMPARE(cross, cross.mirrored(true, false));
    for (const QPoint corner : {QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        QCOMPARE(cross.pixel(corner), cross.pixel(0, 0));
    QVERIFY(cross.pixel(15, 0) != cross.pixel(0, 0));
    dragFromOutput(screen(d, 20, 5));
    Arc* arc = firstArc();
    QVERIFY(arc != nullptr);
    QCOMPARE(arc->fromLink, linkOf(s, false));
    QCOMPARE(arc->toLink, linkOf(d, true));
    QVERIFY(arc->base.flags & ObjFlagVisible);
    QVERIFY(IsDocumentModified());
    QVERIFY(g_warnings.isEmpty());
    QVERIFY(logText().contains(QStringLiteral("Interactive Arc Add to \"D1\"")));
    w_->repaint();
    dragFromOutput(screen(d, 20, 5));
    QCOMPARE(g_warnings, QStringList{QStringLiteral("Nodes are already connected for this commodity.")});
    g_warnings.clear();
    dragFromOutput(screen(s, 5, 5));
    QCOMPARE(g_warnings, QStringList{QStringLiteral("Cannot directly connect a node to itself.")});
    // Starting from the input of D1 the arc is turned round: it is found again as the same arc.
    g_warnings.clear();
    const QPoint from = markerCentre(linkOf(d, true));
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, screen(s, 5, 5));
    QCOMPARE(g_warnings, QStringList{QStringLiteral("Nodes are already connected for this commodity.")});
}

void DisplayWidgetTest::storageLevelArcTakesTheStorageLevelUnit() {
    const QString path = writeModel("levels.sym", "addperiod <name> \"P1\"\n"
            "adduom kg\nadduom t\naddcommodity <name> Steel <planningUom> kg\n"
            "adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 1 <planningFactor> 1000\n"
            "addnode <type> \"Storage\" <name> \"ST\" <x> 100 <y> 100\n"
            "addnode <type> \"Demand\" <name> \"DL\" <x> 300 <y> 100\n"
            "addattach <node> \"ST\" <commodity> \"Steel\" <in> True\n"
            "addattach <node> \"DL\" <commodity> \"-Storage Level\" <in> True\n");
    QVERIFY(!path.isEmpty());
    load(path);
    w_->setGraph(CurrentModelRoot()->topGraph);
    applyFilters(0);
    Node* st = node("ST");
    Node* dl = node("DL");
    QVERIFY(st && dl);
    auto* storage = reinterpret_cast<Storage*>(st);
    // Levels in tonnes, flows in kilograms: the arc takes the level unit.
    LSSetString(&storage->storageLevelUom, "t");
    LSSetString(&st->uom, "kg");
    AttachLink* from = nullptr;
    for (auto* l = st->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->commodity && QByteArray(l->attach->commodity->name) == "-Storage Level") from = l;
    QVERIFY(from);
    AttachLink* to = linkOf(dl, true);
    QVERIFY(to);
    w_->repaint();
    const QPoint start = markerCentre(from);
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(w_, screen(dl, 20, 5));
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, screen(dl, 20, 5));
    Arc* arc = firstArc();
    QVERIFY2(arc != nullptr, qPrintable(g_warnings.join(';')));
    QCOMPARE(QByteArray(arc->uom), QByteArray("t"));
    QCOMPARE(QByteArray(dl->uom), QByteArray("t"));
}

void DisplayWidgetTest::rubberArcOutOfTheWindowDropsTheAttachPoint() {
    Node* s = node("S1");
    DeleteArc(CurrentModelRoot()->topGraph, firstArc());
    w_->repaint();
    SetDocumentModified(false);
    const QPoint from = markerCentre(linkOf(s, false));
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, QPoint(-20, 10));
    QCOMPARE(linkOf(s, false), static_cast<AttachLink*>(nullptr));
    QVERIFY(IsDocumentModified());
    // Released over empty space inside the window: nothing happens.
    Node* d = node("D1");
    w_->repaint();
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, markerCentre(linkOf(d, true)));
    SetDocumentModified(false);  // the press deselected S1, which counts as an edit
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, QPoint(250, 250));
    QVERIFY(linkOf(d, true) != nullptr);
    QVERIFY(!IsDocumentModified());
}

void DisplayWidgetTest::storedViewSurvivesSaveAndLoad() {
    // The stored scale is cut to (0, 1] by the reader; the origin must stay inside the scroll range.
    GDResize(w_, 0.8, 40, 0);
    StoreViewInModel();
    Root* root = CurrentModelRoot();
    QCOMPARE(root->scale, 0.8);
    QCOMPARE(root->xCorner, 40);
    QCOMPARE(root->yCorner, 0);
    const QString saved = dir_.path() + "/saved.sym";
    QCOMPARE(Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
    load(saved);
    GDResize(w_, 1.0, 0, 0);
    w_->setGraph(CurrentModelRoot()->topGraph);
    RestoreViewFromModel();
    QCOMPARE(w_->scale(), 0.8);
    QCOMPARE(w_->originX(), 40);
    QCOMPARE(w_->originY(), 0);
    // In Report mode the model's stored view is left alone.
    GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    GDResize(w_, 1.5, 7, 7);
    StoreViewInModel();
    QCOMPARE(CurrentModelRoot()->scale, 0.8);
    QCOMPARE(CurrentModelRoot()->xCorner, 40);
}

void DisplayWidgetTest::deletingTheCurrentNodeMovesToItsPredecessor() {
    Node* d = node("D1");
    const QPoint p = screen(d, 14, 4);
    QTest::mouseMove(w_, p);
    QTest::mouseMove(w_, p + QPoint(1, 0));
    QCOMPARE(w_->currentNode(), d);
    Node* before = reinterpret_cast<Node*>(Lk(d)->prev);
    DeleteNode(CurrentModelRoot()->topGraph, d);
    QCOMPARE(w_->currentNode(), before);
    int32_t bw, bh;
    GdNodeBox(d, &bw, &bh);  // the address only: the table forgot it
    QCOMPARE(bw, 0);
    w_->repaint();  // nothing of the deleted node is drawn or dereferenced
}

void DisplayWidgetTest::scaleModelToFitUsesDrawnBoxes() {
    Node* s = node("S1");
    Node* d = node("D1");
    int32_t sw, sh, dw, dh;
    GdNodeBox(s, &sw, &sh);
    GdNodeBox(d, &dw, &dh);
    QVERIFY(sw > 0 && dw > 0);
    // A window narrower than the model, so that the fit scale stays below full size.
    ScaleModelToFit(100, 1000);
    // Width 300 - 100 plus the widest drawn box (not the 120 of an undrawn model) and one.
    QCOMPARE(CurrentModelRoot()->scale, std::min(100.0 / (200 + std::max(sw, dw) + 1), 1000.0 / (std::max(sh, dh) + 1)));
}

void DisplayWidgetTest::nameRepairRedrawsTheNewBox() {
    Node* s = node("S1");
    Node* d = node("D1");
    int32_t before, h;
    GdNodeBox(s, &before, &h);
    // A clash with D1 renames S1 to "D1_<id>": a wider label, box recomputed by the repair itself.
    LSSetString(&s->name, "D1");
    const int32_t row = FindFieldByLabel(ClassSupply, "Name");
    QVERIFY(row >= 0);
    FieldRef ref{s, &ClassFieldTable(ClassSupply).rows[row]};
    // No message box is registered: the repair's critical message goes to the log.
    QCOMPARE(ValidateNodeFields(&s->base.base.base, &ref, nullptr), uint8_t{0});
    QVERIFY(QString::fromUtf8(s->name).startsWith(QStringLiteral("D1_")));
    int32_t after;
    GdNodeBox(s, &after, &h);
    QVERIFY(after > before);
    QVERIFY(d != s);
}

void DisplayWidgetTest::loadingAnotherModelShowsItsGraph() {
    // Hover and pick memory of the old model must not survive its deletion.
    const QPoint p = screen(node("D1"), 14, 4);
    QTest::mouseMove(w_, p);
    QTest::mouseMove(w_, p + QPoint(1, 0));
    QVERIFY(w_->currentNode() != nullptr);
    load(model_);
    QCOMPARE(w_->graph(), CurrentModelRoot()->topGraph);
    QCOMPARE(w_->currentNode(), static_cast<Node*>(nullptr));
    int32_t bw, bh;
    GdNodeBox(node("S1"), &bw, &bh);
    QVERIFY(bw > 0);
    // Period changes during the load and after it filter the new graph.
    w_->repaint();
    QVERIFY(node("S1")->base.flags & ObjFlagDrawn);
}

void DisplayWidgetTest::zoomByClickCentresAndRepeats() {
    interactionMode = 8;
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, QPoint(400, 250));
    QCOMPARE(w_->scale(), 1.2);
    QCOMPARE(CurrentModelRoot()->scale, 1.2);
    // The clicked world point (400, 250) is the new centre: origin x = trunc(400 - 500 / 2.4).
    QCOMPARE(w_->originX(), 191);
    QCOMPARE(interactionMode, 8);  // zoom by click stays armed
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, QPoint(400, 250));
    QCOMPARE(w_->scale(), 1.2 * 1.2);
    // Zooming out near the top-left corner would put the origin below 0: it becomes (0, 0).
    interactionMode = 9;
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(w_->scale(), 1.2 * 1.2 * 0.8);
    QCOMPARE(w_->originX(), 0);
    QCOMPARE(w_->originY(), 0);
    QCOMPARE(interactionMode, 9);
    interactionMode = 0;
}

void DisplayWidgetTest::zoomRefusedAtTheWorldEdge() {
    w_->setOriginX(2147481000);
    interactionMode = 8;
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, QPoint(450, 150));
    QCOMPARE(w_->scale(), 1.0);
    QCOMPARE(w_->originX(), 2147481000);
    // Zooming out stops at the smallest scale the model file keeps, so a save and a load give the
    // view back instead of a refused scale.
    w_->setOriginX(0);
    double small = 1.1e-8;
    w_->setScale(small);
    CurrentModelRoot()->scale = small;
    interactionMode = 9;
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    QCOMPARE(w_->scale(), 1.1e-8);
    QCOMPARE(CurrentModelRoot()->scale, 1.1e-8);
    interactionMode = 0;
    const QString saved = dir_.path() + "/small.sym";
    QCOMPARE(Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
    load(saved);
    QVERIFY(std::abs(CurrentModelRoot()->scale - 1.1e-8) < 1e-13);
    // Above it, zooming out goes on.
    double larger = 2e-8;
    w_->setScale(larger);
    interactionMode = 9;
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    QCOMPARE(w_->scale(), 2e-8 * 0.8);
    interactionMode = 0;
}

void DisplayWidgetTest::panMovesTheViewOnReleaseOnly() {
    QTest::mousePress(w_, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 150));
    QCOMPARE(interactionMode, 5);
    QCOMPARE(static_cast<int>(w_->draggedNodes().size()), 2);  // both nodes are near the view
    QTest::mouseMove(w_, QPoint(150, 120));
    QCOMPARE(w_->originX(), 0);  // the outlines follow, the view waits
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 120));
    QCOMPARE(w_->originX(), 50);
    // 30 down, then pulled back to the end of the scroll range (page 300 of 200 + the graph's height).
    QVERIFY(w_->originY() > 0 && w_->originY() <= 30);
    QCOMPARE(interactionMode, 0);
    QVERIFY(w_->draggedNodes().empty());
}

void DisplayWidgetTest::createdNodesAreCentredNamedAndAnnounced() {
    int added = 0;
    const uint32_t handler = RegisterChangeHandler(
        ClassSupply, [](void*, void* context, const ChangeEvent* e) { *static_cast<int*>(context) += e->events == 2; },
        &added, 2, 0);
    SetDocumentModified(false);
    w_->createNode(200, 200, ClassSupply);
    w_->createNode(200, 200, ClassSupply);
    UnregisterChangeHandler(handler);
    Graph* g = CurrentModelRoot()->topGraph;
    std::vector<Node*> created;
    for (Node* n = g->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next))
        if (QString::fromUtf8(n->name).startsWith(QStringLiteral("Unnamed_Supply"))) created.push_back(n);
    QCOMPARE(static_cast<int>(created.size()), 2);
    QVERIFY(QString::fromUtf8(created[0]->name) != QString::fromUtf8(created[1]->name));
    int32_t bw, bh;
    GdNodeBox(created[0], &bw, &bh);
    QCOMPARE(created[0]->x, static_cast<int32_t>(200 - bw * 0.5));
    QCOMPARE(created[0]->y, static_cast<int32_t>(200 - bh * 0.5));
    QVERIFY(created[0]->base.flags & ObjFlagSelected);
    QVERIFY(created[0]->base.flags & ObjFlagVisible);
    QVERIFY(IsDocumentModified());
    QCOMPARE(added, 2);
    // Without a displayed graph nothing is created.
    w_->setGraph(nullptr);
    w_->createNode(10, 10, ClassSupply);
    int count = 0;
    for (Node* n = g->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next)) ++count;
    QCOMPARE(count, 4);
}

// A change in a small part of a coarse view reads that part of the kept scene again: the picture
// equals one drawn from scratch. What changed off screen meanwhile (no paint told of it) is read
// again once the view goes there, not drawn from the kept scene.
void DisplayWidgetTest::coarseSceneReadsAgainOnlyWhatItCanTrust() {
    const QString path = writeModel("three.sym", "addperiod <name> \"P1\"\naddcommodity <name> \"Steel\"\n"
            "addnode <type> \"Supply\" <name> \"S1\" <x> 100 <y> 100\n"
            "addnode <type> \"Demand\" <name> \"D1\" <x> 300 <y> 100\n"
            "addnode <type> \"Supply\" <name> \"X\" <x> 3000 <y> 300\n"
            "addnode <type> \"Demand\" <name> \"Y\" <x> 3400 <y> 300\n"
            "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
            "addattach <node> \"D1\" <commodity> \"Steel\" <in> True\n"
            "addattach <node> \"X\" <commodity> \"Steel\" <in> False\n"
            "addattach <node> \"Y\" <commodity> \"Steel\" <in> True\n"
            "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\"\n"
            "addarc <commodity> \"Steel\" <from> \"X\" <to> \"Y\"\n");
    QVERIFY(!path.isEmpty());
    load(path);
    w_->setGraph(CurrentModelRoot()->topGraph);
    double s = w_->view().coarseScale / 2;
    w_->setScale(s);
    QVERIFY(GdViewIsCoarse(w_->view()));
    QVERIFY(cachedIsFresh());
    auto moveNode = [this](Node* n, int32_t dy) {
        w_->showRootGraph();
        GdDamageVisibleNode(&w_->view(), n);
        for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) GdDamageVisibleArc(&w_->view(), a);
        n->y += dy;
        GdDamageVisibleNode(&w_->view(), n);
        for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) GdDamageVisibleArc(&w_->view(), a);
        w_->updateDamageRect();
    };
    // On screen: the supply and its arc moved down.
    const int renders = w_->pictureRenders();
    moveNode(node("S1"), 400);
    const QImage moved = cached();
    QVERIFY(w_->pictureRenders() > renders);
    QCOMPARE(moved, fresh());
    // Scrolled so that only X is on screen: S1 and its arc move unseen, then X moves in view.
    w_->setOriginX(1500);
    QTest::qWait(400);
    moveNode(node("S1"), -250);
    const int before = w_->pictureRenders();
    moveNode(node("X"), 200);
    QCoreApplication::processEvents();
    QVERIFY(w_->pictureRenders() > before);
    // Back to the start: S1's arc is drawn where it is now (once the shifted picture has settled).
    w_->setOriginX(0);
    QTest::qWait(400);
    const QImage back = cached();
    QCOMPARE(back, fresh());
    QVERIFY(back != moved);
}

// The four pick lists of a selection as the flag walks over every bucket build them, against the
// widget's; and the selected buckets of the whole model.
namespace {

using Lists = std::vector<std::vector<const void*>>;

int PushTo(void* context, void* object) {
    static_cast<std::vector<const void*>*>(context)->insert(static_cast<std::vector<const void*>*>(context)->begin(), object);
    return 0;
}

Lists WalkLists(Graph* g) {
    Lists l(4);
    ForEachNodeBucketWithFlags(g, ObjFlagSelected, PushTo, &l[0]);
    ForEachArcBucketWithFlags(g, ObjFlagSelected, PushTo, &l[1]);
    ForEachNodeWithFlaggedBucket(g, ObjFlagSelected, PushTo, &l[2]);
    ForEachArcWithFlaggedBucket(g, ObjFlagSelected, PushTo, &l[3]);
    return l;
}

Lists ViewLists(const GdView& v) {
    Lists l(4);
    int k = 0;
    for (Element* head : {v.pickedNodeBuckets, v.pickedArcBuckets, v.pickedNodes, v.pickedArcs}) {
        for (Element* e = head; e != nullptr; e = GdNextPicked(e)) l[k].push_back(e);
        ++k;
    }
    return l;
}

// "S1/0" for S1's bucket of the first period, "S1" for the object; arcs by their two ends.
QStringList SelectedNames(Graph* g) {
    QStringList names;
    auto name = [](Element* o) -> QString {
        if (ObjIsA(o, ClassArc)) {
            Arc* a = reinterpret_cast<Arc*>(o);
            return QStringLiteral("%1-%2").arg(a->fromLink->node->name, a->toLink->node->name);
        }
        return QString::fromUtf8(reinterpret_cast<Node*>(o)->name);
    };
    auto add = [&](Element* o, Bucket* first) {
        if (o->flags & ObjFlagSelected) names << name(o);
        int k = 0;
        for (Bucket* b = first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next), ++k)
            if (b->base.flags & ObjFlagSelected) names << QStringLiteral("%1/%2").arg(name(o)).arg(k);
    };
    for (Node* n = g->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next)) add(&n->base, n->firstBucket);
    for (Arc* a = g->firstArc; a != nullptr; a = reinterpret_cast<Arc*>(a->base.base.next)) add(&a->base, a->firstBucket);
    names.sort();
    return names;
}

}  // namespace

// Clicks, Shift-clicks, bands and clicks on nothing, mixed with selection changes made elsewhere: the
// selection a click leaves is the rule's whatever the widget trusted (the last selection it made, or
// a walk over every bucket), the pick lists are the walks', and the kept picture is a fresh one.
void DisplayWidgetTest::clickSelectionStaysExact() {
    const QString path = writeModel("four.sym", "addperiod <name> \"P1\"\naddperiod <name> \"P2\"\naddperiod <name> \"P3\"\n"
            "addcommodity <name> \"Steel\"\n"
            "addnode <type> \"Supply\" <name> \"S1\" <x> 60 <y> 40\n"
            "addnode <type> \"Demand\" <name> \"D1\" <x> 300 <y> 40\n"
            "addnode <type> \"Supply\" <name> \"S2\" <x> 60 <y> 200\n"
            "addnode <type> \"Demand\" <name> \"D2\" <x> 300 <y> 200\n"
            "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
            "addattach <node> \"S2\" <commodity> \"Steel\" <in> False\n"
            "addattach <node> \"D1\" <commodity> \"Steel\" <in> True\n"
            "addattach <node> \"D2\" <commodity> \"Steel\" <in> True\n"
            "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\"\n"
            "addarc <commodity> \"Steel\" <from> \"S2\" <to> \"D2\"\n"
            "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D2\"\n");
    QVERIFY(!path.isEmpty());
    load(path);
    w_->setGraph(CurrentModelRoot()->topGraph);
    w_->computeAllNodeGeometry();
    applyFilters(0);
    Root* root = CurrentModelRoot();
    Graph* g = root->topGraph;
    auto click = [this](const char* name, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(w_, Qt::LeftButton, mods, screen(node(name), 14, 4));
    };
    // A fresh picture is a model change for the widget: it is compared where the next click is not
    // meant to trust the last selection.
    auto check = [&](const QStringList& want, const char* step, bool picture) {
        QCOMPARE(SelectedNames(g), want);
        QVERIFY2(ViewLists(w_->view()) == WalkLists(g), step);
        if (picture) QVERIFY2(cachedIsFresh(), step);
    };
    int known = w_->knownDeselects();
    auto trusted = [&](bool want, const char* step) {
        QVERIFY2((w_->knownDeselects() > known) == want, step);
        known = w_->knownDeselects();
    };

    click("S1");
    check({"S1", "S1/0"}, "a click", false);
    click("D1");
    check({"D1", "D1/0"}, "a click on another node", true);
    trusted(true, "the last selection is trusted");
    click("S2", Qt::ShiftModifier);
    check({"D1", "D1/0", "S2", "S2/0"}, "Shift adds", false);
    trusted(false, "Shift deselects nothing");
    click("D2");
    check({"D2", "D2/0"}, "a click after Shift", true);
    trusted(true, "the selection Shift left is known too");
    // Selected in every period by the kernel's command: the next click clears all of them.
    SelectAllBuckets(root);
    click("S2");
    check({"S2", "S2/0"}, "a click after Select in all Periods", true);
    trusted(false, "a kernel selection step is not trusted");
    // Changed directly elsewhere, shown through the display (as every shown change must be).
    GdSetFlags(&node("S1")->base, ObjFlagSelected, 0);
    reinterpret_cast<Bucket*>(node("S1")->firstBucket->base.base.next)->base.flags |= ObjFlagSelected;
    w_->update();
    click("D1");
    check({"D1", "D1/0"}, "a click after a change shown elsewhere", false);
    trusted(false, "a model change asked of the display is not trusted");
    // A band over everything, then a click on nothing.
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(w_, QPoint(250, 150));
    QTest::mouseMove(w_, QPoint(490, 290));
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, QPoint(490, 290));
    check({"D1", "D1/0", "D2", "D2/0", "S1", "S1-D1", "S1-D1/0", "S1-D2", "S1-D2/0", "S1/0", "S2", "S2-D2", "S2-D2/0", "S2/0"},
          "a band over everything", false);
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, QPoint(200, 280));
    check({}, "a click on nothing", true);
    trusted(true, "the band's selection is known");
    // Another period made current, then another model: never trusted.
    click("S1");
    MakePeriodCurrent(reinterpret_cast<Period*>(Lk(root->firstPeriod)->next));
    click("D1");
    check({"D1", "D1/1"}, "a click in another period", true);
    trusted(false, "a period change is not trusted");
    load(path);
    w_->setGraph(CurrentModelRoot()->topGraph);
    w_->computeAllNodeGeometry();
    applyFilters(0);
    g = CurrentModelRoot()->topGraph;
    click("S1");
    check({"S1", "S1/0"}, "a click on another model", true);
    trusted(false, "another model is not trusted");
    // Node boxes do not depend on the selection: a pan after clicks measures none again, a pan
    // after another model change measures every box once.
    auto pan = [this] {
        QTest::mousePress(w_, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 150));
        QTest::mouseMove(w_, QPoint(190, 140));
        QTest::mouseRelease(w_, Qt::LeftButton, Qt::ControlModifier, QPoint(190, 140));
        QCoreApplication::processEvents();
    };
    pan();
    const int measures = w_->allBoxMeasures();
    click("D1");
    QCoreApplication::processEvents();
    click("S2");
    QCoreApplication::processEvents();
    pan();
    QCOMPARE(w_->allBoxMeasures(), measures);
    w_->update();
    QCoreApplication::processEvents();
    pan();
    QCOMPARE(w_->allBoxMeasures(), measures + 1);
}

QTEST_MAIN(DisplayWidgetTest)
#include "gdisplay_test.moc"

// Every change the display shows reaches the cached picture: after each, the picture the widget
// keeps equals one drawn from scratch, and differs from the picture before the change.
void DisplayWidgetTest::cachedPictureFollowsTheModel_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("model change: a node moved through the damage cycle") << 0;
    QTest::newRow("selection change: a click on a node") << 1;
    QTest::newRow("period change: the arc's flow is 0 in the next period") << 2;
    QTest::newRow("resize: the uncovered area") << 3;
    QTest::newRow("display filter: compressed nodes") << 4;
}

void DisplayWidgetTest::cachedPictureFollowsTheModel() {
    QFETCH(int, change);
    // Two periods: the arc carries flow in P1 only, and unused arcs are hidden.
    const QString path = writeModel("periods.sym", "addperiod <name> \"P1\"\naddperiod <name> \"P2\"\naddcommodity <name> \"Steel\"\n"
            "addnode <type> \"Supply\" <name> \"S1\" <x> 100 <y> 100\n"
            "addnode <type> \"Demand\" <name> \"D1\" <x> 300 <y> 100\n"
            "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
            "addattach <node> \"D1\" <commodity> \"Steel\" <in> True\n"
            "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\" <period> \"P1\" <flow> 5\n"
            "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\" <period> \"P2\" <flow> 0\n");
    QVERIFY(!path.isEmpty());
    load(path);
    w_->setGraph(CurrentModelRoot()->topGraph);
    applyFilters(GdHideUnusedArcs);
    const QImage before = cached();
    QCOMPARE(before, fresh());
    const int renders = w_->pictureRenders();
    Node* s1 = node("S1");
    switch (change) {
    case 0:
        w_->showRootGraph();
        GdDamageVisibleNode(&w_->view(), s1);
        GdDamageVisibleArc(&w_->view(), firstArc());
        s1->y += 60;
        GdDamageVisibleNode(&w_->view(), s1);
        GdDamageVisibleArc(&w_->view(), firstArc());
        w_->updateDamageRect();
        break;
    case 1:
        QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, screen(s1, 14, 4));
        QVERIFY(s1->base.flags & ObjFlagSelected);
        break;
    case 2:
        QTest::keyClick(w_, Qt::Key_Right);
        QCOMPARE(QString::fromUtf8(CurrentModelRoot()->currentPeriod->name), QStringLiteral("P2"));
        break;
    case 3:
        w_->resize(700, 400);
        break;
    case 4:
        applyFilters(GdHideUnusedArcs | GdCompressNodes);
        break;
    }
    const QImage after = cached();
    QVERIFY(w_->pictureRenders() > renders);
    QVERIFY(after != before.copy(0, 0, after.width(), after.height()) || after.size() != before.size());
    QCOMPARE(after, fresh());
}

// A rubber band, drag outlines and the mark are drawn over the kept picture: moving them draws no
// model; the selection at the band's release does.
void DisplayWidgetTest::gestureOverlaysDrawNoModel() {
    const QImage start = cached();
    const int renders = w_->pictureRenders();
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, QPoint(480, 290));
    for (int i = 1; i <= 5; ++i) {
        QTest::mouseMove(w_, QPoint(480 - 20 * i, 290 - 10 * i));
        QCoreApplication::processEvents();
    }
    QCOMPARE(w_->pictureRenders(), renders);
    // The band is on screen, not in the picture.
    QCOMPARE(cached(), start);
    QVERIFY(grab() != start);
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, QPoint(380, 240));
    QCoreApplication::processEvents();

    // A node dragged: its outline follows the pointer with no model drawn; the drop draws it.
    Node* s1 = node("S1");
    const QPoint on = screen(s1, 14, 4);
    QTest::mousePress(w_, Qt::LeftButton, Qt::NoModifier, on);
    QCoreApplication::processEvents();
    const int pressed = w_->pictureRenders();
    for (int i = 1; i <= 5; ++i) {
        QTest::mouseMove(w_, on + QPoint(6 * i, 8 * i));
        QCoreApplication::processEvents();
    }
    QCOMPARE(w_->pictureRenders(), pressed);
    const int32_t x = s1->x, y = s1->y;
    QTest::mouseRelease(w_, Qt::LeftButton, Qt::NoModifier, on + QPoint(30, 40));
    QCOMPARE(s1->x, x + 30);
    QCOMPARE(s1->y, y + 40);
    const QImage dropped = cached();
    QVERIFY(w_->pictureRenders() > pressed);
    QCOMPARE(dropped, fresh());
}

// A scroll step moves the kept picture and draws only the uncovered strip; once the view rests the
// picture is drawn exactly once more and equals one drawn from scratch.
void DisplayWidgetTest::scrollShiftsThePictureAndSettlesExactly() {
    QScrollBar horizontal(Qt::Horizontal), vertical(Qt::Vertical);
    w_->setScrollBars(&horizontal, &vertical);
    w_->updateScrollBars();
    QCoreApplication::processEvents();
    const QImage start = cached();
    const int renders = w_->pictureRenders();
    horizontal.setValue(horizontal.value() + 40);
    QCOMPARE(w_->originX(), 40);
    const QImage shifted = cached();
    QCOMPARE(w_->pictureRenders(), renders + 1);  // the strip on the right
    // The kept part moved 40 pixels to the left.
    QCOMPARE(shifted.copy(0, 0, 400, 300), start.copy(40, 0, 400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(w_->pictureRenders() == renders + 2, 2000);
    QVERIFY(cachedIsFresh());
    w_->setScrollBars(nullptr, nullptr);
}

// Below the coarse scale a node is a small box without text: hit tests use the same box, a click
// on it selects it, no attach point is offered, and a node moved between coarse zooms is drawn at
// its new place.
void DisplayWidgetTest::coarseViewDrawsSmallBoxesAndHitsThem() {
    double s = w_->view().coarseScale / 2;
    QVERIFY(s > 0);
    w_->setScale(s);
    QVERIFY(GdViewIsCoarse(w_->view()));
    Node* d1 = node("D1");
    int32_t bw, bh, fw, fh;
    GdNodeScreenBox(w_->view(), d1, &bw, &bh);
    GdNodeBox(d1, &fw, &fh);
    QVERIFY(bw < fw && bh < fh);
    QVERIFY(bw >= 2 && bh >= 2);
    const QPoint inside = screen(d1, bw / 2, bh / 2);
    QCOMPARE(GdTrackNodeUnderPoint(&w_->view(), inside.x(), inside.y()), d1);
    QCOMPARE(GdTrackNodeUnderPoint(&w_->view(), inside.x() + fw / 2 + bw, inside.y() + fh), nullptr);
    QCOMPARE(GdAttachUnderPoint(&w_->view(), d1, inside.x(), inside.y()), nullptr);
    QTest::mouseClick(w_, Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(d1->base.flags & ObjFlagSelected);
    QVERIFY(cachedIsFresh());
    // A model change, then a zoom (a view change) within the coarse range.
    w_->showRootGraph();
    GdDamageVisibleNode(&w_->view(), d1);
    d1->y += 600;
    GdDamageVisibleNode(&w_->view(), d1);
    w_->updateDamageRect();
    QCoreApplication::processEvents();
    double t = s * 0.8;
    w_->setScale(t);
    QVERIFY(cachedIsFresh());
    // Back to full detail: the node has its full box again.
    double one = 1.0;
    w_->setScale(one);
    GdNodeScreenBox(w_->view(), d1, &bw, &bh);
    QCOMPARE(QSize(bw, bh), QSize(fw, fh));
}
