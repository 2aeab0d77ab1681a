// The logged message dialog: log first, then the GUI's box when a main window exists.
#include "console/messages.h"

#include "console/hooks.h"
#include "console/log.h"

#include <cstring>

namespace {
MessageBoxHook g_boxHook = nullptr;
// Counted in bytes by strlen, so UTF-8 text with accents reaches it with fewer characters.
constexpr size_t kLongLogMessage = 1024;

void LogMessageText(const char* text)
{
    if (std::strlen(text) < kLongLogMessage) {
        // The text goes in as an argument, so a percent sign in it is not read as a conversion.
        LogPrintf("%s", text);
    } else {
        LogPrintf("%s", "Detected log message longer than 1024 characters");
        LogPuts(text);
    }
}
} // namespace

MessageDialogHookSet& MessageDialogHooks()
{
    // Built on the first call, so hooks can be registered even from another file's static
    // initializer.
    static MessageDialogHookSet hooks;
    return hooks;
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_boxHook = hook;
}

int ShowMessageDialog(QWidget* parent, int kind, const char* text, MessageCallback firstCallback, void* firstData,
                      MessageCallback secondCallback, void* secondData, int defaultButton, bool yesNoWording)
{
    if (!text)
        text = "";
    // Logged before the window check, so console mode keeps the text too.
    LogMessageText(text);
    if (!MainWindow())
        return 0;
    if (g_boxHook)
        g_boxHook(parent, kind, text, firstCallback, firstData, secondCallback, secondData, defaultButton,
                  yesNoWording);
    // The result does not tell which button was pressed; that reaches the caller only through the
    // callbacks.
    return 0;
}

int ShowMessageDialogQString(QWidget* parent, int kind, const QString& text, MessageCallback firstCallback,
                             void* firstData, MessageCallback secondCallback, void* secondData, int defaultButton,
                             bool yesNoWording)
{
    // The UTF-8 bytes are a temporary that lives until this call returns, so a hook that needs the
    // text later must copy it.
    return ShowMessageDialog(parent, kind, text.toUtf8().constData(), firstCallback, firstData, secondCallback,
                             secondData, defaultButton, yesNoWording);
}

int ShowInformationDialog(QWidget* parent, const char* title, const char* text, int /*value*/, int count)
{
    if (!text)
        text = "";
    LogMessageText(text);
    if (!MainWindow() || count >= 1)
        return 0;
    if (MessageDialogHooks().informationBox)
        MessageDialogHooks().informationBox(parent, title ? title : "", text);
    return 0;
}

bool AskYesNoQuestion(QWidget* parent, const QString& text, bool yesIsDefault)
{
    // With no way to ask, the answer is No even when yesIsDefault is true.
    if (!MainWindow() || !MessageDialogHooks().askYesNo) {
        LogMessageText(text.toUtf8().constData());
        return false;
    }
    // The question is not logged on this path before it goes to the hook.
    return MessageDialogHooks().askYesNo(parent, text, yesIsDefault);
}

void SetBusyCursor()
{
    if (MessageDialogHooks().setBusyCursor)
        MessageDialogHooks().setBusyCursor();
}

void RestoreBusyCursor()
{
    if (MessageDialogHooks().restoreBusyCursor)
        MessageDialogHooks().restoreBusyCursor();
}
