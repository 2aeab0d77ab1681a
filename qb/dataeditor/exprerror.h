// The "Expression Error" window of ReportExprError: the heading, the kind line, the expression and,
// for a syntax error, a marker strip (ExprErrorWidget) with an arrow under the error place.
#pragma once

#include <QtWidgets/QWidget>

class ExprErrorWidget : public QWidget {
public:
    ExprErrorWidget(int markerX, QWidget* parent, const char* name);
    int markerX() const { return markerX_; }
    QSize sizeHint() const override { return {20, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int markerX_;
};

// Shows the window modally over parent (the main window when null). A report made while one is up
// is only logged.
void ShowExprErrorWindow(QWidget* parent, const char* heading, const char* kindLine, const char* expression,
                         int markerChars);
bool IsExprErrorWindowOpen();

void RegisterExprErrorWindow();
void UnregisterExprErrorWindow();
