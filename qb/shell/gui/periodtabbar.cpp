#include "shell/gui/periodtabbar.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

namespace {

bool Wanted(const std::vector<bool>& marked, const QIcon& mark, int i)
{
    return static_cast<size_t>(i) < marked.size() && marked[static_cast<size_t>(i)] && !mark.isNull();
}

}  // namespace

void PeriodTabBar::setTabs(const QStringList& texts, const std::vector<bool>& marked, const QIcon& mark, int current)
{
    const QSignalBlocker block(this);
    const int n = static_cast<int>(texts.size());
    bool same = count() == n;
    for (int i = 0; same && i < n; ++i)
        same = tabText(i) == texts[i] && tabIcon(i).isNull() != Wanted(marked, mark, i);
    if (same) {
        if (current >= 0 && current < n)
            setCurrentIndex(current);
        relayout();
        return;
    }
    // A hidden bar only notes that its layout is stale, where a shown one lays out at each change.
    // One the user is working with stays shown: hiding it would move the keyboard focus away or end
    // the mouse press that is changing the current tab.
    QWidget* focus = QApplication::focusWidget();
    const bool busy = (focus && (focus == this || isAncestorOf(focus))) ||
                      (QGuiApplication::mouseButtons() != Qt::NoButton && underMouse());
    const bool hideMeanwhile = isVisible() && !busy;
    if (hideMeanwhile)
        hide();
    batch_ = true;
    for (int i = 0; i < count() && i < n; ++i)
        if (tabText(i) != texts[i])
            setTabText(i, texts[i]);
    while (count() > n)
        removeTab(count() - 1);
    for (int i = count(); i < n; ++i)
        addTab(texts[i]);
    const QIcon none;
    for (int i = 0; i < n; ++i) {
        const bool wanted = Wanted(marked, mark, i);
        if (tabIcon(i).isNull() == wanted)
            setTabIcon(i, wanted ? mark : none);
    }
    if (current >= 0 && current < n)
        setCurrentIndex(current);
    batch_ = false;
    if (hideMeanwhile)
        show();
    relayout();
}

// The size hints are real again, as after a font change: one layout of every tab, which also
// scrolls the bar as a refill from no tabs does.
void PeriodTabBar::relayout()
{
    QEvent hintsChanged(QEvent::FontChange);
    changeEvent(&hintsChanged);
}

// While setTabs changes the tabs, each change lays out all of them: trivial sizes keep those layouts
// cheap, and the bar is laid out with the real ones once at the end.
QSize PeriodTabBar::tabSizeHint(int index) const { return batch_ ? QSize(1, 1) : QTabBar::tabSizeHint(index); }

QSize PeriodTabBar::minimumTabSizeHint(int index) const
{
    return batch_ ? QSize(1, 1) : QTabBar::minimumTabSizeHint(index);
}
