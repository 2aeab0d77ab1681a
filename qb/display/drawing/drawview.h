// QGlgWidget: the Qt widget that shows one drawing (drawing.h) on a Qt Graphics View. It gives the
// drawing's top viewport the widget's size ("Width", "Height"), turns the drawing objects into
// graphics items when it updates, lists the objects under a pixel rectangle and hands mouse input
// to a trace callback as numbered messages.
#pragma once

#include "display/drawing/drawing.h"

#include <QtWidgets/QGraphicsView>

#include <functional>
#include <vector>

class QGraphicsScene;

// Mouse messages of the trace callback (the numbers of the platform's window messages).
enum DrawMessage : int {
    kMsgMouseMove = 512,
    kMsgLeftDown = 513,
    kMsgLeftUp = 514,
    kMsgLeftDouble = 515,
    kMsgRightDown = 516,
    kMsgRightUp = 517,
    kMsgMiddleDown = 519,
    kMsgMiddleUp = 520,
};

struct DrawTraceEvent {
    int message = 0;
    int x = 0, y = 0;              // pixels of the widget
    Qt::KeyboardModifiers modifiers;
    qint64 time = 0;               // milliseconds
};

class QGlgWidget : public QGraphicsView {
    Q_OBJECT
public:
    explicit QGlgWidget(QWidget* parent = nullptr);
    ~QGlgWidget() override;

    // Attaches the drawing's top viewport (the widget keeps its own reference; null detaches).
    void setViewport(drawing::Object* viewport);
    drawing::Object* drawingViewport() const { return viewport_; }
    // Brings the graphics items up to the drawing's objects and resources and repaints.
    void updateDrawing();
    // The drawing objects whose items meet the pixel rectangle, topmost first.
    std::vector<drawing::Object*> objectsInRect(const QRect& pixels);
    void setTraceCallback(std::function<void(const DrawTraceEvent&)> callback) { trace_ = std::move(callback); }
    void setDrawingCursor(const QCursor& cursor);
    int updateCount() const { return updates_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyGeometry();
    void deliver(QMouseEvent* event, int message);

    QGraphicsScene* scene_ = nullptr;
    drawing::Object* viewport_ = nullptr;
    std::function<void(const DrawTraceEvent&)> trace_;
    int updates_ = 0;
};
