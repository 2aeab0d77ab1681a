// Shared by the view and set window tests: the boxes the windows raise, recorded and answered, and
// the main window's entries found by their menu path.
#pragma once

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"

namespace viewtest {

inline QStringList& Texts()
{
    static QStringList texts;
    return texts;
}
// The answer given to questions ("Yes" or "No"); other boxes are closed with their first button.
inline QString& Answer()
{
    static QString answer = QStringLiteral("No");
    return answer;
}

// The window titles of the boxes, beside their texts.
inline QStringList& Titles()
{
    static QStringList titles;
    return titles;
}

// For the standard Qt boxes: the icon and the text of the default button, beside their texts.
inline QList<QMessageBox::Icon>& Icons()
{
    static QList<QMessageBox::Icon> icons;
    return icons;
}
inline QStringList& Defaults()
{
    static QStringList defaults;
    return defaults;
}

inline void Runner(QDialog* dialog)
{
    if (auto* question = qobject_cast<QMessageBox*>(dialog)) {
        Texts() << question->text();
        Titles() << question->windowTitle();
        Icons() << question->icon();
        Defaults() << (question->defaultButton() ? question->defaultButton()->text().remove(QLatin1Char('&')) : QString());
        QAbstractButton* b = question->button(Answer() == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        return;
    }
    auto* box = qobject_cast<TAVMessageBox*>(dialog);
    if (!box)
        return;
    Texts() << box->textLabel()->text();
    Titles() << box->windowTitle();
    for (QPushButton* b : box->buttons())
        if (b->text().remove(QLatin1Char('&')) == Answer()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    if (!box->buttons().isEmpty())
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
}

inline QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// The action at the end of the path in the widget's menus ("Edit", "Replace", "Fix", "Set").
inline QAction* FindEntry(QWidget* widget, const QStringList& path)
{
    QList<QAction*> actions = widget->actions();
    if (auto* bar = qobject_cast<QMenuBar*>(widget))
        actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& part : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (Plain(a->text()) == part) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        if (found->menu())
            actions = found->menu()->actions();
    }
    return found;
}

inline QAction* WindowEntry(QORBQtMainWindow* w, const QStringList& path)
{
    return FindEntry(w->menuBar(), path);
}

} // namespace viewtest
