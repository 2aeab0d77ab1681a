// The entries of the model tree's context menus.
#pragma once

#include <QtCore/QMetaMethod>
#include <QtGui/QAction>

// A context-menu entry that can tell whether anything receives its trigger: an entry without a
// receiver is shown disabled with a status tip, never enabled and silent.
class TreeMenuAction : public QAction {
public:
    using QAction::QAction;
    bool hasReceiver() const { return isSignalConnected(QMetaMethod::fromSignal(&QAction::triggered)); }
};
