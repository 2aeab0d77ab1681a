// The expression error report: the log line, and the GUI's window when one is registered.
#include "console/exprerror.h"

#include <QtCore/QCoreApplication>

#include <cstring>
#include <string>

#include "console/log.h"

namespace {
ExprErrorWindowHook g_window = nullptr;
}

void SetExprErrorWindowHook(ExprErrorWindowHook hook) { g_window = hook; }

void ReportExprError(QWidget* parent, const char* heading, const char* expression, const char* errorPos,
                     bool syntax) {
    const char* text = expression != nullptr ? expression : "";
    LogPrintf("ReportExprError: %s", text);
    if (g_window == nullptr) return;
    const std::string kind = QCoreApplication::translate(
                                 "QObject", syntax ? "Syntax error in expression:" : "Evaluation error in expression:")
                                 .toUtf8()
                                 .toStdString();
    int marker = -1;
    if (syntax) {
        const size_t length = std::strlen(text);
        marker = static_cast<int>(length);
        if (errorPos != nullptr && errorPos >= text && errorPos <= text + length)
            marker = static_cast<int>(errorPos - text);
    }
    g_window(parent, heading != nullptr ? heading : "", kind.c_str(), text, marker);
}
