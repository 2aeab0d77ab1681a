// GDisplayWidget: the interactive network display in the centre of the main window. It shows one
// graph of the model (the top graph or a block's contents), repaints through its damage rectangle,
// scrolls and zooms, and turns mouse gestures into selections, node drags and arcs drawn between
// attach points. The geometry, hit tests and filters it calls are in gdcore.h; the painting in
// gddraw.cpp.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display/gdcore.h"

class QAction;
class QMenu;
class QMouseEvent;
class QPainter;
class QScrollBar;
class QTimer;

using NodeObj = Node*;

// The last selection of the display: band (normalised, pixels), its centre and the event.
struct NASelection {
    int32_t valid = 0;
    int32_t eventX = 0, eventY = 0;
    Qt::MouseButton eventButton = Qt::NoButton;
    void* pointers[4] = {};
    int32_t centerX = 0, centerY = 0;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
Q_DECLARE_METATYPE(NASelection)
Q_DECLARE_METATYPE(NodeObj)

// The program-wide interaction mode of the display (0 idle ... 9 zoom out by click).
extern int interactionMode;

// Visibility groups of the context menu: an entry belongs to several; a popup shows all, then hides
// groups by what is under the pointer, what is selected and the mode.
enum GdMenuGroup {
    GdMenuAll,          // every entry
    GdMenuNotReport,    // hidden in report mode
    GdMenuNotMap,       // hidden in the map view
    GdMenuReportOnly,   // shown only in report mode
    GdMenuArc,          // arc entries
    GdMenuNode,         // node entries
    GdMenuAnySelection, // act on any selection
    GdMenuReportArc,    // arc entry of report mode
    GdMenuReportNode,   // node entry of report mode
    GdMenuCreate,       // node creation
    GdMenuAlign,        // alignment
    GdMenuBlockImage,   // block image
    GdMenuGroupCount
};

// The context menu as the main window builds it (its entries call the window's slots): the menu, the
// entries the popup rules name one by one, and the groups.
struct GdContextMenu {
    QMenu* menu = nullptr;
    QAction* scaleToFit = nullptr;
    QAction* nodeBarChart = nullptr;
    QAction* addNodes = nullptr;
    QAction* recentTypesEnd = nullptr; // the separator the recent-type entries go before
    QAction* find = nullptr;
    QAction* replace = nullptr;
    std::vector<QAction*> groups[GdMenuGroupCount];
};

class GDisplayWidget : public QWidget {
    Q_OBJECT
public:
    explicit GDisplayWidget(QWidget* parent = nullptr, const char* name = nullptr);
    ~GDisplayWidget() override;

    // The engine-side state: graph, transform, damage, band, pick lists.
    GdView& view() { return view_; }
    const GdView& view() const { return view_; }

    void setGraph(Graph* g);
    Graph* graph() const { return view_.graph; }
    void showRootGraph();
    void setOriginX(int32_t x);
    void setOriginY(int32_t y);
    int32_t originX() const { return view_.originX; }
    int32_t originY() const { return view_.originY; }
    void setScale(double& s);
    double scale() const { return view_.scale; }
    void setExtentX(int32_t x) { view_.extentX = x; }
    void setExtentY(int32_t y) { view_.extentY = y; }
    void setDamageRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
    void getDamageRect(int32_t* xMin, int32_t* yMin, int32_t* xMax, int32_t* yMax) const;
    void emptyDamageRect() { GdEmptyDamage(&view_); }
    void updateDamageRect();
    void getRubberBandRect(int32_t* sx, int32_t* sy, int32_t* cx, int32_t* cy) const;
    void suspendPainting(bool on) { paintSuspended_ = on; }
    bool paintingSuspended() const { return paintSuspended_; }
    void repaintUnlessSuspended();
    void refreshAll();
    // Repaints asked for through the display (not through QWidget) count as model changes: the part
    // of the cached picture they cover is drawn again. Gestures and view moves use updateView.
    void update() { update(rect()); }
    void update(const QRect& rect);
    void update(const QRegion& region);
    void repaint() { repaint(rect()); }
    void repaint(const QRect& rect);
    // The model's picture is drawn again on the next paint (callers that change what the display
    // shows without going through the damage rectangle).
    void invalidatePicture();
    // The cached picture of the model and the rectangles drawn into it since construction (tests).
    const QPixmap& picture() const { return picture_; }
    int pictureRenders() const { return pictureRenders_; }
    // The deselections that trusted the known selection instead of walking every bucket (tests).
    int knownDeselects() const { return knownDeselects_; }
    // The times every node box was measured again (tests).
    int allBoxMeasures() const { return allBoxMeasures_; }
    void recomputeScrollState(bool now);
    void updateScrollBars();
    void setScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    void setArcDrawMode(int mode);
    void setNodeDrawMode(int mode);
    int arcDrawMode() const { return view_.arcDrawMode; }
    int nodeDrawMode() const { return view_.nodeDrawMode; }
    void setDrawColor(QPainter& painter, int slot) const;
    QColor drawColor(int index) const { return colours_[index]; }
    virtual void setDisplayFont(const QFont& font);
    void moveMark(int32_t wx, int32_t wy);
    int32_t markX() const { return markX_; }
    int32_t markY() const { return markY_; }
    void computeAllNodeGeometry();
    // The widget font's ascent, descent and the pixel width of a node's label.
    void measureLabel(Node* node, int32_t* ascent, int32_t* descent, int32_t* width);

    // The objects last pointed at (status text); deleting them moves to the predecessor.
    Node* currentNode() const { return hoverNode_; }
    Arc* currentArc() const { return hoverArc_; }
    void forgetCurrentPick();
    // The model is about to be freed: no graph, no picks, no geometry, no gesture in progress.
    void dropModel();
    void nodeDeleted(Node* node, Node* predecessor);
    void arcDeleted(Arc* arc, Arc* predecessor);

    // Editing on the display.
    void createNode(int32_t wx, int32_t wy, int32_t classId);
    const std::vector<Node*>& draggedNodes() const { return draggedNodes_; }

    // The context menu: its entries (built by the main window), the popup of a right press and the
    // visibility rules, also used by the map view for its block symbols.
    GdContextMenu& contextMenu() { return menu_; }
    void setActionsVisible(int group, bool visible);
    void prepareContextMenu(Node* node, Arc* arc, int32_t selectedNodes, int32_t selectedArcs);
    // The press the next popup belongs to: the node under it and the global position.
    void setMenuPress(Node* node, QPoint globalPosition);
    Node* menuNode() const { return menuNode_; }
    Arc* menuArc() const { return menuArc_; }
    // Runs the menu modally at the last press.
    void execContextMenuAtPress();
    const QList<QAction*>& recentTypeActions() const { return recentTypeActions_; }

    // The display's cursors, also the map view's.
    const QCursor& zoomCursor() const { return zoomCursor_; }
    const QCursor& panCursor() const { return panCursor_; }

    // The painter the node callbacks draw with during a paint (null otherwise).
    static QPainter* currentPainter();
    // Every display widget that exists, whether or not the hooks name it.
    static const std::vector<GDisplayWidget*>& all();

signals:
    void selected(NASelection selection);
    void unselected();
    void query();
    void postRedraw(QRegion region);
    void nodeEntered(NodeObj node);
    void nodeExited(NodeObj node);
    // A node of the model is being deleted (it is unlinked, not yet freed): only compare the pointer.
    void nodeDeletedSignal(NodeObj node);
    void NodeArcSelected(bool hit);

public slots:
    // A recent-type entry of the context menu: clears the selection and creates a node of that type.
    void slotCallNodeUIDialog();
    void slotPeriodUp();
    void slotPeriodDown();
    void slotVerticalScrollbarChanged(int value);
    void slotHorizontalScrollbarChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Gestures (one handler pair per interaction mode).
    void openContextMenu(QMouseEvent* e);
    void startBand(QMouseEvent* e);
    void startZoomBand(QMouseEvent* e);
    void startPan(QMouseEvent* e);
    void startDragOrConnect(QMouseEvent* e);
    void hoverMove(QMouseEvent* e);
    void moveBand(QMouseEvent* e);
    void moveZoomBand(QMouseEvent* e);
    void panMove(QMouseEvent* e);
    void dragMove(QMouseEvent* e);
    void selectInBand(QMouseEvent* e);
    void zoomToBand(QMouseEvent* e);
    void magnifyBand(QMouseEvent* e);
    void panRelease(QMouseEvent* e);
    void zoomAtClick(QMouseEvent* e);
    void finishDragOrConnect(QMouseEvent* e);
    bool autoScroll(QMouseEvent* e);
    void panTo(QMouseEvent* e, bool apply);
    bool dragStaysInWorld();
    void endDrag();
    void connectArc(AttachLink* from, AttachLink* to, Commodity* commodity);
    void deselectAll();
    // The keys' block commands on the node under the pointer: expand a Block, re-form the block
    // holding another node; then zoom to the released nodes or fit all nodes.
    void unblockAtCursor(bool zoom);
    void reblockAtCursor(bool fit);
    void drawWorldLimit(QPainter& painter);
    void updateCoarseScale();
    // The cached picture of the model: drawn again where the model changed, shifted when only the
    // origin moved (the uncovered strips drawn), kept as it is under the gesture overlays.
    void renderPicture(const QRegion& region);
    void preparePicture(const QRegion& asked);
    void drawOverlays(QPainter& painter);
    // A repaint that changes no model drawing: overlays, or a view whose picture the cache follows.
    void updateView(const QRect& rect);
    void updateView();
    void updateModel(const QRect& rect);
    void syncSize();
    void buildCursors();
    void setStatus(const QString& text);
    void warn(const QString& text);

    GdView view_;
    int32_t markX_ = 0, markY_ = 0;
    bool dragging_ = false;
    bool scrollStatePending_ = true;
    bool attachCursorShown_ = false;
    QCursor zoomCursor_, panCursor_, selectCursor_, moveCursor_, connectCursor_;
    int32_t rubberArcLine_[4] = {};
    AttachLink* rubberArcFrom_ = nullptr;
    bool paintSuspended_ = false;
    int32_t lineWidth_ = 1;
    QColor colours_[14];
    int32_t hScrollValue_ = 0, vScrollValue_ = 0;
    QScrollBar* hScrollBar_ = nullptr;
    QScrollBar* vScrollBar_ = nullptr;
    std::vector<Node*> draggedNodes_;
    std::vector<Arc*> draggedArcs_;
    std::vector<QRect> panBoxes_;  // the pan's outlines where the gesture started (pixels)
    // Hover memory: last pointer position and what the status text shows.
    int32_t lastX_ = 0, lastY_ = 0;
    Node* hoverNode_ = nullptr;
    Arc* hoverArc_ = nullptr;
    AttachLink* hoverAttach_ = nullptr;
    bool autoScrolling_ = false;
    int autoScrollSteps_ = 0;
    GdContextMenu menu_;
    QList<QAction*> recentTypeActions_;
    Node* menuNode_ = nullptr;
    Arc* menuArc_ = nullptr;
    QPoint menuPos_;
    // The cached picture and the frame it was drawn in.
    QPixmap picture_;
    bool pictureValid_ = false;
    int32_t pictureOriginX_ = 0, pictureOriginY_ = 0;
    double pictureScale_ = 0.0;
    Graph* pictureGraph_ = nullptr;
    QRegion viewOnly_;    // asked for since the last paint by view-only repaints
    QRegion modelDirty_;  // asked for by the damage cycle since the last paint
    QTimer* settle_ = nullptr;  // after shifted pictures: one exact drawing once the view rests
    bool redrawExact_ = false;  // that drawing is due: the whole picture, from the same model
    int pictureRenders_ = 0;
    // The graph whose selection deselectAll cleared and the selection step count then (null: none
    // since the last band selection).
    Graph* clearedGraph_ = nullptr;
    uint64_t clearedAtStep_ = 0;
    // Every selected bucket of the graph as the last band selection left it, trusted by the next
    // deselectAll (instead of a walk over every bucket) while nothing may have changed the selection
    // since: no selection step of the kernel, no model change asked of the display (every visible
    // change asks one, or the cached picture would be stale), no deletion, the same graph, root and
    // period, and every bucket of it still selected.
    struct KnownSelection {
        bool valid = false;
        std::vector<Bucket*> buckets;
        Graph* graph = nullptr;
        Root* root = nullptr;
        Period* period = nullptr;
        uint32_t periods = 0;
        uint64_t step = 0, changes = 0;
    } known_;
    uint64_t modelChanges_ = 0;  // model changes asked of the display (update, repaint, deletions, graph)
    uint64_t selectionChanges_ = 0;  // of them, the selections of this widget's clicks and bands
    uint64_t paintedChanges_ = 0, paintedSelections_ = 0;  // the counts at the last paint
    int knownDeselects_ = 0;
    int allBoxMeasures_ = 0;
    void updateSelectionDamage();
    bool deselectKnown();
    void rememberSelection();
    uint64_t geometryGeneration_ = 0;  // the model picture generation the node boxes were computed in
    // Label widths measured in labelFont_, by node, with the label they were measured for.
    QFont labelFont_;
    int32_t labelAscent_ = 0, labelDescent_ = 0;
    std::unordered_map<const Node*, std::pair<std::string, int32_t>> labelWidths_;
};

// The one display while the GUI runs; null before and in console runs.
GDisplayWidget* DisplayWidget();
void SetDisplayWidget(GDisplayWidget* display);

// The node texts of the status bar.
QString GdNodeStatusText(Node* node);
QString GdArcStatusText(Arc* arc);
QString GdAttachStatusText(AttachLink* link);

// Drawing passes (gddraw.cpp).
void GdDrawFatArcs(GDisplayWidget* widget, QPainter* painter);
int GdDrawNodeCB(void* widget, void* node);
void GdDrawNodeInMode(GDisplayWidget* widget, QPainter* painter, Node* node);
// A coarse view's nodes from the coarse scene (built on first use); false when the view is not
// coarse. The scene is forgotten whenever the model may have changed.
bool GdDrawCoarseNodes(GDisplayWidget* widget, QPainter* painter);
void GdForgetCoarseScene();
// A model change seen in small parts of a coarse view (pixels): the scene's nodes are read again
// and its arcs in and near those parts; false when there is no scene to keep (forget it then).
bool GdRefreshCoarseScene(GDisplayWidget* widget, const std::vector<QRect>& changed);
// Counts the times the scene was forgotten: equal counts mean no paint saw a model change between.
uint64_t GdModelPictureGeneration();
void GdDrawNode(GDisplayWidget* widget, Node* node, QPainter* painter, int state);
// A Block's picture (pixmap cache under its expanded path); false when none loads.
bool GdLoadBlockImage(Node* node, QPixmap* pixmap);
// Installs class method 1 (the kind icon) of the 24 node types.
void InstallDrawIconMethods();

// Services the main window offers the display; registered by the shell, null in tests and console.
struct DisplayHostHooks {
    void (*setStatusText)(const QString& text) = nullptr;
    // A warning box titled "TAV Error" with one OK button.
    void (*warning)(QWidget* parent, const QString& text) = nullptr;
    void (*syncZoomModeActions)(int mode) = nullptr;
    void (*magnify)() = nullptr;
    // The main window's fit commands: a rectangle in model units; all nodes or the selected ones,
    // quietly (no message when nothing can be fitted).
    void (*scaleToFitRect)(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
    void (*fitAllNodesQuietly)() = nullptr;
    void (*zoomToSelectedQuietly)() = nullptr;
    void (*updateQueryPeriodTabs)() = nullptr;
    // The main window's report-mode flag of its mode-dependent actions.
    bool (*isReportMode)() = nullptr;
    // The node types created last, newest first (the local settings).
    QStringList (*recentNodeTypes)() = nullptr;
    // Clears the selection of all nodes and arcs (the window's Unselect command).
    void (*unselectAll)() = nullptr;
    // Creates a node of the type (class name as stored) at the insertion mark through the node dialog.
    void (*createRecentNodeType)(const QString& className) = nullptr;
    // The main window's delete of the selected nodes and arcs (asks first).
    void (*deleteAll)() = nullptr;
    // The main window's map legend window follows a changed legend key.
    void (*mapLegendKeyChanged)() = nullptr;
};
DisplayHostHooks& DisplayHooks();

// Registers the display's side of the engine hooks (block, period, deletion, drawn boxes, view).
void RegisterDisplayEngineHooks();
void UnregisterDisplayEngineHooks();

// The view stored in the model root, and back.
void StoreViewInModel();
void RestoreViewFromModel();
void GDResize(GDisplayWidget* display, double scale, int32_t x, int32_t y);
// The font size of a "Font Index" (8 .. 24 points).
int FontPointSizeForIndex(int index);
