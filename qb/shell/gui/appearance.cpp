// Application-wide appearance: the application object, the debug event filter, the palette and
// style sheet, the splash screen and the About / version information dialogs.
#include "shell/gui/guistart.h"

#include "console/log.h"
#include "console/version.h"
#include "console/paths.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"

#include "console/hooks.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

namespace {

// Null while no splash is up. ShowSplashScreen and CloseSplashScreen both decide by this pointer,
// and g_splashShown has a meaning only while it is set.
QSplashScreen* g_splash = nullptr;
QElapsedTimer g_splashShown;
// Static storage, because VersionBannerText hands out a pointer to it.
char g_banner[1024];
bool g_bannerBuilt = false;

QString Tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

QGlgApplication::QGlgApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Ctrl+Shift and a mouse click write the clicked object's name, class, connections and child tree
// to the debug output. Each path returns false, so the click still reaches the widget.
bool ShootABug::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    // The cast holds because the event type was checked above.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Comparing the masked value with both flags demands both keys; a test for non-zero would
    // accept either one. Further keys such as Alt make no difference.
    if ((mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QByteArray line(52, '-');
    qDebug("%s", line.constData());
    qDebug("Widget name : %s", qPrintable(watched->objectName()));
    qDebug("Widget class: %s", watched->metaObject()->className());
    qDebug("\nObject info:");
    watched->dumpObjectInfo();
    qDebug("\nObject tree:");
    watched->dumpObjectTree();
    qDebug("%s", line.constData());
    return false;
}

void ApplyApplicationPalette(QPalette* colourTable, QApplication* application)
{
    // Without an application nothing is done, and colourTable is not filled either.
    if (!application)
        return;
    // One colour role with its colours for the three widget states, written as 0xRRGGBB. QColor
    // ignores the alpha byte of a QRgb, so the values are opaque although that byte is 0.
    struct Row {
        QPalette::ColorRole role;
        QRgb active, inactive, disabled;
    };
    // Active and inactive are equal in every row, so a window keeps its colours when it loses the
    // focus. Only WindowText, Base, Text and ButtonText change when disabled. The style sheet
    // below repeats the Highlight, Button and disabled text colours as literals; change them in
    // both places.
    static const Row rows[] = {
        {QPalette::WindowText, 0x3C3C3C, 0x3C3C3C, 0x8D8D8D}, {QPalette::Window, 0xEAEFF5, 0xEAEFF5, 0xEAEFF5},
        {QPalette::Base, 0xFFFFFF, 0xFFFFFF, 0xEAEFF5},       {QPalette::Text, 0x3C3C3C, 0x3C3C3C, 0x8D8D8D},
        {QPalette::Button, 0xD3E4F4, 0xD3E4F4, 0xD3E4F4},     {QPalette::ButtonText, 0x3C3C3C, 0x3C3C3C, 0x8D8D8D},
        {QPalette::Light, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},      {QPalette::Midlight, 0xC1D1E6, 0xC1D1E6, 0xC1D1E6},
        {QPalette::Mid, 0xC1D1E6, 0xC1D1E6, 0xC1D1E6},        {QPalette::Dark, 0xC1D1E6, 0xC1D1E6, 0xC1D1E6},
        {QPalette::Shadow, 0xA7A7A7, 0xA7A7A7, 0xA7A7A7},     {QPalette::Highlight, 0x48648D, 0x48648D, 0x48648D},
        {QPalette::HighlightedText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {QPalette::BrightText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {QPalette::Link, 0x000000, 0x000000, 0x000000},
        {QPalette::LinkVisited, 0x000000, 0x000000, 0x000000},
    };
    // Roles that the table does not name keep the values of the default palette.
    QPalette palette;
    for (const Row& row : rows) {
        palette.setBrush(QPalette::Active, row.role, QBrush(QColor(row.active)));
        palette.setBrush(QPalette::Inactive, row.role, QBrush(QColor(row.inactive)));
        palette.setBrush(QPalette::Disabled, row.role, QBrush(QColor(row.disabled)));
    }
    if (colourTable)
        *colourTable = palette;
    QApplication::setPalette(palette);
    // With the menus' background set by the sheet, the entry under the mouse needs its own colours:
    // the style would paint it white on white.
    application->setStyleSheet(QStringLiteral(
        "QMenuBar { background-color: white } QMenu { background-color: white; border: 1px solid #d3e4f4 } "
        "QMenuBar::item:selected, QMenu::item:selected { background-color: #48648d; color: white } "
        "QMenu::item:disabled { color: #8d8d8d }"));
}

// False does nothing: taking the splash down is left to CloseSplashScreen. A second call while one
// is up is ignored, so the first is not leaked.
void ShowSplashScreen(bool show)
{
    if (!show || g_splash)
        return;
    QPixmap picture(QString::fromStdString(GetSplashImagePath()));
    // Without a picture there is nothing to show, and nothing to wait for at the end of the start.
    if (picture.isNull())
        return;
    g_splash = new QSplashScreen(picture);
    g_splash->show();
    g_splash->raise();
    // Handling the pending events here gets the picture painted although the caller goes on
    // without returning to an event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The clock starts after the painting, so the minimum time counts from when the picture can be
    // seen.
    g_splashShown.start();
}

void CloseSplashScreen()
{
    if (!g_splash)
        return;
    // The splash stays up at least two seconds; the wait runs the event loop instead of spinning.
    const qint64 left = 2000 - g_splashShown.elapsed();
    // After 500 ms the wait is another 1500 ms; after 2600 ms the rest is -600 and the splash
    // closes at once.
    if (left > 0) {
        // Other events are handled during the wait, so program code can run from here. g_splash is
        // still set meanwhile, which makes a ShowSplashScreen call in that time do nothing.
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
        loop.exec();
    }
    delete g_splash;
    // Cleared so that a second close does nothing and a later ShowSplashScreen can make a new
    // splash.
    g_splash = nullptr;
}

// The text is put together at the first call and reused afterwards. The caller gets a pointer to
// the shared buffer and must not free it.
const char* VersionBannerText()
{
    if (!g_bannerBuilt) {
        VersionInformationObject version;
        // snprintf cuts a longer text at 1023 characters and still ends it with a zero. The
        // temporary byte arrays live until the call is over.
        std::snprintf(g_banner, sizeof g_banner, "\n\n%s %s", version.productName().toUtf8().constData(),
                      version.version().toUtf8().constData());
        g_bannerBuilt = true;
    }
    return g_banner;
}

void ShowVersionInformation()
{
    LogPuts(VersionBannerText());
    // The text passed here becomes the object name, not the title: the constructor sets its own
    // title. The same name is later handed on to the version dialog.
    AboutTavDialogImpl dialog(MainWindow(), Tr("Meridane Version Information"), true,
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    RunDialog(&dialog);
}

// The version data is read once here and kept in members, from which slotShowVersInfoDo fills the
// second dialog. All positions are fixed; those below the picture are counted from top, so the
// layout with and without a picture share the same code.
AboutTavDialogImpl::AboutTavDialogImpl(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), name_(name)
{
    setObjectName(name.isEmpty() ? QStringLiteral("AboutTavDialog") : name);
    setWindowTitle(QCoreApplication::translate("AboutTavDialog", "About Meridane"));
    VersionInformationObject version;
    version_ = version.version();
    installType_ = version.edition();
    installDate_ = version.fileDate();
    buildNumber_ = version.buildNumber();
    const QPixmap splash(QString::fromStdString(GetSplashImagePath()));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("splashLabel"));
    picture->setScaledContents(true);
    // Without a splash picture the box shows the product and version in the picture's place and
    // closes up below it instead of keeping an empty area.
    int top = 420;
    if (splash.isNull()) {
        picture->setScaledContents(false);
        picture->setAlignment(Qt::AlignCenter);
        picture->setText(version.productName() + QLatin1Char(' ') + version_);
        QFont font = picture->font();
        font.setPointSizeF(font.pointSizeF() * 1.6);
        font.setBold(true);
        picture->setFont(font);
        picture->setGeometry(20, 20, 501, 60);
        top = 90;
    } else {
        picture->setGeometry(20, 20, 501, 361);
        picture->setPixmap(splash);
    }
    // The buttons start at top + 20 and are 31 high, which leaves 14 pixels below them. The height
    // is 420 + 65 = 485 with the picture and 90 + 65 = 155 without it.
    setFixedSize(550, top + 65);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divLine"));
    divider->setGeometry(21, top, 510, 20);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* versionButton = new QPushButton(Tr("Version Information ..."), this);
    versionButton->setObjectName(QStringLiteral("versInfoButton"));
    versionButton->setGeometry(371, top + 20, 150, 31);
    auto* ok = new QPushButton(Tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(270, top + 20, 80, 31);
    setModal(modal);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(versionButton, &QPushButton::clicked, this, &AboutTavDialogImpl::slotShowVersInfoDo);
}

void AboutTavDialogImpl::slotShowVersInfoDo()
{
    // The About box is the parent, so the version dialog opens above it.
    VersionInfoDialogImpl dialog(this, name_, version_, installType_, installDate_, buildNumber_, false,
                                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    RunDialog(&dialog);
}

VersionInfoDialogImpl::VersionInfoDialogImpl(QWidget* parent, const QString& name, const QString& version,
                                             const QString& installType, const QString& installDate,
                                             const QString& buildNumber, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(name.isEmpty() ? QStringLiteral("VersionInformationDialog") : name);
    setWindowTitle(Tr("Meridane Version Information"));
    setModal(modal);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 15, 15, 15);
    // The loop variable is a reference to the pointer, so each new label is stored in the member
    // array. The text given here is a placeholder that is replaced below, where indexes 0 to 2 are
    // used: the array needs at least three elements.
    for (QLabel*& label : labels) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        label = new QLabel(Tr("Version:"), this);
        row->addWidget(label);
        layout->addLayout(row);
    }
    auto* last = new QHBoxLayout();
    last->setSpacing(6);
    // The expanding spacer takes the free width and pushes the button to the right edge.
    last->addSpacerItem(new QSpacerItem(160, 11, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(Tr("OK"), this);
    last->addWidget(ok);
    layout->addLayout(last);
    resize(450, 150);
    // The maximum equals the starting size: the dialog can be made smaller but not larger.
    setMaximumSize(450, 150);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    labels[0]->setText(Tr("Install Date") + Tr(": ") + installDate);
    labels[1]->setText(Tr("Install Type") + Tr(": ") + installType);
    // An empty build number (no build file) leaves no empty brackets behind the version.
    QString versionText = Tr("Version") + Tr(": ") + version;
    // Version 5.2 with build number 118 reads "Version: 5.2 (118)"; without a build number it
    // stays "Version: 5.2".
    if (!buildNumber.isEmpty())
        versionText += Tr(" (") + buildNumber + Tr(")");
    labels[2]->setText(versionText);
}
