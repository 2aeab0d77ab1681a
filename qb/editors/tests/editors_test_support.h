// Shared by the editors' Qt tests: a model written to a file and loaded, the modal dialogs and
// message boxes answered by the test, and menu entries found by their texts.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <fstream>
#include <functional>
#include <string>

#include "console/hooks.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "editors/editors.h"

namespace edtest {

// The texts of the boxes shown, and the button pressed in each (1 the first).
inline QStringList g_boxes;
inline int g_answer = 1;
// A modal dialog other than a message box is handed to this body (then closed).
inline std::function<void(QDialog*)> g_dialogBody;

inline void Runner(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        g_boxes << box->textLabel()->text();
        const QList<QPushButton*> buttons = box->buttons();
        if (g_answer >= 1 && g_answer <= buttons.size())
            buttons[g_answer - 1]->click();
        return;
    }
    if (g_dialogBody) {
        auto body = g_dialogBody;
        g_dialogBody = nullptr;
        body(dialog);
    }
}

inline bool LoadModel(const QString& dir, const std::string& text)
{
    const QString file = dir + QStringLiteral("/model.sym");
    std::ofstream(file.toStdString()) << text;
    return guitest::Run(script::kSymLoadFile, {"symloadfile", file.toUtf8().constData()}) == 1;
}

// The engine in dir with the editors' windows registered and the boxes answered by Runner.
inline void StartEditorsIn(const QString& dir)
{
    guitest::StartEngineWithoutModelIn(dir);
    RegisterEditors();
    SetDialogRunner(Runner);
    guitest::Run(script::kCopyright, {"copyright", "n"});
}

// A fresh model for the next GUI run, in Flow mode, with no box seen yet and Yes as the answer.
inline bool OpenFixture(const QString& dir, const std::string& text)
{
    g_boxes.clear();
    g_answer = 1;
    if (!LoadModel(dir, text))
        return false;
    guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    return true;
}

// The entry of the window's menu (by title) or of a submenu below it.
inline QAction* Entry(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (QAction* found = a->menu() ? Entry(a->menu(), text) : nullptr)
            return found;
    }
    return nullptr;
}

inline QAction* WidgetEntry(QWidget* widget, const QString& text)
{
    for (QAction* a : widget->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

}  // namespace edtest
