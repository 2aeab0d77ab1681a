// TAVMessageBox and the boxes of the logged message functions (shell/messages.h): the text is
// logged there first; here the box is shown with the wait cursor lifted for its time.
#include "shell/gui/messagebox.h"

#include "console/hooks.h"
#include "console/messages.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Turns hook calls from the console layer into modal Qt dialogs and hands the user's choice back
// as a button number, a bool or a callback. RegisterMessageBoxes puts functions of this namespace
// behind the hooks. From there a box goes through ShowBox or AskYesNoBox to RunDialog, which uses
// the runner held in g_runner or, when that is null, exec(). In a TAVMessageBox a click stores its
// number and closes the box, and the number is read once RunDialog has returned. The wait cursor
// lives on Qt's stack of override cursors, so each push needs its own pop.
DialogRunner g_runner = nullptr;

// The widest a box's text runs before it wraps, in pixels, and the widest a word that cannot wrap
// makes it.
constexpr int kMessageTextWidth = 480;
constexpr int kMessageTextWidestWord = 900;

QString MessageboxTr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// Kind 1 has no case of its own: it shares the information icon with any number other than 2 and
// 3.
QStyle::StandardPixmap IconOfKind(int kind)
{
    switch (kind) {
    case 2:
        return QStyle::SP_MessageBoxWarning;
    case 3:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// The box lives on the stack and its answer is read right after RunDialog, so a runner has to be
// finished with the dialog when it returns.
int ShowBox(int kind, const char* objectName, QWidget* parent, const QString& title, const QString& text,
            const QString& b1, const QString& b2, const QString& b3, int defaultNumber)
{
    TAVMessageBox box(parent, title, text, kind, b1, b2, b3, defaultNumber);
    box.setObjectName(QString::fromLatin1(objectName));
    box.setModal(true);
    RunDialog(&box);
    return box.returnValue();
}

bool WaitCursorShown()
{
    // Null when no override cursor is set. Otherwise this is the top of the stack, so a wait
    // cursor below another shape does not count.
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Lifts the wait cursor for the time of a box and puts it back afterwards.
class WaitCursorLift {
public:
    // What was shown is tested once, here. The destructor goes by the stored answer, not by the
    // cursor of that moment, so the one level taken off is the one level put back.
    WaitCursorLift() : lifted_(WaitCursorShown())
    {
        if (lifted_)
            RestoreBusyCursor();
    }
    ~WaitCursorLift()
    {
        if (lifted_)
            SetBusyCursor();
    }
    // A copy would push a second wait cursor from its own destructor.
    WaitCursorLift(const WaitCursorLift&) = delete;
    WaitCursorLift& operator=(const WaitCursorLift&) = delete;

private:
    bool lifted_;
};

// Maps the two callbacks to buttons 1 and 2 and calls the one whose button was pressed. A box
// closed without a button answers 0 and calls neither.
void MessageBoxFromHook(QWidget* parent, int kind, const char* text, MessageCallback firstCallback, void* firstData,
                        MessageCallback secondCallback, void* secondData, int defaultButton, bool yesNoWording)
{
    WaitCursorLift lift;
    // A box waits for the user: without any callback it still gets an OK button that calls nothing.
    const bool noCallback = !firstCallback && !secondCallback;
    // A null string means no button. With just secondCallback set, b1 stays null and the single
    // button is Cancel or No, which still answers 2.
    const QString b1 = noCallback ? MessageboxTr("OK") : firstCallback ? (yesNoWording ? MessageboxTr("Yes") : MessageboxTr("OK")) : QString();
    const QString b2 = secondCallback ? (yesNoWording ? MessageboxTr("No") : MessageboxTr("Cancel")) : QString();
    const QString title = MessageboxTr("Meridane");
    // 0 matches no button number, so the box then has no default button.
    const int defaultNumber =
        defaultButton == kMessageDefaultOk ? 1 : defaultButton == kMessageDefaultCancel ? 2 : 0;
    const QString body = QString::fromUtf8(text);
    int answer = 0;
    switch (kind) {
    case kMessageInformation:
        answer = ShowInformationBox(parent, title, body, b1, b2, QString(), defaultNumber);
        break;
    case kMessageWarning:
        answer = ShowWarningBox(parent, title, body, b1, b2, QString(), defaultNumber);
        break;
    case kMessageCritical:
        answer = ShowCriticalBox(parent, title, body, b1, b2, QString(), defaultNumber);
        break;
    default:
        return;
    }
    // The callback runs while lift is still in scope, so a lifted wait cursor returns after the
    // callback, not before it.
    if (answer == 1 && firstCallback)
        firstCallback(nullptr, firstData, nullptr);
    else if (answer == 2 && secondCallback)
        secondCallback(nullptr, secondData, nullptr);
}

void InformationBoxFromHook(QWidget* parent, const char* title, const char* text)
{
    WaitCursorLift lift;
    // The single button stands in the third place and would answer 3; the answer is dropped, as
    // there is nothing to choose.
    ShowInformationBox(parent, QString::fromUtf8(title), QString::fromUtf8(text), QString(), QString(), MessageboxTr("&OK"), 0);
}

bool AskYesNoFromHook(QWidget* parent, const QString& text, bool yesIsDefault)
{
    return AskYesNoBox(parent, MessageboxTr("Meridane"), text, yesIsDefault);
}

// Stands in where a callback is expected but pressing the button should have no effect.
void DoNothing(QWidget*, void*, void*) {}

// ShowUserMessage over the main window: a warning with one OK button (logged by ShowMessageDialog).
int UserMessageFromHook(const char* text)
{
    return ShowMessageDialog(nullptr, kMessageWarning, text, DoNothing, nullptr, nullptr, nullptr, kMessageDefaultOk,
                             false);
}

void PushWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void PopWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace

// Stacks two rows: icon, text and a spacer above, the buttons centred between two stretches below.
// The widgets are children of the box and are deleted with it.
TAVMessageBox::TAVMessageBox(QWidget* parent, const QString& title, const QString& text, int kind,
                             const QString& button1, const QString& button2, const QString& button3, int defaultNumber,
                             Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowIcon(QIcon(WindowIconPixmap()));
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    auto* top = new QHBoxLayout();
    top->setSpacing(6);
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(IconOfKind(kind), nullptr, this).pixmap(size, size));
    top->addWidget(icon, 0, Qt::AlignTop);
    textLabel_ = new QLabel(text, this);
    textLabel_->setWordWrap(true);
    // Wide enough for the longest line up to a readable measure: a wrapped label alone would make
    // the box as narrow as its longest word.
    // A word that cannot wrap (a long file path) widens it further, up to a screen's measure.
    int widestLine = 0;
    int widestWord = 0;
    const QFontMetrics metrics(textLabel_->font());
    // Each line is measured by itself, because horizontalAdvance does not break at newlines and
    // would add the lines up.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widestLine = std::max(widestLine, metrics.horizontalAdvance(line));
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    }
    // A widest line of 300 with short words gives 302 pixels. A line of 1200 whose longest word is
    // 700 gives 702, and a word of 1500 is held at 902. The 2 extra pixels keep a line that just
    // fits from wrapping.
    const int measure = std::min(std::max(kMessageTextWidth, widestWord), kMessageTextWidestWord);
    textLabel_->setMinimumWidth(std::min(widestLine, measure) + 2);
    top->addWidget(textLabel_);
    top->addItem(new QSpacerItem(50, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    outer->addLayout(top);
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(6);
    bottom->addStretch();
    const QString texts[3] = {button1, button2, button3};
    for (int i = 0; i < 3; ++i) {
        // The test is for null, not empty: an empty but non-null text still makes a button. A
        // skipped text does not shift the numbers of those after it.
        if (texts[i].isNull())
            continue;
        auto* button = new QPushButton(texts[i], this);
        const int number = i + 1;
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one that was not chosen as the default.
        if (number == defaultNumber)
            button->setDefault(true);
        else
            button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, number] { setReturnValue(number); });
        bottom->addWidget(button);
        buttons_.append(button);
    }
    bottom->addStretch();
    outer->addLayout(bottom);
}

void TAVMessageBox::setReturnValue(int value)
{
    // Stored before accept(), which ends exec(). The dialog result is Accepted whichever button
    // was pressed, so the buttons can be told apart by this number alone.
    returnValue_ = value;
    accept();
}

void SetDialogRunner(DialogRunner runner)
{
    // Null goes back to exec().
    g_runner = runner;
}

void RunDialog(QDialog* dialog)
{
    if (g_runner)
        g_runner(dialog);
    else
        dialog->exec();
}

// This box and the next two leave the wait cursor as it is; a caller that may run under one lifts
// it first, as the hook functions do.
int ShowInformationBox(QWidget* parent, const QString& title, const QString& text, const QString& button1,
                       const QString& button2, const QString& button3, int defaultNumber)
{
    return ShowBox(1, "information dialog", parent, title, text, button1, button2, button3, defaultNumber);
}

int ShowWarningBox(QWidget* parent, const QString& title, const QString& text, const QString& button1,
                   const QString& button2, const QString& button3, int defaultNumber)
{
    return ShowBox(2, "warning dialog", parent, title, text, button1, button2, button3, defaultNumber);
}

int ShowCriticalBox(QWidget* parent, const QString& title, const QString& text, const QString& button1,
                    const QString& button2, const QString& button3, int defaultNumber)
{
    return ShowBox(3, "critical dialog", parent, title, text, button1, button2, button3, defaultNumber);
}

QPixmap WindowIconPixmap()
{
    // A small network: two nodes and the arc between them on the scheme's blue.
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x48648D), 1.5));
    // The line joins the centres of the two squares: (1, 8) with side 6 has its centre at (4, 11),
    // and (9, 2) at (12, 5). It is drawn first so that the squares cover its ends.
    p.drawLine(QPointF(4, 11), QPointF(12, 5));
    p.setBrush(QColor(0xD3E4F4));
    p.drawRect(QRectF(1, 8, 6, 6));
    p.setBrush(QColor(0x48648D));
    p.drawRect(QRectF(9, 2, 6, 6));
    return pixmap;
}

void RegisterMessageBoxes()
{
    SetMessageBoxHook(MessageBoxFromHook);
    MessageDialogHooks().informationBox = InformationBoxFromHook;
    MessageDialogHooks().askYesNo = AskYesNoFromHook;
    MessageDialogHooks().setBusyCursor = PushWaitCursor;
    MessageDialogHooks().restoreBusyCursor = PopWaitCursor;
    ConsoleHooks().showUserMessage = UserMessageFromHook;
}

void UnregisterMessageBoxes()
{
    // Wait cursors still pushed belong to a window that is gone.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    SetMessageBoxHook(nullptr);
    // Assigning a fresh set resets the whole structure, the four hooks set at registration
    // included.
    MessageDialogHooks() = MessageDialogHookSet{};
    ConsoleHooks().showUserMessage = nullptr;
}

bool AskYesNoBox(QWidget* parent, const QString& title, const QString& text, bool yesIsDefault)
{
    WaitCursorLift lift;
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
    RunDialog(&box);
    // Anything but a click on Yes gives false, also when a runner returns without having clicked a
    // button.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}
