// TavSplitter: a splitter whose panels have no minimum size and whose 8-pixel handles carry two
// arrows that collapse the panel on the splitter's collapse side and bring it back. The layout is
// our own: handles keep their size, keep-size panels their stored length, stretch panels share the
// rest by their stored lengths.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <vector>

class TavSplitterHandle;

class TavSplitter : public QFrame {
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(Direction minimizeDirection READ minimizeDirection WRITE setMinimizeDirection)
public:
    enum Direction { Left = 0, Right = 1, Up = 2, Down = 3 };
    Q_ENUM(Direction)
    enum ResizeMode { Stretch = 0, KeepSize = 1, FollowSizeHint = 2 };

    TavSplitter(Qt::Orientation orientation, QWidget* parent = nullptr, const char* name = nullptr);
    ~TavSplitter() override;

    Qt::Orientation orientation() const { return orientation_; }
    virtual void setOrientation(Qt::Orientation orientation);
    Direction minimizeDirection() const { return direction_; }
    void setMinimizeDirection(Direction direction) { direction_ = direction; }

    virtual void setResizeMode(QWidget* widget, ResizeMode mode);
    virtual void setOpaqueResize(bool on) { opaque_ = on; }
    bool opaqueResize() const { return opaque_; }
    virtual void setRubberband(int position);

    // Lengths of the panels in order (handles not counted); extra panels keep theirs.
    void setSizes(const QList<int>& sizes);
    QList<int> sizes() const;
    // Places the handle at item index id at position p (clamped into getRange) and stores the
    // resulting lengths.
    void moveSplitter(int p, int id);
    void getRange(int id, int* min, int* max) const;

    // The handle beside a panel on the collapse side, null when there is none.
    TavSplitterHandle* collapseHandleOf(QWidget* widget) const;
    bool isCollapsed(QWidget* widget) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Collapses or expands the panel after pending events (the panel may not be laid out yet).
    void setCollapsed(QWidget* widget, bool collapse);

signals:
    void collapsed(QWidget* child, bool isCollapsed);

protected:
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TavSplitterHandle;
    friend class TavSplitterCollapseHelper;
    struct Item {
        int mode = Stretch;
        int sizer = 0;
        bool isHandle = false;
        bool collapsed = false;
        QWidget* widget = nullptr;
        int pos = 0; // where the last layout put it along the orientation
        int len = 0;
    };

    void addWidget(QWidget* widget, bool prepend);
    int findItem(const QWidget* widget) const;
    void renumberHandles();
    void recalc(bool update);
    void doResize();
    void collapseChild(QWidget* widget, bool collapse);
    int along(const QSize& size) const { return orientation_ == Qt::Horizontal ? size.width() : size.height(); }
    int across(const QSize& size) const { return orientation_ == Qt::Horizontal ? size.height() : size.width(); }
    int itemStart(int index) const;
    int itemLength(int index) const;
    int maxLength(const QWidget* widget) const;
    void placeItem(int index, int start, int length);
    void storeSizers();
    void processPendingChildren();

    Qt::Orientation orientation_;
    Direction direction_;
    std::vector<Item> items_;
    bool opaque_ = false;
    bool firstShow_ = true;
    bool blockChildAdd_ = false; // while the splitter makes its own handles and band
    QWidget* rubberBand_ = nullptr;
};

class TavSplitterHandle : public QWidget {
public:
    TavSplitterHandle(Qt::Orientation orientation, TavSplitter* splitter, const QString& name);

    QSize sizeHint() const override { return {8, 8}; }
    void setOrientation(Qt::Orientation orientation);
    void setHandleCollapsed(bool collapse);
    bool isHandleCollapsed() const { return collapsed_; }
    int id() const { return id_; }
    void setId(int id) { id_ = id; }
    // The two arrow triangles in handle coordinates, and the 1-based arrow under a point (0: none).
    QList<QPolygon> arrowPolygons() const;
    int arrowAt(const QPoint& point) const;
    // The panel the arrows collapse.
    QWidget* panel() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int positionAlong() const;
    int pointerPosition(QMouseEvent* event) const;
    void applyCursor(const QPoint& point);
    int panelItem() const;

    Qt::Orientation orientation_;
    int id_ = 0;
    TavSplitter* splitter_;
    int pressedArrow_ = 0;
    bool collapsed_ = false;
    int savedPosition_ = -1;
};

// Carries one deferred collapse or expansion to the next turn of the event loop.
class TavSplitterCollapseHelper : public QObject {
    Q_OBJECT
public:
    TavSplitterCollapseHelper(TavSplitter* splitter, QWidget* widget, bool collapse);
public slots:
    void slotCollapseChild();

private:
    TavSplitter* splitter_;
    QPointer<QWidget> widget_;
    bool collapse_;
};
