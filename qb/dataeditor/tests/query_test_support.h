// Shared by the query window tests inside the main window.
#pragma once

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "shell/gui/mainwindow.h"

namespace querytest {

// The entry with the text in the window's menu with the title, or null.
inline QAction* EntryNamed(QORBQtMainWindow* window, const char* menu, const char* text)
{
    for (QMenu* m : window->findChildren<QMenu*>())
        if (m->title() == QString::fromUtf8(menu))
            for (QAction* action : m->actions())
                if (action->text() == QString::fromUtf8(text))
                    return action;
    return nullptr;
}

} // namespace querytest
