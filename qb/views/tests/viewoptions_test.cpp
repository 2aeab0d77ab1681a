// The "View Options" dialog opened from View > Options...: an option box reaches the model, the
// window's action and the saved file only through OK; refused zoom and date format texts keep the
// model's values; Cancel restores the boxes; the pages follow the graph mode.
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QRadioButton>

#include <functional>

#include <sys/resource.h>

#include <csignal>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/language.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "views/tests/views_test_support.h"
#include "views/viewoptions.h"
#include "views/views.h"
#include "console/tests/filesizelimit.h"
#include "display/map/mapwidget.h"

using namespace viewtest;

namespace {

ViewOptionsDialogImpl* OpenOptions(QORBQtMainWindow* w)
{
    QAction* entry = WindowEntry(w, {"View", "Options..."});
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    return w->findChild<ViewOptionsDialogImpl*>(QStringLiteral("ViewOptionsDialog"));
}

// On the box's indicator: a box spans its grid cell, its label does not.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

bool TabEnabled(ViewOptionsDialogImpl* d, QWidget* page) { return d->tabWidget->isTabEnabled(d->tabWidget->indexOf(page)); }

} // namespace

class ViewOptionsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterViews();
        SetDialogRunner(Runner);
    }

    void init() { Texts().clear(); }

    void fatArcsReachModelActionAndFile()
    {
        const QString saved = dir_.filePath(QStringLiteral("fat.sym"));
        guitest::RunGui([&](QORBQtMainWindow* w) {
            // The window's start made the dialog, hidden.
            QVERIFY(ExistingViewOptionsDialog());
            QVERIFY(!ExistingViewOptionsDialog()->isVisible());
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("View Options"));
            Root* root = CurrentModelRoot();
            root->displayOptions &= ~0x100u;
            w->updateViewOptionButtons();
            d->loadOptions();
            QVERIFY(!d->fatArcsCB->isChecked());

            // A click changes nothing but the document mark until OK.
            SetModelModified(false);
            d->tabWidget->setCurrentWidget(d->arcsPage);
            ClickBox(d->fatArcsCB);
            QVERIFY(d->fatArcsCB->isChecked());
            QCOMPARE(root->displayOptions & 0x100u, 0u);
            QVERIFY(IsModelModified());
            QTest::mouseClick(d->applyClosePB, Qt::LeftButton);
            QCOMPARE(root->displayOptions & 0x100u, 0x100u);
            QVERIFY(w->fatArcsAction->isChecked());
            QVERIFY(!d->isVisible());
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);

            // Cancel after a click restores the box and leaves the model as it was.
            d = OpenOptions(w);
            QVERIFY(d->fatArcsCB->isChecked());
            d->tabWidget->setCurrentWidget(d->arcsPage);
            ClickBox(d->fatArcsCB);
            QTest::mouseClick(d->cancelPB, Qt::LeftButton);
            QCOMPARE(root->displayOptions & 0x100u, 0x100u);
            QVERIFY(d->fatArcsCB->isChecked());

            // A view made current reloads the boxes, shown or not.
            View* view = CreateView(root, nullptr);
            view->displayOptions &= ~0x100u;
            ApplyView(view);
            QVERIFY(!d->fatArcsCB->isChecked());
            QVERIFY(!w->fatArcsAction->isChecked());
            DeleteView(root, view);
        });
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<FatArcs> True"));
    }

    void zoomAndDateFormatTexts()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            Root* root = CurrentModelRoot();
            root->mapZoom = 2.5;
            LSSetString(&root->dateFormat, "%Y%m%d");
            d->loadOptions();
            QCOMPARE(d->zoomED->text(), QStringLiteral("2.5"));

            // Not numbers above 0: the zoom stays.
            const char* refused[] = {"abc", "0", "-3"};
            for (const char* text : refused) {
                d->zoomED->setText(QString::fromLatin1(text));
                QTest::mouseClick(d->applyPB, Qt::LeftButton);
                QCOMPARE(root->mapZoom, 2.5);
            }
            d->zoomED->setText(QStringLiteral("1.25"));
            QTest::mouseClick(d->applyPB, Qt::LeftButton);
            QCOMPARE(root->mapZoom, 1.25);
            // Beyond what the map can show: stored, and shown in the edit, as the largest zoom.
            for (const char* text : {"1e300", "inf", "3e6"}) {
                d->zoomED->setText(QString::fromLatin1(text));
                QTest::mouseClick(d->applyPB, Qt::LeftButton);
                QCOMPARE(root->mapZoom, MapWidget::kLargestZoom);
                QCOMPARE(d->zoomED->text(), QString::number(MapWidget::kLargestZoom, 'g', 6));
                root->mapZoom = 1.25;
            }
            // A tiny zoom is kept as typed: the map raises it to fill its page when it shows it.
            d->zoomED->setText(QStringLiteral("1e-300"));
            QTest::mouseClick(d->applyPB, Qt::LeftButton);
            QCOMPARE(root->mapZoom, 1e-300);
            root->mapZoom = 1.25;

            // A week number before the year is refused; after it, accepted.
            d->tabWidget->setCurrentWidget(d->displayPage);
            d->dateFormatED->clear();
            QTest::keyClicks(d->dateFormatED, QStringLiteral("%U%Y"));
            QTest::mouseClick(d->applyPB, Qt::LeftButton);
            QCOMPARE(QString::fromUtf8(root->dateFormat), QStringLiteral("%Y%m%d"));
            d->dateFormatED->clear();
            QTest::keyClicks(d->dateFormatED, QStringLiteral("%Y%U"));
            QTest::mouseClick(d->applyPB, Qt::LeftButton);
            QCOMPARE(QString::fromUtf8(root->dateFormat), QStringLiteral("%Y%U"));
            // An empty edit stores the default format.
            d->dateFormatED->clear();
            QTest::mouseClick(d->applyPB, Qt::LeftButton);
            QCOMPARE(QString::fromUtf8(root->dateFormat), QStringLiteral("%Y%m%d"));
            QCOMPARE(d->dateFormatED->text(), QStringLiteral("%Y%m%d"));

            // An empty font size keeps the current font and raises no restart message.
            Texts().clear();
            d->fontSizeCO->clear();
            QTest::mouseClick(d->applyPB, Qt::LeftButton);
            QVERIFY(Texts().isEmpty());
            d->close();
        });
    }

    // The language choice and the settings file written on OK: a failed write names the reason in a
    // box, and a former settings file stays whole. The language file is a link to /dev/full (every
    // write fails); the settings are cut by a file size limit, as on a disk that fills up.
    // The zoom is a C-locale number whatever the user's locale.
    void zoomIsACNumberInAnyLocale()
    {
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale(QLocale::German));
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            QString text = QStringLiteral("1.25");
            int pos = 0;
            QCOMPARE(d->zoomED->validator()->validate(text, pos), QValidator::Acceptable);
            d->close();
        });
    }

    void failedWritesOfLanguageAndFontSayWhy()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        const QString i18n = dir_.filePath(QStringLiteral("inst/i18n"));
        QVERIFY(QDir().mkpath(i18n));
        QVERIFY(!guitest::WriteTestFile(QDir(i18n), QStringLiteral("supported_languages.ini"), "French, fr\n").isEmpty());
        const QString choice = i18n + QStringLiteral("/languageSet.txt");
        QFile::remove(choice);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), choice));
        ResetLanguageSettingsForTests();
        CreateLanguageSettings();
        const QString ini = dir_.filePath(QStringLiteral(".tav.ini"));
        const QByteArray former = "##Creator: the former settings\n" + QByteArray(200, '#') + "\nlastQorbFile[1]=/m/a.sym\n";
        guitest::RunGui([&](QORBQtMainWindow* w) {
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            d->loadOptions();
            d->languageCO->setCurrentIndex(d->languageCO->findText(QStringLiteral("French")));
            QVERIFY(d->languageCO->currentText() == QStringLiteral("French"));
            const int size = QApplication::font().pointSize() + 3;
            d->fontSizeCO->setEditText(QString::number(size));
            d->fontSizeCO->setCurrentIndex(d->fontSizeCO->findText(QString::number(size)));
            if (d->fontSizeCO->currentText() != QString::number(size)) {
                d->fontSizeCO->addItem(QString::number(size));
                d->fontSizeCO->setCurrentIndex(d->fontSizeCO->count() - 1);
            }
            // The window's start wrote the settings already: the former file is put there now.
            QVERIFY(!guitest::WriteTestFile(QDir(dir_.path()), QStringLiteral(".tav.ini"), former).isEmpty());
            Texts().clear();
            {
                FileSizeLimit limit(100);
                QTest::mouseClick(d->applyPB, Qt::LeftButton);
            }
            QVERIFY2(Texts().contains(QStringLiteral("Could not write \"%1\": No space left on device").arg(choice)),
                     qPrintable(Texts().join(QLatin1Char('|'))));
            QVERIFY2(Texts().contains(QStringLiteral("Could not write \"%1\": File too large").arg(ini)),
                     qPrintable(Texts().join(QLatin1Char('|'))));
            QFile file(ini);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), former);
            QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral(".tav.ini*"), QStringLiteral("..tav.ini*")},
                                                 QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral(".tav.ini")});
            d->close();
        });
        QVERIFY(QFileInfo(choice).isSymLink());
        QVERIFY(QDir(i18n).removeRecursively());
        QFile::remove(ini);
        LocalSettings::resetForTests();
        ResetLanguageSettingsForTests();
    }

    // A font family chosen and then cancelled is not written by a later OK that changes something else.
    void cancelledFontIsNotAppliedByTheNextOk()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            LocalSettings* settings = LocalSettings::instance();
            const std::optional<QString> stored = settings->applicationFont;
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            const QString family = d->fontCO->currentFont().family();
            const QString size = d->fontSizeCO->currentText();
            QVERIFY(d->fontCO->count() > 1);
            d->tabWidget->setCurrentWidget(d->languagePage);
            d->fontCO->setCurrentIndex(d->fontCO->currentIndex() == 0 ? 1 : 0);
            QVERIFY(d->fontCO->currentFont().family() != family);
            QTest::mouseClick(d->cancelPB, Qt::LeftButton);
            QVERIFY(!d->isVisible());

            d = OpenOptions(w);
            QCOMPARE(d->fontCO->currentFont().family(), family);
            QCOMPARE(d->fontSizeCO->currentText(), size);
            Texts().clear();
            d->displayPrecisionSB->setValue(d->displayPrecisionSB->value() == 4 ? 5 : 4);
            QTest::mouseClick(d->applyClosePB, Qt::LeftButton);
            QVERIFY2(Texts().isEmpty(), qPrintable(Texts().join(QLatin1Char('|'))));
            QCOMPARE(settings->applicationFont, stored);
        });
    }

    // Every option OK stores in the model marks it modified, so a close offers to save what the file
    // would keep; an OK that changes nothing leaves the mark alone.
    void optionsStoredByOkMarkTheModel()
    {
        const QString saved = dir_.filePath(QStringLiteral("marked.sym"));
        guitest::RunGui([&](QORBQtMainWindow* w) {
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            Root* root = CurrentModelRoot();
            root->precision = 10;
            root->currencyPrecision = 10;
            root->commodityDisplay = 0;
            root->displayOptions2 = 0;
            // More digits than the edit shows: an OK that changes nothing stores it rounded, unmarked.
            root->mapZoom = 1.23456789;
            LSSetString(&root->dateFormat, "%Y%m%d");
            d->loadOptions();
            const struct {
                const char* what;
                std::function<void()> change;
                const char* inFile;  // null: nothing changes
            } cases[] = {
                {"nothing", [] {}, nullptr},
                {"precision", [d] { d->displayPrecisionSB->setValue(3); }, "<precision> 3 "},
                {"currency precision", [d] { d->currencyDisplayPrecisionSB->setValue(2); }, "<currencyprecision> 2 "},
                {"commodity labels",
                 [d] {
                     d->tabWidget->setCurrentWidget(d->displayPage);
                     QTest::keyClick(d->commoditiesCO, Qt::Key_Down);
                 },
                 "<commoditydisplay> descriptionOnly"},
                {"layout", [d] {
                     d->tabWidget->setCurrentWidget(d->displayPage);
                     QTest::mouseClick(d->radioForce, Qt::LeftButton);
                 },
                 "<LayoutType> forceDirected"},
                {"date format",
                 [d] {
                     d->tabWidget->setCurrentWidget(d->displayPage);
                     d->dateFormatED->clear();
                     QTest::keyClicks(d->dateFormatED, QStringLiteral("%Y-%m-%d"));
                 },
                 "<dateFormat> \"%Y-%m-%d\""},
                {"zoom", [d] { d->zoomED->setText(QStringLiteral("2.5")); }, "<mapZoom> 2.5 "},
                {"map file", [d] { d->mapED->setText(QStringLiteral("/maps/europe.map")); }, "\"/maps/europe.map\""},
            };
            for (const auto& c : cases) {
                d = OpenOptions(w);
                SetModelModified(false);
                c.change();
                QTest::mouseClick(d->applyClosePB, Qt::LeftButton);
                QVERIFY2(IsModelModified() == (c.inFile != nullptr), c.what);
                if (!c.inFile)
                    continue;
                QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
                QFile file(saved);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(file.readAll().contains(c.inFile), c.what);
            }
        });
    }

    // The map edit shows the model's map file; emptying it brings back the built-in world outline,
    // marks the model, and the cleared value survives a save and a load.
    void emptiedMapFileBringsBackTheOutline()
    {
        const QString saved = dir_.filePath(QStringLiteral("nomap.sym"));
        guitest::RunGui([&](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            LSSetString(&root->mapFile, "/maps/europe.map");
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            QCOMPARE(d->mapED->text(), QStringLiteral("/maps/europe.map"));
            // An OK that leaves the edit alone keeps the file and the mark.
            SetModelModified(false);
            QTest::mouseClick(d->applyClosePB, Qt::LeftButton);
            QCOMPARE(QString::fromUtf8(root->mapFile ? root->mapFile : ""), QStringLiteral("/maps/europe.map"));
            QVERIFY(!IsModelModified());

            d = OpenOptions(w);
            d->mapED->clear();
            QTest::mouseClick(d->applyClosePB, Qt::LeftButton);
            QVERIFY(root->mapFile == nullptr || root->mapFile[0] == 0);
            QVERIFY(IsModelModified());
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
            {
                QFile file(saved);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY(!file.readAll().contains("europe.map"));
            }
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
            root = CurrentModelRoot();
            QVERIFY(root->mapFile == nullptr || root->mapFile[0] == 0);
            d = OpenOptions(w);
            QVERIFY(d->mapED->text().isEmpty());
            QTest::mouseClick(d->cancelPB, Qt::LeftButton);
        });
    }

    void pagesFollowTheMode()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            ViewOptionsDialogImpl* d = OpenOptions(w);
            QVERIFY(d);
            QVERIFY(TabEnabled(d, d->nodesPage));
            QVERIFY(!TabEnabled(d, d->mapPage));
            QVERIFY(d->compressedNodesCB->isEnabled());
            QVERIFY(!d->zoomED->isEnabled());
            w->slotSetMapMode();
            QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeMap));
            // The mode change sets the controls; the pages follow the next refresh.
            QVERIFY(d->zoomED->isEnabledTo(d->mapPage));
            QVERIFY(!d->compressedNodesCB->isEnabled());
            QVERIFY(!d->fontCO->isEnabled());
            QVERIFY(d->fatArcsCB->isEnabled());
            QVERIFY(OpenOptions(w) == d);
            QVERIFY(TabEnabled(d, d->mapPage));
            QVERIFY(d->zoomED->isEnabled());
            w->slotSetFlowMode();
            QVERIFY(!TabEnabled(d, d->mapPage));
            QVERIFY(d->compressedNodesCB->isEnabled());
            d->close();
        });
    }
};

TAV_QTEST_GROUP_MAIN(ViewOptionsTest)
#include "viewoptions_test.moc"
