// TavSplitter and TavSplitterHandle: items (panels and handles alternating), our own distribution
// of the length over them, handle drags (opaque or with a band) and the collapse arrows.
#include "shell/gui/splitter.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <numeric>

namespace {

// Thickness in pixels of a handle after a style change; the collapse position at the far end and
// the band's centring count on it as well.
constexpr int kHandleSize = 8;
// Qt's own upper limit for a widget's size. Sums of panel maxima are cut to it before they go to
// setMaximumSize().
constexpr int kMaxLength = 16777215;
// Where inside the handle the left button went down, along the splitter. All handles of all
// splitters share it, which works because the mouse drags one handle at a time.
int g_pressOffset = 0;

} // namespace

// The default direction decides which neighbour a handle collapses: Left means the panel before
// it, Down the panel after it.
TavSplitter::TavSplitter(Qt::Orientation orientation, QWidget* parent, const char* name)
    : QFrame(parent), orientation_(orientation), direction_(orientation == Qt::Vertical ? Down : Left)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (orientation_ == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    else
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
}

TavSplitter::~TavSplitter()
{
    // The items merely point at child widgets, which QWidget's destructor deletes afterwards.
    items_.clear();
}

void TavSplitter::setOrientation(Qt::Orientation orientation)
{
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    if (orientation_ == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    else
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    for (Item& item : items_)
        if (item.isHandle)
            static_cast<TavSplitterHandle*>(item.widget)->setOrientation(orientation_);
    // Minimum and maximum size swap axes with the orientation, so they are computed again; lengths
    // are shared out now only if the splitter is visible.
    recalc(isVisible());
}

void TavSplitter::processPendingChildren()
{
    // Children are taken when they are added, so nothing is pending.
}

// Finds handles as well as panels, so callers that need a panel check isHandle. -1 means not
// found.
int TavSplitter::findItem(const QWidget* widget) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].widget == widget)
            return static_cast<int>(i);
    return -1;
}

void TavSplitter::setResizeMode(QWidget* widget, ResizeMode mode)
{
    processPendingChildren();
    int at = findItem(widget);
    // A widget not taken in yet becomes the first panel, after which the second lookup succeeds
    // and the index below is valid.
    if (at < 0) {
        addWidget(widget, true);
        at = findItem(widget);
    }
    items_[at].mode = mode;
}

// Keeps items_ alternating: panel, handle, panel. The handle goes in first and the panel outside
// it, so prepending B to [A] gives [H, A] and then [B, H, A]. The first panel gets no handle.
void TavSplitter::addWidget(QWidget* widget, bool prepend)
{
    if (!items_.empty()) {
        Item handle;
        handle.mode = KeepSize;
        handle.isHandle = true;
        // Creating a child sends a ChildAdded event to childEvent() at once; without this flag the
        // new handle would be taken in as a panel.
        blockChildAdd_ = true;
        handle.widget = new TavSplitterHandle(orientation_, this, QStringLiteral("qt_splithandle_") + widget->objectName());
        blockChildAdd_ = false;
        handle.sizer = along(handle.widget->sizeHint());
        if (prepend)
            items_.insert(items_.begin(), handle);
        else
            items_.push_back(handle);
        // Qt leaves a child hidden when it is created under a parent that is already visible, so
        // it needs an explicit show().
        if (isVisible())
            handle.widget->show();
    }
    Item item;
    item.widget = widget;
    const QSize hint = widget->sizeHint();
    // A widget without a layout or hint of its own reports an invalid size hint; its current size
    // is the starting length then.
    item.sizer = hint.isValid() ? along(hint) : along(widget->size());
    if (prepend)
        items_.insert(items_.begin(), item);
    else
        items_.push_back(item);
    // An insertion shifts the indexes behind it, and a handle's id is its index in items_.
    renumberHandles();
}

// moveSplitter() and getRange() use a handle's id directly as an index into items_, so this must
// follow any insertion or removal; a stale id would move the wrong panels.
void TavSplitter::renumberHandles()
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].isHandle)
            static_cast<TavSplitterHandle*>(items_[i].widget)->setId(static_cast<int>(i));
}

void TavSplitter::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    QObject* child = event->child();
    if (event->added()) {
        if (!child->isWidgetType())
            return;
        auto* widget = static_cast<QWidget*>(child);
        // Skips our own handles and band, separate windows such as dialogs, and widgets that
        // addWidget() has already entered.
        if (blockChildAdd_ || widget->isWindow() || findItem(widget) >= 0)
            return;
        addWidget(widget, false);
        recalc(isVisible());
    } else if (event->removed()) {
        // The child may already be inside its destructor, so its address is compared and nothing
        // is called on it.
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].widget != child || items_[i].isHandle)
                continue;
            items_.erase(items_.begin() + static_cast<long>(i));
            // The handle before it goes too (for the first panel, the one after it).
            size_t h = i > 0 ? i - 1 : i;
            if (h < items_.size() && items_[h].isHandle) {
                QWidget* handle = items_[h].widget;
                // The handle leaves items_ before it is deleted: the delete sends another
                // ChildRemoved event into this method, which then finds nothing to do. From [A, H,
                // B], removing B drops index 1 and leaves [A]; removing A drops index 0 and leaves
                // [B].
                items_.erase(items_.begin() + static_cast<long>(h));
                delete handle;
            }
            renumberHandles();
            doResize();
            // The erasures have shifted the indexes, so the loop cannot go on.
            break;
        }
    }
}

bool TavSplitter::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // Qt sends this when a child's size hint, limits or visibility change, which can alter the
        // splitter's own limits and the handles shown.
        recalc(isVisible());
        break;
    case QEvent::Show:
        // Until the first show recalc() only sets the size limits; this call is the first to share
        // out the length. Later shows keep the layout they find.
        if (firstShow_) {
            firstShow_ = false;
            recalc(true);
        }
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void TavSplitter::resizeEvent(QResizeEvent* event)
{
    doResize();
    QFrame::resizeEvent(event);
}

void TavSplitter::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        for (Item& item : items_)
            if (item.isHandle)
                item.sizer = kHandleSize;
        doResize();
    }
    QFrame::changeEvent(event);
}

int TavSplitter::maxLength(const QWidget* widget) const
{
    return along(widget->maximumSize());
}

// Decides which handles show and derives the splitter's minimum and maximum size from its shown
// items. With update false the panels stay where they are.
void TavSplitter::recalc(bool update)
{
    const int frame = 2 * frameWidth();
    // A handle is shown only when some panel before it is shown.
    bool shownBefore = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (item.isHandle) {
            const bool precedesWidget = i + 1 < items_.size() && !items_[i + 1].isHandle;
            if (precedesWidget)
                item.widget->setHidden(!shownBefore);
        } else if (!item.widget->isHidden()) {
            shownBefore = true;
        }
    }
    // Panels add nothing to the minimum, since they may be squeezed to 0. With a frame width of 1
    // and two 8 pixel handles the splitter can shrink to 2 + 16 = 18 pixels.
    int alongMin = frame, alongMax = frame, acrossMin = frame, acrossMax = 0;
    bool any = false;
    for (const Item& item : items_) {
        if (item.widget->isHidden())
            continue;
        any = true;
        if (item.isHandle) {
            alongMin += item.sizer;
            alongMax += item.sizer;
        } else {
            // Cut at each panel, so one unlimited panel makes the sum the limit itself. Handles
            // added later can pass it again, hence the second cut below.
            alongMax = std::min(kMaxLength, alongMax + maxLength(item.widget));
            const int crossMax = across(item.widget->maximumSize());
            // Across the splitter the tightest panel maximum wins; 0 stands for no limit found
            // yet.
            if (crossMax > 0 && (acrossMax == 0 || crossMax < acrossMax))
                acrossMax = crossMax;
        }
    }
    if (!any) {
        alongMax = kMaxLength;
        // A nested splitter with nothing to show takes a maximum of 0, so the outer splitter's
        // doResize() gives it no length.
        if (qobject_cast<TavSplitter*>(parentWidget())) {
            alongMax = 0;
            acrossMax = 0;
        }
    } else if (acrossMax == 0) {
        acrossMax = kMaxLength;
    }
    alongMax = std::min(alongMax, kMaxLength);
    // Keeps the maximum from falling below the minimum when a panel's cross limit is smaller than
    // the frame.
    acrossMax = std::max(acrossMax, any ? acrossMin : acrossMax);
    if (!any && alongMax == 0)
        acrossMin = 0;
    if (orientation_ == Qt::Horizontal) {
        setMinimumSize(alongMin, acrossMin);
        setMaximumSize(alongMax, acrossMax);
    } else {
        setMinimumSize(acrossMin, alongMin);
        setMaximumSize(acrossMax, alongMax);
    }
    if (update)
        doResize();
}

// Shares the length in three steps: handles take their thickness, KeepSize and FollowSizeHint
// panels their wish, and the stretch panels the rest in proportion to their sizers. With 416
// pixels, two 8 pixel handles, a KeepSize panel of 100 and stretch sizers 200 and 100, 300 remain
// and are split 200 and 100; at 716 pixels the split is 400 and 200.
void TavSplitter::doResize()
{
    const QRect r = contentsRect();
    const int total = along(r.size());
    const size_t n = items_.size();
    std::vector<int> length(n, 0), hint(n, 0), maximum(n, 0), stretch(n, 0);
    std::vector<char> kind(n, 0); // 0 fixed, 1 sized by hint, 2 stretch
    for (size_t i = 0; i < n; ++i) {
        const Item& item = items_[i];
        // Such an item stays at kind 0 and length 0, which leaves its space to the other panels.
        if (item.widget->isHidden() || (!item.isHandle && item.collapsed))
            continue;
        if (item.isHandle) {
            length[i] = item.sizer;
            continue;
        }
        maximum[i] = maxLength(item.widget);
        if (item.mode == KeepSize) {
            kind[i] = 1;
            hint[i] = std::max(0, item.sizer);
        } else if (item.mode == FollowSizeHint) {
            kind[i] = 1;
            hint[i] = along(item.widget->sizeHint());
        } else {
            kind[i] = 2;
            stretch[i] = std::max(0, item.sizer);
        }
    }
    int space = total;
    for (size_t i = 0; i < n; ++i)
        if (kind[i] == 0)
            space -= length[i];
    space = std::max(0, space);
    const int hintSum = std::accumulate(hint.begin(), hint.end(), 0);
    std::vector<size_t> stretchItems, hintItems;
    for (size_t i = 0; i < n; ++i) {
        if (kind[i] == 2)
            stretchItems.push_back(i);
        else if (kind[i] == 1)
            hintItems.push_back(i);
    }
    // Shares `amount` over `which` by `weights` (equal shares when every weight is 0).
    auto share = [&](const std::vector<size_t>& which, const std::vector<int>& weights, int amount) {
        if (which.empty())
            return;
        // Wide arithmetic, because an amount multiplied by a weight can exceed an int.
        long long sum = 0;
        for (size_t i : which)
            sum += weights[i];
        int given = 0;
        for (size_t k = 0; k < which.size(); ++k) {
            const size_t i = which[k];
            // Divisions round down, and the last item takes what is left so that the parts add up
            // to the amount: 100 over three equal weights gives 33, 33 and 34.
            int part;
            if (k + 1 == which.size())
                part = amount - given;
            else if (sum > 0)
                part = static_cast<int>(static_cast<long long>(amount) * weights[i] / sum);
            else
                part = amount / static_cast<int>(which.size());
            // Added, not assigned: when no panel stretches, the surplus comes on top of the hints
            // already set. Hints 100 and 300 in a space of 800 become 200 and 600.
            length[i] += part;
            given += part;
        }
    };
    if (space >= hintSum) {
        for (size_t i : hintItems)
            length[i] = hint[i];
        if (!stretchItems.empty())
            share(stretchItems, stretch, space - hintSum);
        else
            share(hintItems, hint, space - hintSum);
    } else {
        // Too little room for the hints: they shrink in proportion and stretch panels get nothing.
        // Hints 100 and 300 in a space of 200 give 50 and 150.
        share(hintItems, hint, space);
    }
    // Handles are left out because their maximum[] entry is 0, and clamping would make them
    // vanish.
    for (size_t i = 0; i < n; ++i)
        if (kind[i] != 0)
            length[i] = std::clamp(length[i], 0, std::max(0, maximum[i]));
    int position = orientation_ == Qt::Horizontal ? r.x() : r.y();
    for (size_t i = 0; i < n; ++i) {
        // A hidden item takes no room and keeps its old pos and len, which is why itemLength()
        // tests for hidden items itself.
        if (items_[i].widget->isHidden())
            continue;
        placeItem(static_cast<int>(i), position, length[i]);
        position += length[i];
    }
}

void TavSplitter::placeItem(int index, int start, int length)
{
    const QRect r = contentsRect();
    Item& item = items_[static_cast<size_t>(index)];
    // The assigned place is recorded even if the widget ends up elsewhere below, so drags
    // calculate with the layout and not with widget geometry.
    item.pos = start;
    item.len = length;
    QWidget* widget = item.widget;
    // A panel squeezed below its own minimum size is put out of sight: panels have no minimum here.
    if (length < along(widget->minimumSize())) {
        // Qt would not shrink the widget below its minimum, and it would cover its neighbour. A
        // panel with minimum 50 x 40 that gets 30 is put at (-51, -41) instead; it does not count
        // as hidden, so its handle stays usable.
        const QSize size = widget->minimumSize();
        widget->setGeometry(-size.width() - 1, -size.height() - 1, size.width(), size.height());
        return;
    }
    if (orientation_ == Qt::Horizontal)
        widget->setGeometry(start, r.y(), length, r.height());
    else
        widget->setGeometry(r.x(), start, r.width(), length);
}

int TavSplitter::itemStart(int index) const
{
    return items_[static_cast<size_t>(index)].pos;
}

int TavSplitter::itemLength(int index) const
{
    const Item& item = items_[static_cast<size_t>(index)];
    return item.widget->isHidden() ? 0 : item.len;
}

// Turns the present lengths into the sizers the next doResize() starts from, so panels not touched
// by a move come out as they were. Hidden panels keep their old sizer for when they show again.
void TavSplitter::storeSizers()
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].isHandle && !items_[i].widget->isHidden())
            items_[i].sizer = itemLength(static_cast<int>(i));
}

void TavSplitter::setSizes(const QList<int>& sizes)
{
    processPendingChildren();
    // Counts panels only, hidden ones included. A short list leaves the remaining sizers alone,
    // and extra entries are ignored.
    int k = 0;
    for (Item& item : items_) {
        if (item.isHandle)
            continue;
        if (k >= sizes.size())
            break;
        // For a KeepSize panel this is a length in pixels, for a stretch panel a weight: sizes 1
        // and 3 over 400 pixels give 100 and 300.
        item.sizer = std::max(0, sizes[k++]);
    }
    doResize();
}

// One entry per panel in order, 0 for a hidden one, so positions match those setSizes() expects.
QList<int> TavSplitter::sizes() const
{
    QList<int> result;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].isHandle)
            result.append(itemLength(static_cast<int>(i)));
    return result;
}

// Gives the positions the handle's leading edge may take without pushing a panel past its maximum
// or the handles off the end. In [A, H, B] with length 408, an 8 pixel handle, A unlimited and B
// at most 100, the range is 300 to 400.
void TavSplitter::getRange(int id, int* min, int* max) const
{
    // A bad id leaves both results untouched, so callers set them beforehand.
    if (id < 0 || id >= static_cast<int>(items_.size()))
        return;
    int minBefore = 0, maxBefore = 0, minAfter = 0, maxAfter = 0;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        if (item.widget->isHidden())
            continue;
        const int itemMin = item.isHandle ? item.sizer : 0;
        const int itemMax = item.isHandle ? item.sizer : maxLength(item.widget);
        if (i < id) {
            minBefore += itemMin;
            maxBefore = std::min(kMaxLength, maxBefore + itemMax);
        } else {
            // The handle itself counts on the far side, since its position is its leading edge and
            // its own thickness must still fit behind it.
            minAfter += itemMin;
            maxAfter = std::min(kMaxLength, maxAfter + itemMax);
        }
    }
    const QRect r = contentsRect();
    const int start = orientation_ == Qt::Horizontal ? r.x() : r.y();
    const int length = along(r.size());
    if (min)
        *min = start + std::max(minBefore, length - maxAfter);
    if (max)
        *max = start + std::min(maxBefore, length - minAfter);
}

void TavSplitter::moveSplitter(int p, int id)
{
    // Item 0 is a panel, so the first handle has id 1.
    if (id <= 0 || id >= static_cast<int>(items_.size()))
        return;
    int low = 0, high = 0;
    getRange(id, &low, &high);
    // Tight panel maxima can make low greater than high, and std::clamp is undefined for such a
    // range.
    p = std::clamp(p, low, std::max(low, high));
    // The nearest shown panels on either side of the handle take the move.
    int before = -1, after = -1;
    for (int i = id - 1; i >= 0; --i)
        if (!items_[static_cast<size_t>(i)].isHandle && !items_[static_cast<size_t>(i)].widget->isHidden()) {
            before = i;
            break;
        }
    for (int i = id + 1; i < static_cast<int>(items_.size()); ++i)
        if (!items_[static_cast<size_t>(i)].isHandle && !items_[static_cast<size_t>(i)].widget->isHidden()) {
            after = i;
            break;
        }
    // Must come before the two new sizers are set, or it would overwrite them with the old
    // lengths.
    storeSizers();
    const int handleLength = itemLength(id);
    if (before >= 0 && after >= 0) {
        const int end = itemStart(after) + itemLength(after);
        const int start = itemStart(before);
        // The two neighbours trade length and their sum stays the same. With A at 0 to 200, an 8
        // pixel handle and B at 208 to 408, moving to 150 gives A 150 and B 408 - 158 = 250.
        items_[static_cast<size_t>(before)].sizer = std::max(0, p - start);
        items_[static_cast<size_t>(after)].sizer = std::max(0, end - (p + handleLength));
    }
    doResize();
}

void TavSplitter::setRubberband(int position)
{
    // A negative position ends the drag and removes the band; the next one creates it again.
    if (position < 0) {
        delete rubberBand_;
        rubberBand_ = nullptr;
        return;
    }
    if (!rubberBand_) {
        // Keeps childEvent() from taking the band in as a panel.
        blockChildAdd_ = true;
        rubberBand_ = new QWidget(this);
        blockChildAdd_ = false;
        rubberBand_->setAutoFillBackground(true);
        QPalette palette = rubberBand_->palette();
        palette.setColor(QPalette::Window, Qt::gray);
        rubberBand_->setPalette(palette);
    }
    const QRect r = contentsRect();
    const int w = kHandleSize;
    // Centres the 6 pixel band on the 8 pixel handle: position 100 gives a band from 101 to 107.
    const int from = position + w / 2 - 3;
    if (orientation_ == Qt::Horizontal)
        rubberBand_->setGeometry(from, r.y(), 6, r.height());
    else
        rubberBand_->setGeometry(r.x(), from, r.width(), 6);
    rubberBand_->show();
    rubberBand_->raise();
}

TavSplitterHandle* TavSplitter::collapseHandleOf(QWidget* widget) const
{
    const int at = findItem(widget);
    if (at < 0 || items_[static_cast<size_t>(at)].isHandle)
        return nullptr;
    // The reverse of TavSplitterHandle::panelItem(). The outermost panel on the wrong side has no
    // such handle, for example the last one with direction Left, and so cannot be collapsed.
    const int h = (direction_ == Right || direction_ == Down) ? at - 1 : at + 1;
    if (h < 0 || h >= static_cast<int>(items_.size()) || !items_[static_cast<size_t>(h)].isHandle)
        return nullptr;
    return static_cast<TavSplitterHandle*>(items_[static_cast<size_t>(h)].widget);
}

bool TavSplitter::isCollapsed(QWidget* widget) const
{
    const int at = findItem(widget);
    return at >= 0 && items_[static_cast<size_t>(at)].collapsed;
}

void TavSplitter::setCollapsed(QWidget* widget, bool collapse)
{
    // The collapse runs from the event loop, after the caller has finished, for instance with
    // adding panels. The helper is a child of the splitter, so if the splitter is destroyed first
    // the pending call is dropped.
    auto* helper = new TavSplitterCollapseHelper(this, widget, collapse);
    QTimer::singleShot(0, helper, &TavSplitterCollapseHelper::slotCollapseChild);
}

void TavSplitter::collapseChild(QWidget* widget, bool collapse)
{
    const int at = findItem(widget);
    if (at < 0 || items_[static_cast<size_t>(at)].isHandle) {
        qWarning("TavSplitter: Widget %p is not a child of %p", static_cast<void*>(widget), static_cast<void*>(this));
        return;
    }
    TavSplitterHandle* handle = collapseHandleOf(widget);
    if (!handle) {
        qWarning("TavSplitter: Widget %p can't be collapsed", static_cast<void*>(widget));
        return;
    }
    // No collapsed() signal comes from here; it is emitted when the user clicks an arrow.
    handle->setHandleCollapsed(collapse);
}

QSize TavSplitter::sizeHint() const
{
    int l = 0, t = 0;
    for (const Item& item : items_) {
        if (item.widget->isHidden())
            continue;
        const QSize s = item.widget->sizeHint();
        if (!s.isValid())
            continue;
        l += along(s);
        t = std::max(t, across(s));
    }
    return orientation_ == Qt::Horizontal ? QSize(l, t) : QSize(t, l);
}

QSize TavSplitter::minimumSizeHint() const
{
    int l = 0, t = 0;
    for (const Item& item : items_) {
        if (item.widget->isHidden())
            continue;
        QSize s = item.widget->minimumSize();
        // An explicit minimum size wins. The widget's own hint is asked only when that minimum is
        // 0 x 0.
        if (s.isNull())
            s = item.widget->minimumSizeHint();
        if (!s.isValid())
            continue;
        l += along(s);
        t = std::max(t, across(s));
    }
    return orientation_ == Qt::Horizontal ? QSize(l, t) : QSize(t, l);
}

TavSplitterCollapseHelper::TavSplitterCollapseHelper(TavSplitter* splitter, QWidget* widget, bool collapse)
    : QObject(splitter), splitter_(splitter), widget_(widget), collapse_(collapse)
{
}

void TavSplitterCollapseHelper::slotCollapseChild()
{
    if (widget_)
        splitter_->collapseChild(widget_, collapse_);
    // Each helper serves one call. It is still running its own slot here, so it cannot be deleted
    // directly.
    deleteLater();
}

TavSplitterHandle::TavSplitterHandle(Qt::Orientation orientation, TavSplitter* splitter, const QString& name)
    : QWidget(splitter), orientation_(orientation), splitter_(splitter)
{
    setObjectName(name);
    setCursor(orientation_ == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    // Delivers moves without a pressed button too, which lets the cursor change over the arrows.
    setMouseTracking(true);
}

void TavSplitterHandle::setOrientation(Qt::Orientation orientation)
{
    orientation_ = orientation;
    setCursor(orientation_ == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

// The index of the panel this handle collapses: the one before it for Left and Up, the one after
// it for Right and Down.
int TavSplitterHandle::panelItem() const
{
    const TavSplitter::Direction d = splitter_->minimizeDirection();
    return (d == TavSplitter::Left || d == TavSplitter::Up) ? id_ - 1 : id_ + 1;
}

QWidget* TavSplitterHandle::panel() const
{
    const int at = panelItem();
    if (at < 0 || at >= static_cast<int>(splitter_->items_.size()))
        return nullptr;
    return splitter_->items_[static_cast<size_t>(at)].widget;
}

int TavSplitterHandle::positionAlong() const
{
    return orientation_ == Qt::Horizontal ? x() : y();
}

int TavSplitterHandle::pointerPosition(QMouseEvent* event) const
{
    const QPoint p = mapTo(splitter_, event->position().toPoint());
    // Subtracting the press offset gives the handle's leading edge, so the handle doesn't jump
    // under the pointer: pressed 3 pixels in, a pointer at 153 means position 150.
    return (orientation_ == Qt::Horizontal ? p.x() : p.y()) - g_pressOffset;
}

// Both painting and hit testing take the arrows from here, so they agree. The two sit 24 pixels
// either side of the middle: on a handle 200 long, at 76 and 124.
QList<QPolygon> TavSplitterHandle::arrowPolygons() const
{
    const TavSplitter::Direction d = splitter_->minimizeDirection();
    const bool sideways = d == TavSplitter::Left || d == TavSplitter::Right;
    const int length = sideways ? height() : width();
    // While collapsed the arrows point back the other way.
    TavSplitter::Direction pointing = d;
    // The table is indexed by the direction's value and relies on the enum order Left, Right, Up,
    // Down.
    if (collapsed_) {
        static const TavSplitter::Direction opposite[] = {TavSplitter::Right, TavSplitter::Left, TavSplitter::Down,
                                                          TavSplitter::Up};
        pointing = opposite[d];
    }
    QList<QPolygon> result;
    for (int offset : {-24, 24}) {
        const int c = length / 2 + offset;
        QPolygon polygon;
        switch (pointing) {
        case TavSplitter::Right:
            polygon << QPoint(1, c - 6) << QPoint(5, c) << QPoint(1, c + 6);
            break;
        case TavSplitter::Left:
            polygon << QPoint(4, c - 6) << QPoint(0, c) << QPoint(4, c + 6);
            break;
        case TavSplitter::Up:
            polygon << QPoint(c - 6, 4) << QPoint(c, 0) << QPoint(c + 6, 4);
            break;
        case TavSplitter::Down:
            polygon << QPoint(c - 6, 1) << QPoint(c, 5) << QPoint(c + 6, 1);
            break;
        }
        result.append(polygon);
    }
    return result;
}

// Returns 1 or 2 for the arrow hit and 0 for none, which lets the result double as a condition.
// The box is widened by 4 pixels to make the small arrows easier to hit.
int TavSplitterHandle::arrowAt(const QPoint& point) const
{
    const QList<QPolygon> arrows = arrowPolygons();
    for (int i = 0; i < arrows.size(); ++i)
        if (arrows[i].boundingRect().adjusted(-4, -4, 4, 4).contains(point))
            return i + 1;
    return 0;
}

void TavSplitterHandle::applyCursor(const QPoint& point)
{
    if (arrowAt(point))
        setCursor(Qt::ArrowCursor);
    else
        setCursor(orientation_ == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void TavSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // Remembered until release: it blocks dragging in between and makes the arrow paint as
    // pressed.
    pressedArrow_ = arrowAt(p);
    g_pressOffset = orientation_ == Qt::Horizontal ? p.x() : p.y();
    if (pressedArrow_)
        repaint();
    applyCursor(p);
}

void TavSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    applyCursor(event->position().toPoint());
    if (!(event->buttons() & Qt::LeftButton) || pressedArrow_)
        return;
    const int p = pointerPosition(event);
    if (splitter_->opaqueResize()) {
        splitter_->moveSplitter(p, id_);
    } else {
        int low = 0, high = 0;
        splitter_->getRange(id_, &low, &high);
        // Without opaque resizing only the band follows the pointer, kept within the handle's
        // range; the panels move on release.
        splitter_->setRubberband(std::clamp(p, low, std::max(low, high)));
    }
    collapsed_ = false;
}

void TavSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (pressedArrow_) {
        // Releasing away from the pressed arrow cancels the click, as with a button.
        if (arrowAt(point) == pressedArrow_) {
            setHandleCollapsed(!collapsed_);
            // Emitted after the change, so receivers already find the new state and layout.
            emit splitter_->collapsed(panel(), collapsed_);
        }
        pressedArrow_ = 0;
        applyCursor(point);
        repaint();
        return;
    }
    if (!splitter_->opaqueResize() && event->button() == Qt::LeftButton) {
        const int p = pointerPosition(event);
        // The band goes before the panels take their final places.
        splitter_->setRubberband(-1);
        splitter_->moveSplitter(p, id_);
        const int at = panelItem();
        if (at >= 0 && at < static_cast<int>(splitter_->items_.size()))
            splitter_->items_[static_cast<size_t>(at)].collapsed = false;
        // Any drag move has cleared this, so it is still set only after a plain click on a
        // collapsed handle, which brings the panel back to its saved position.
        if (collapsed_) {
            collapsed_ = false;
            splitter_->moveSplitter(savedPosition_, id_);
        }
    }
    repaint();
}

void TavSplitterHandle::setHandleCollapsed(bool collapse)
{
    const int at = panelItem();
    if (at < 0 || at >= static_cast<int>(splitter_->items_.size()))
        return;
    // The item's flag makes doResize() give the panel no length; the handle's own collapsed_ turns
    // the arrows and guards the saved position.
    splitter_->items_[static_cast<size_t>(at)].collapsed = collapse;
    // Without this return a second collapse would save the collapsed position, and the panel could
    // not come back to its former size.
    if (collapsed_ == collapse) {
        splitter_->doResize();
        return;
    }
    collapsed_ = collapse;
    const TavSplitter::Direction d = splitter_->minimizeDirection();
    const QRect r = splitter_->contentsRect();
    const int start = orientation_ == Qt::Horizontal ? r.x() : r.y();
    const int length = orientation_ == Qt::Horizontal ? r.width() : r.height();
    if (collapse) {
        // A splitter not laid out yet has no position worth coming back to.
        savedPosition_ = splitter_->isVisible() && length > 0 ? positionAlong() : -1;
        const bool towardsStart = d == TavSplitter::Left || d == TavSplitter::Up;
        // Pushes the handle to the edge on the panel's side: with length 408, to the start or to
        // 400, where its 8 pixels just fit.
        splitter_->moveSplitter(towardsStart ? start : start + length - kHandleSize, id_);
    } else {
        int target = savedPosition_;
        if (target < 0) {
            // Never laid out before the collapse: the panel comes back at a quarter of the length
            // or its preferred length, whichever is larger.
            QWidget* p = panel();
            const QSize hint = p ? p->sizeHint() : QSize();
            const int preferred = hint.isValid() ? (orientation_ == Qt::Horizontal ? hint.width() : hint.height()) : 0;
            // With length 408 and a preferred length of 60, the quarter wins: 102. For Left the
            // handle goes to start + 102, for Right to start + 298, which leaves 102 behind it.
            const int want = std::min(length - kHandleSize, std::max(preferred, length / 4));
            const bool towardsStart = d == TavSplitter::Left || d == TavSplitter::Up;
            target = towardsStart ? start + want : start + length - kHandleSize - want;
        }
        splitter_->moveSplitter(target, id_);
    }
    repaint();
}

void TavSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QStyleOption option;
    option.initFrom(this);
    option.palette = splitter_->palette();
    style()->drawPrimitive(QStyle::PE_Frame, &option, &p, this);
    const QColor dark = palette().color(QPalette::Window).darker(200);
    p.setBrush(dark);
    p.setPen(dark);
    const QList<QPolygon> arrows = arrowPolygons();
    for (int i = 0; i < arrows.size(); ++i) {
        QPolygon polygon = arrows[i];
        // pressedArrow_ counts from 1 as arrowAt() does. The style's button shift makes the arrow
        // look pushed in.
        if (pressedArrow_ == i + 1)
            polygon.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, this),
                              style()->pixelMetric(QStyle::PM_ButtonShiftVertical, nullptr, this));
        p.drawPolygon(polygon);
    }
    const TavSplitter::Direction d = splitter_->minimizeDirection();
    // Two 16 pixel grip lines fill the gap between the arrows: on a handle 200 high they run from
    // 92 to 108, while the arrows end at 82 and start again at 118.
    if (d == TavSplitter::Left || d == TavSplitter::Right) {
        const int h = height();
        p.drawLine(2, h / 2 - 8, 2, h / 2 + 8);
        p.drawLine(4, h / 2 - 8, 4, h / 2 + 8);
    } else {
        const int w = width();
        p.drawLine(w / 2 - 8, 2, w / 2 + 8, 2);
        p.drawLine(w / 2 - 8, 4, w / 2 + 8, 4);
    }
}
