// Shared by the reference-data editor tests (currencies, risk strategies, commodities, units, attach
// points): the main window's entries triggered, the modal windows
// they open handed to the test body, and the message boxes' texts collected.
#pragma once

#include <QtCore/QStringList>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "console/hooks.h"
#include "editors/editors.h"

#include <functional>

#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"

namespace editortest {

// Types text into the cell at of the view through its editor, as a user does, and presses Return.
inline void TypeIntoCell(QAbstractItemView* view, const QModelIndex& at, const QString& text)
{
    QVERIFY(at.isValid());
    view->setCurrentIndex(at);
    view->edit(at);
    QLineEdit* editor = nullptr;
    for (QLineEdit* line : view->viewport()->findChildren<QLineEdit*>())
        if (line->isVisible())
            editor = line;
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline QStringList& Texts()
{
    static QStringList texts;
    return texts;
}

// The body run on the next modal window that is not a message box (then closed, unless the body did).
inline std::function<void(QDialog*)>& NextDialogBody()
{
    static std::function<void(QDialog*)> body;
    return body;
}

// Answers a message box with its default (nothing pressed) after noting its text; a question box
// with "Yes" when YesAnswer() is set.
inline bool& YesAnswer()
{
    static bool yes = false;
    return yes;
}

inline void Runner(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        Texts() << box->textLabel()->text();
        if (YesAnswer())
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String("Yes")) {
                    button->click();
                    break;
                }
        return;
    }
    std::function<void(QDialog*)> body = std::move(NextDialogBody());
    NextDialogBody() = nullptr;
    if (!body)
        return;
    dialog->show();
    body(dialog);
    if (dialog->isVisible())
        dialog->close();
}

// Triggers the main window's entry TITLE > ENTRY; false when it is missing or disabled.
inline bool Trigger(QORBQtMainWindow* window, const char* title, const char* entry)
{
    QMenu* menu = window->findMenuByTitle(QString::fromUtf8(title));
    QAction* action = menu ? ButtonList::findActionByText(menu, QString::fromUtf8(entry)) : nullptr;
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

// The engine with the example model, the editors registered, message boxes and modal windows
// answered here, Flow mode.
inline bool StartEditors(const QString& dir)
{
    if (!guitest::StartEngineIn(dir))
        return false;
    RegisterEditors();
    SetDialogRunner(Runner);
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    return true;
}

// Triggers MENU > ENTRY inside the GUI and runs body on the modal window of type D it opens.
template <class D>
void RunFromMenu(const char* menu, const char* entry, const std::function<void(D*)>& body)
{
    guitest::RunGui([&](QORBQtMainWindow* w) {
        bool ran = false;
        NextDialogBody() = [&](QDialog* dialog) {
            auto* d = qobject_cast<D*>(dialog);
            QVERIFY(d);
            ran = true;
            body(d);
        };
        QVERIFY(Trigger(w, menu, entry));
        QVERIFY(ran);
    });
}

} // namespace editortest
