// Messages for the user: every text is logged first; only when a main window exists is it also
// shown in a message box (the box itself is the GUI's, registered as a hook).
#pragma once

#include <QtCore/QString>

class QWidget;

enum MessageKind { kMessageInformation = 1, kMessageWarning = 2, kMessageCritical = 3 };

// The standard button values that name the default button.
constexpr int kMessageDefaultOk = 0x400;
constexpr int kMessageDefaultCancel = 0x400000;

// Called as callback(null, data, null) for the button the user pressed.
using MessageCallback = void (*)(QWidget* widget, void* data, void* callData);

// Logs the UTF-8 text (a text of 1024 bytes or more after the line "Detected log message longer
// than 1024 characters", unformatted); in console mode nothing else happens. Always 0.
int ShowMessageDialog(QWidget* parent, int kind, const char* text, MessageCallback firstCallback, void* firstData,
                      MessageCallback secondCallback, void* secondData, int defaultButton, bool yesNoWording);
int ShowMessageDialogQString(QWidget* parent, int kind, const QString& text, MessageCallback firstCallback,
                             void* firstData, MessageCallback secondCallback, void* secondData, int defaultButton,
                             bool yesNoWording);

// The GUI's message box, shown after the text is logged while a main window exists.
using MessageBoxHook = void (*)(QWidget* parent, int kind, const char* text, MessageCallback firstCallback,
                                void* firstData, MessageCallback secondCallback, void* secondData, int defaultButton,
                                bool yesNoWording);
void SetMessageBoxHook(MessageBoxHook hook);

// An information box with a title (UTF-8) and one "&OK" button; the value plays no part, and nothing
// is shown when count is 1 or more (the text is still logged). Always 0.
int ShowInformationDialog(QWidget* parent, const char* title, const char* text, int value, int count);

// A question with the buttons Yes and No; true when the user answered Yes. Without a main window
// nobody can answer: the text is logged and the answer is No.
bool AskYesNoQuestion(QWidget* parent, const QString& text, bool yesIsDefault);

// The application's wait cursor, pushed and popped in pairs while the GUI runs; console mode does
// nothing, so engine code may call them freely.
void SetBusyCursor();
void RestoreBusyCursor();

// The GUI's side of the functions above, registered while the GUI runs (null: console mode).
struct MessageDialogHookSet {
    void (*informationBox)(QWidget* parent, const char* title, const char* text) = nullptr;
    bool (*askYesNo)(QWidget* parent, const QString& text, bool yesIsDefault) = nullptr;
    void (*setBusyCursor)() = nullptr;
    void (*restoreBusyCursor)() = nullptr;
};
MessageDialogHookSet& MessageDialogHooks();
