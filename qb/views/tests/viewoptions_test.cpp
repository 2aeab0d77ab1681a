// The "View Options" dialog opened from View > Options...: an option box reaches the model, the
// window's action and the saved file only through OK; refused zoom and date format texts keep the
// model's values; Cancel restores the boxes; the pages follow the graph mode.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "views/tests/views_test_support.h"
#include "views/viewoptions.h"
#include "views/views.h"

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
