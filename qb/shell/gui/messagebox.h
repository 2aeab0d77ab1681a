// The GUI's message boxes: TAVMessageBox (icon, text and up to three buttons whose number is the
// answer), the information, warning and critical boxes, the yes/no question and the wait cursor.
// Every box runs through one seam (SetDialogRunner) so tests can answer it without blocking.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class TAVMessageBox : public QDialog {
    Q_OBJECT
public:
    // kind 1 information, 2 warning, 3 critical; a null button text makes no button; the button
    // whose number (1..3) equals defaultNumber is the default one.
    TAVMessageBox(QWidget* parent, const QString& title, const QString& text, int kind, const QString& button1,
                  const QString& button2, const QString& button3, int defaultNumber, Qt::WindowFlags flags = {});

    // The number of the pressed button; 0 when the box was closed otherwise (Escape, title bar).
    int returnValue() const { return returnValue_; }
    QLabel* textLabel() const { return textLabel_; }
    QList<QPushButton*> buttons() const { return buttons_; }

public slots:
    void setReturnValue(int value);

private:
    int returnValue_ = 0;
    QLabel* textLabel_ = nullptr;
    QList<QPushButton*> buttons_;
};

// Runs a modal dialog (default: exec()). Tests install a runner that answers it.
using DialogRunner = void (*)(QDialog* dialog);
void SetDialogRunner(DialogRunner runner);
void RunDialog(QDialog* dialog);

// Modal boxes of icon kind 1, 2 or 3 (object names "information dialog", "warning dialog",
// "critical dialog"); the number of the pressed button, 0 when none.
int ShowInformationBox(QWidget* parent, const QString& title, const QString& text, const QString& button1,
                       const QString& button2, const QString& button3, int defaultNumber);
int ShowWarningBox(QWidget* parent, const QString& title, const QString& text, const QString& button1,
                   const QString& button2, const QString& button3, int defaultNumber);
int ShowCriticalBox(QWidget* parent, const QString& title, const QString& text, const QString& button1,
                    const QString& button2, const QString& button3, int defaultNumber);

// A standard information box with Yes and No (the wait cursor lifted); true for Yes.
bool AskYesNoBox(QWidget* parent, const QString& title, const QString& text, bool yesIsDefault);

// The program's 16 x 16 window icon.
QPixmap WindowIconPixmap();

// Registers the boxes behind ShowMessageDialog, ShowInformationDialog, AskYesNoQuestion,
// ShowUserMessage and the wait cursor; UnregisterMessageBoxes puts console mode back.
void RegisterMessageBoxes();
void UnregisterMessageBoxes();
