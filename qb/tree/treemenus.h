// The entries of the model tree's context menus.
#pragma once

#include <QtGui/QAction>

// A context-menu entry that can tell whether anything receives its trigger: an entry without a
// receiver is shown disabled with a status tip, never enabled and silent.
class TreeMenuAction : public QAction {
public:
    using QAction::QAction;
    // Called once the action is in its menu: the menu's own connections are not receivers.
    void markMenuConnections() { own_ = receivers(SIGNAL(triggered(bool))); }
    bool hasReceiver() const { return receivers(SIGNAL(triggered(bool))) > own_; }

private:
    int own_ = 0;
};
