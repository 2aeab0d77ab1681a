// Map navigation: the zoom ("ScaleValue", the root's "MapZoom") and the scroll position (the
// drawing's scroll values, the two Qt scroll bars, the root's "MapScrollX" and "MapScrollY"),
// centring a map point and zooming to the block symbols. The map is 800 x 400 units; s is pixels
// per unit; the horizontal bar grows to the east, the vertical one to the south.
#include "display/map/mapwidget.h"

#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 55.0;

double Fraction(const QScrollBar* bar) { return bar->maximum() > 0 ? static_cast<double>(bar->value()) / bar->maximum() : 0.0; }

// A stored scroll position is a fraction of the bar; one outside 0 to 1 would put the bar's value
// beyond its range (or beyond an int), one that is not a number leaves the default.
double UsableFraction(double fraction, double otherwise) {
    return std::isnan(fraction) ? otherwise : std::clamp(fraction, 0.0, 1.0);
}

}  // namespace

double MapWidget::UsableZoom(double zoom) {
    // 0 or less would turn the map inside out or divide by zero.
    if (!(zoom > 0.0)) return 1.0;
    return std::min(zoom, kLargestZoom);
}

double MapWidget::FillZoom() const {
    return std::clamp(std::max(glg_->width() / 800.0, glg_->height() / 400.0), kMinZoom, kMaxZoom);
}

void MapWidget::UpdatePanRange() {
    const double s = scaleValue_->d;
    const double w = glg_->width(), h = glg_->height();
    xPanDist_->d = -std::max(0.0, 800.0 - w / s);
    yPanDist_->d = std::max(0.0, 400.0 - h / s);
}

void MapWidget::UpdateScrollRanges() {
    const double s = scaleValue_->d;
    const double fx = Fraction(hBar_), fy = Fraction(vBar_);
    QSignalBlocker bh(hBar_), bv(vBar_);
    const int hMax = static_cast<int>(s * 800.0);
    hBar_->setMaximum(hMax);
    hBar_->setPageStep(glg_->width());
    hBar_->setValue(static_cast<int>(hMax * fx));
    const int vMax = static_cast<int>(s * 400.0);
    vBar_->setMaximum(vMax);
    vBar_->setPageStep(glg_->height());
    vBar_->setValue(static_cast<int>(vMax * fy));
}

void MapWidget::ApplyZoom() {
    Root* root = CurrentModelRoot();
    if (!root) return;
    viewUpdate_ = true;
    // Never smaller than the page: a stored or default zoom of a smaller page would leave the map in
    // a corner of an empty page. The zoom in force is the model's.
    root->mapZoom = std::max(UsableZoom(root->mapZoom), FillZoom());
    scaleValue_->d = root->mapZoom;
    UpdatePanRange();
    UpdateScrollRanges();
    viewUpdate_ = false;
}

void MapWidget::RestoreView() {
    Root* root = CurrentModelRoot();
    if (!root) return;
    root->mapZoom = std::max(UsableZoom(root->mapZoom), FillZoom());
    scaleValue_->d = root->mapZoom;
    root->mapScrollX = UsableFraction(root->mapScrollX, 0.0);
    root->mapScrollY = UsableFraction(root->mapScrollY, 1.0);
    hScrollValue_->d = root->mapScrollX;
    vScrollValue_->d = root->mapScrollY;
    {
        QSignalBlocker bh(hBar_), bv(vBar_);
        vBar_->setValue(static_cast<int>((1.0 - root->mapScrollY) * vBar_->maximum()));
        hBar_->setValue(static_cast<int>(hBar_->maximum() * root->mapScrollX));
    }
    UpdateScrollRanges();
}

void MapWidget::ScrollToCenter(double cx, double cy) {
    const double s = scaleValue_->d;
    const double w = glg_->width(), h = glg_->height();
    const double xd = -xPanDist_->d, yd = yPanDist_->d;
    auto limit = [](double f) { return f < 0.001 ? 0.0 : f > 0.999 ? 1.0 : f; };
    if (xd != 0.0) {
        const double f = limit((cx - (w / s) / 2.0) / xd);
        hBar_->setValue(static_cast<int>(hBar_->maximum() * f));
    }
    if (yd != 0.0) {
        const double f = limit((cy - (h / s) / 2.0) / yd);
        vBar_->setValue(static_cast<int>((1.0 - f) * vBar_->maximum()));
    }
}

void MapWidget::ScrollChangedSlot() {
    const QCursor remembered = cursor();
    setMapCursor(QCursor(Qt::WaitCursor));
    if (Root* root = CurrentModelRoot()) {
        root->mapScrollX = hBar_->maximum() > 0 ? static_cast<double>(hBar_->value()) / hBar_->maximum() : 0.0;
        root->mapScrollY = vBar_->maximum() > 0 ? 1.0 - static_cast<double>(vBar_->value()) / vBar_->maximum() : 1.0;
        hScrollValue_->d = root->mapScrollX;
        vScrollValue_->d = root->mapScrollY;
    }
    refresh();
    setMapCursor(remembered);
}

void MapWidget::SymbolBounds(bool selectedOnly, double* left, double* top, double* right, double* bottom) {
    *left = 1e20;
    *top = -1e20;
    *right = -1e20;
    *bottom = 1e20;
    for (MapSymbol* s : blockSymbols_) {
        if (selectedOnly && !s->highlighted) continue;
        if (!s->position) continue;
        const double x = s->position->g[0], y = s->position->g[1];
        *left = std::min(*left, x);
        *right = std::max(*right, x);
        *top = std::max(*top, y);
        *bottom = std::min(*bottom, y);
    }
    *left -= 8;
    *top += 8;
    *right += 8;
    *bottom -= 8;
}

void MapWidget::zoomToNodes(bool selectedOnly) {
    Root* root = CurrentModelRoot();
    if (!root) return;
    setMapCursor(QCursor(Qt::WaitCursor));
    double left, top, right, bottom;
    SymbolBounds(selectedOnly, &left, &top, &right, &bottom);
    // Room for the labels whatever the zoom: half the widest label beside the outer symbols, a text
    // row above and below, so no label is cut at the page's edge.
    const QFontMetrics fm(font());
    int widest = 0;
    for (MapSymbol* s : blockSymbols_)
        if ((!selectedOnly || s->highlighted) && s->modelObject != nullptr)
            widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(
                                          reinterpret_cast<Block*>(s->modelObject)->base.name)));
    const double w = std::max(1.0, glg_->width() - widest - 8.0);
    const double h = std::max(1.0, glg_->height() - 2.0 * fm.height() - 8.0);
    double zoom = std::min(std::abs(w / (right - left)), std::abs(h / (bottom - top)));
    zoom = std::clamp(std::max(zoom, FillZoom()), kMinZoom, kMaxZoom);
    viewUpdate_ = true;
    root->mapZoom = zoom;
    needZoom = true;
    scaleValue_->d = zoom;
    UpdatePanRange();
    ScrollToCenter((left + right) / 2.0, (top + bottom) / 2.0 + 400.0);
    viewUpdate_ = false;
    refresh();
    setMapCursor(QCursor(Qt::ArrowCursor));
}
