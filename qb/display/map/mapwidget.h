// MapWidget: the Map page of the main window's central stack. It shows the Block nodes of the
// network display's graph as symbols at their "Longitude" and "Latitude" on a world map, one line
// per connected block pair, coloured, sized and labelled from model data (mapstyle.cpp), follows
// the model through change handlers and seven refresh flags, keeps zoom and scroll in the model
// root (mapnav.cpp) and handles the mouse (mapinteract.cpp). The drawing is drawing.h's.
#pragma once

#include "display/drawing/drawview.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <string>
#include <unordered_map>
#include <vector>

class QScrollBar;
class QStackedWidget;
class MapPolygons;
struct Arc;
struct Node;
struct Block;
struct LoadSave;
struct Root;
struct SkipList;

// The ends of an arc in the graph that holds it (a block's border, not the node inside it).
Node* MapArcFrom(const Arc* arc);
Node* MapArcTo(const Arc* arc);

// One block symbol or arc line.
struct MapSymbol {
    drawing::Object* object = nullptr;   // in the node group
    drawing::AttrPtr visibility;
    int32_t colorIndex = -1;
    bool highlighted = false;
    LoadSave* modelObject = nullptr;     // the Block or the Arc
    // Block symbols.
    drawing::AttrPtr position;
    drawing::AttrPtr labelVisibility;
    drawing::AttrPtr size;               // "IconScale", or "Height" in the tall-nodes state
    double sizeValue = 1.0;
    char* nameKey = nullptr;             // the name index's own copy of the block's name
    // What the symbol was last built from: a notification that changes none of it changes nothing
    // the user made (the display filters announce every block they pass).
    double builtLongitude = 0.0, builtLatitude = 0.0;
    uint32_t builtSymbol = 0;
    std::string builtColor;
    // Arc lines.
    drawing::AttrPtr line1Width, line2Width, line1Arrow, line2Arrow;
};

// The tooltip label of the map (a plain label shown as a tool tip window).
class QTipLabel_tav : public QLabel {
public:
    QTipLabel_tav(QWidget* parent, const QString& text);
    ~QTipLabel_tav() override;
};

class MapWidget : public QWidget {
    Q_OBJECT
public:
    // The view; created on first use as a page of the host stack. Null while no GUI runs.
    static MapWidget* instance();
    // The view when it exists (never creates it).
    static MapWidget* existing() { return instance_; }

    MapWidget(QWidget* parent, const char* name);
    ~MapWidget() override;

    void refresh();
    void suspendRefresh(bool on) { refreshSuspended_ = on; }
    bool isRefreshSuspended() const { return refreshSuspended_; }
    void setMapCursor(const QCursor& cursor);
    void UpdatePolygonFile();

    // Navigation (mapnav.cpp).
    void zoomToNodes(bool selectedOnly);
    void ApplyZoom();
    void RestoreView();
    void UpdatePanRange();
    // The least zoom at which the 800 x 400 map covers the whole page (no empty page beside it).
    double FillZoom() const;
    // The largest zoom the view shows: the whole map then is as wide as Qt's largest widget, and its
    // scroll range and pixel positions stay within what an int and the painter hold.
    static constexpr double kLargestZoom = 16777215.0 / 800.0;
    // The zoom a model, a view or the options ask for as the view can show it: 0 or less, and a
    // value that is not a number, as 1, anything larger than the largest zoom as the largest.
    static double UsableZoom(double zoom);
    void UpdateScrollRanges();
    void ScrollToCenter(double cx, double cy);
    // Top-left (left, top) and bottom-right (right, bottom) in map units.
    void SymbolBounds(bool selectedOnly, double* left, double* top, double* right, double* bottom);

    // Change handlers and what stands behind them.
    static void CManAdd(void* object, void* context, const struct ChangeEvent* event);
    static void CManDelete(void* object, void* context, const struct ChangeEvent* event);
    static void CManDeleted(void* object, void* context, const struct ChangeEvent* event);
    static void CManChange(void* object, void* context, const struct ChangeEvent* event);
    void AddBlock(LoadSave* node);
    void AddArc(Arc* arc);
    void ChangeBlock(Block* block);
    void DeleteBlock(Block* block);
    void DeleteArc(Arc* arc);
    void DeleteRoot(Root* root);
    void ClearSymbols();
    void BuildSymbols();
    void CreateBlockSymbol(MapSymbol* symbol);

    // Styling (mapstyle.cpp).
    static int ColorIndex(const char* text, LoadSave* object);
    void UpdateColors();
    void UpdateSizes();
    void UpdateVisibility();
    void UpdateLabels();
    void applyFillRule(MapSymbol* symbol);
    void applyLineRule(MapSymbol* symbol);
    void setBlockFill(MapSymbol* symbol, int index);

    // Interaction (mapinteract.cpp).
    void handleTrace(const DrawTraceEvent& event);
    void SelectBlockSymbol(MapSymbol* symbol);
    void SelectArcLine(MapSymbol* symbol);
    void SelectByObject(drawing::Object* object);
    void ClearSelection();
    void MoveBlockTo(MapSymbol* symbol, double x, double y);
    void MoveBlockBy(MapSymbol* symbol, double dx, double dy);
    QPointF ScreenToMap(double x, double y);
    void HideTipUnlessFor(drawing::Object* object);
    void HoverBlock(MapSymbol* symbol);
    void HoverArc(MapSymbol* symbol);

    // Lookups.
    MapSymbol* blockSymbolOf(drawing::Object* object) const;
    MapSymbol* arcSymbolOf(drawing::Object* object) const;
    MapSymbol* symbolOfBlock(const Block* block) const;
    MapSymbol* symbolOfArc(const Arc* arc) const;
    MapSymbol* symbolByName(const char* name) const;
    const std::vector<MapSymbol*>& blockSymbols() const { return blockSymbols_; }
    const std::vector<MapSymbol*>& arcSymbols() const { return arcSymbols_; }

    QGlgWidget* glgWidget() const { return glg_; }
    drawing::Object* topViewport() const { return viewport_; }
    QScrollBar* horizontalBar() const { return hBar_; }
    QScrollBar* verticalBar() const { return vBar_; }
    MapPolygons* currentLayer() const { return currentLayer_; }
    int interactionMode() const { return mode_; }
    void setInteractionMode(int mode) { mode_ = mode; }
    bool isCurrentPage() const;

    // The seven refresh flags, set by callers before refresh().
    bool needRebuild = true;
    bool needViewRestore = true;
    bool needZoom = true;
    bool needColors = true;
    bool needSizes = true;
    bool needVisibility = true;
    bool needLabels = true;

public slots:
    void ScrollChangedSlot();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void handlePress(const DrawTraceEvent& e, drawing::Object* picked);
    void handleRelease(const DrawTraceEvent& e, drawing::Object* picked);
    void HandleMouseMotion(const DrawTraceEvent& e, drawing::Object* picked);
    bool EndDrag();
    void SelectInRectangle();
    void drawRubberBand();
    void indexBlockName(MapSymbol* symbol);
    void unindexBlockName(MapSymbol* symbol);
    int tallNodes() const { return tallNodes_; }
    drawing::Object* blockTemplate(const Block* block) const;

    static MapWidget* instance_;

    SkipList* nameIndex_ = nullptr;
    std::unordered_map<const drawing::Object*, MapSymbol*> blockByObject_, arcByObject_;
    std::unordered_map<const void*, MapSymbol*> blockByBlock_, arcByArc_;
    QScrollBar* vBar_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    QTipLabel_tav* tip_ = nullptr;
    drawing::Object* tipObject_ = nullptr;
    bool viewUpdate_ = false;
    bool refreshSuspended_ = false;
    QGlgWidget* glg_ = nullptr;
    drawing::Object* viewport_ = nullptr;
    drawing::AttrPtr hScrollValue_, vScrollValue_, scaleValue_, xPanDist_, yPanDist_;
    drawing::Object* mapArea_ = nullptr;
    drawing::Object* mapGroup_ = nullptr;
    drawing::Object* nodeGroup_ = nullptr;
    drawing::Object* array_ = nullptr;
    drawing::Object* templates_[6] = {};
    drawing::Object* oneWayEdge_ = nullptr;
    drawing::Object* twoWayEdge_ = nullptr;
    std::vector<MapSymbol*> blockSymbols_, arcSymbols_;
    std::vector<MapPolygons*> layers_;
    MapPolygons* currentLayer_ = nullptr;
    bool addToSelection_ = false;
    bool refreshedOnce_ = false;
    int tallNodes_ = 0;
    std::vector<uint32_t> handlers_;

    // Mouse state.
    int mode_ = 0;
    int pointerX_ = 0, pointerY_ = 0;
    int pressX_ = 0, pressY_ = 0;
    QPointF pressMap_;
    drawing::Object* rubberBand_ = nullptr;
};

// The host of the map page: the central stack of the main window (null: no GUI, no map view).
void SetMapViewHost(QStackedWidget* stack);
// Recolours the map when it exists.
void RedrawMapView();
// The block and display side of the map: BlockHooks().refreshMapView.
void RegisterMapViewHooks();
void UnregisterMapViewHooks();
