// Shared by the query window tests inside the main window.
#pragma once

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "console/scriptcommands.h"
#include "console/scriptids.h"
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

// The current model saved to path as the console's "symsave" saves it; false when the save failed.
inline bool SaveModelAs(const QString& path)
{
    QByteArray name = path.toLocal8Bit();
    char keyword[] = "symsave";
    char* argv[] = {keyword, name.data(), nullptr};
    return FExecute(script::kSymSave, 2, argv) == 1;
}

} // namespace querytest
