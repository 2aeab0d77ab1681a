// The expression error window and its marker strip.
#include "dataeditor/exprerror.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPolygon>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "console/exprerror.h"
#include "console/hooks.h"
#include "console/log.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"

namespace {
bool g_open = false;
}

ExprErrorWidget::ExprErrorWidget(int markerX, QWidget* parent, const char* name) : QWidget(parent), markerX_(markerX) {
    setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ExprErrorWidget::paintEvent(QPaintEvent* event) {
    QPixmap picture(size());
    picture.fill(Qt::red);
    {
        QPainter p(&picture);
        QPen pen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const int x = markerX_;
        const int h = fontMetrics().height();
        p.drawLine(x, 0, x, height());
        QPolygon head;
        head << QPoint(x, 0) << QPoint(x + h / 3, h) << QPoint(x - h / 3, h);
        p.drawPolygon(head);
    }
    QPainter painter(this);
    painter.drawPixmap(event->rect(), picture, event->rect());
}

bool IsExprErrorWindowOpen() { return g_open; }

void ShowExprErrorWindow(QWidget* parent, const char* heading, const char* kindLine, const char* expression,
                         int markerChars) {
    if (MainWindow() == nullptr) return;
    // A report made while the window is up (a map refresh meets one per block) must not stack
    // modal windows inside the refresh: it stays in the log.
    if (g_open) {
        LogPrintf("ReportExprError: the expression error window is already open");
        return;
    }
    g_open = true;
    QDialog dialog(parent != nullptr ? parent : MainWindow(), Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    dialog.setWindowTitle(QCoreApplication::translate("QObject", "Expression Error"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    // Plain text: an expression such as "Cost<b x>2" would otherwise be read as markup, shown
    // without its tag and away from the marker measured on the typed text.
    auto plainLabel = [&dialog](const QString& text) {
        auto* label = new QLabel(text, &dialog);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    layout->addWidget(plainLabel(QString::fromUtf8(heading)));
    layout->addWidget(plainLabel(QString::fromUtf8(kindLine)));
    const QString text = QString::fromUtf8(expression);
    auto* expressionLabel = plainLabel(text);
    layout->addWidget(expressionLabel);
    if (markerChars >= 0) {
        const QString before = QString::fromUtf8(QByteArray(expression).left(markerChars));
        const int x = QFontMetrics(expressionLabel->font()).horizontalAdvance(before);
        layout->addWidget(new ExprErrorWidget(x, &dialog, "exprErrorMarker"));
    }
    auto* ok = new QPushButton(QCoreApplication::translate("QObject", "OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    RunDialog(&dialog);
    g_open = false;
}

void RegisterExprErrorWindow() { SetExprErrorWindowHook(ShowExprErrorWindow); }

void UnregisterExprErrorWindow() { SetExprErrorWindowHook(nullptr); }
