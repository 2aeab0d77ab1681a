// File > Publish... driven through its buttons: the profile list and its buttons, the details and the
// XML group, the profile editor (validator, duplicate name, output chooser, kept external profile),
// the publish results and the view afterwards, the script-run window, the display kept quiet while a
// publish runs, and the publish save over the model's own file.
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <cerrno>
#include <deque>
#include <functional>
#include <utility>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/outputfile.h"
#include "console/paths.h"
#include "console/tests/filesizelimit.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "editors/editors.h"
#include "editors/publishdialog.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "match/querymanager.h"
#include "publish/publishprofiles.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/windowcommands.h"

namespace {

// One message box as the user would have seen it. Runner() copies both strings out before it
// answers the box, so they can still be checked once the box is gone.
struct Box {
    QString title;
    QString text;
};

// Message boxes in the order they were shown, over the whole test. A test that counts them clears
// the list just before the action it checks, so that the size and the indexes speak of that action
// alone.
QList<Box> g_boxes;
// The answer to a question box: its first button (Yes) or the second (No).
bool g_yes = true;
// Bodies for the modal windows that are not message boxes, in the order they open.
std::deque<std::function<void(QDialog*)>> g_bodies;
// Called with every message box as it is shown (the box is answered afterwards).
std::function<void(const Box&)> g_onBox;
// What FileRunner() gives back to each file chooser until a test sets another answer; init() puts
// the default-constructed one back.
FileDialogAnswer g_fileAnswer;
QList<FileDialogRequest> g_fileRequests;

// Stands in for the user at each modal dialog. The two message box kinds are handled first and
// return early, so a warning that pops up while an editor is open never uses up a body queued for
// a real dialog.
void Runner(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        // Recorded before the click, so g_onBox sees the box while it is still unanswered and
        // whatever raised it is still waiting. The callback gets a reference into g_boxes and must
        // not clear the list while it reads it.
        g_boxes.append({box->windowTitle(), box->textLabel()->text()});
        if (g_onBox)
            g_onBox(g_boxes.last());
        const QList<QPushButton*> buttons = box->buttons();
        // The condition groups as (g_yes || size < 2) ? 0 : 1. With Yes and No shown, g_yes false
        // clicks index 1; with a lone OK button index 0 is clicked whatever g_yes says, so the
        // index stays in range.
        if (!buttons.isEmpty())
            buttons[g_yes || buttons.size() < 2 ? 0 : 1]->click();
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        g_boxes.append({box->windowTitle(), box->text()});
        if (g_onBox)
            g_onBox(g_boxes.last());
        // A plain QMessageBox is only recorded: no button is clicked, and g_yes has no effect on
        // it.
        return;
    }
    // With no body queued the dialog is left at once, without being shown. The tests therefore
    // check a flag set by the body to know that the dialog really opened.
    if (g_bodies.empty())
        return;
    // Taken off the queue before it runs, because a body may queue another one and open a nested
    // dialog, which comes back into this function. If the running body were still in front, the
    // nested dialog would get it instead of its own.
    std::function<void(QDialog*)> body = std::move(g_bodies.front());
    g_bodies.pop_front();
    // Key clicks and focus changes, such as the Tab that ends the editing of a name, need an
    // active window. After two seconds without activation there is only a warning, and the body
    // runs all the same.
    dialog->show();
    dialog->activateWindow();
    if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 2000))
        qWarning("the dialog did not become active");
    body(dialog);
    // The body may already have ended the dialog through OK, Cancel or Close; closing is only for
    // one that is still open, so the result of a button is kept.
    if (dialog->isVisible())
        dialog->close();
}

// Answers a file chooser without showing one. The request is kept so that a test can check what
// the dialog asked for, such as save mode and filters.
FileDialogAnswer FileRunner(QWidget*, const FileDialogRequest& request)
{
    g_fileRequests.append(request);
    return g_fileAnswer;
}

// One profile as a test writes it down. It is filled by position, so the member order matters:
// reports come before description and script, while addProfile() takes description, output, script
// and then reports. The defaults allow {"beta", path} for a profile with a name and an output
// only.
struct Profile {
    QString name;
    QString output;
    QStringList reports = {};
    QString description = {};
    QString script = {};
    QString external = {};
    bool exportFlag = false;
};

PublishProfileManager* Store()
{
    return PublishProfileManager::instance();
}

// The profiles file holds exactly these (File > Publish... reads it again).
void WriteProfiles(const QList<Profile>& profiles)
{
    // Starts from an empty store, so profiles of an earlier test do not stay. A QVERIFY that fails
    // in the loop returns from this helper only: the file is then not written, and the calling
    // test goes on, already marked as failed.
    Store()->resetForTests();
    for (const Profile& p : profiles)
        QVERIFY(Store()->addProfile(p.name, p.description, p.output, p.script, p.reports, p.external, p.exportFlag));
    Store()->writeProfiles();
}

// Reads the file afresh at each call, so tests can see when it is written. A file that cannot be
// opened gives an empty string, the same as an empty file.
QString ProfilesFileText()
{
    QFile file(QString::fromStdString(GetQorbHomeDir()) + QStringLiteral("/tav.profiles"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Texts in row order, so comparing the result checks the sorting as well as the content.
QStringList ListTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Sets the id on the model that all the tests share; nullptr stands for a model without a plan,
// the state init() restores before each test.
void SetPlanId(const char* id)
{
    LSSetString(&CurrentModelRoot()->planId, id);
}

// Opens File > Publish... in a GUI run and hands the dialog to body (the dialog closes afterwards
// through its Close button unless body closed it).
void WithPublishDialog(const std::function<void(PublishDialog*)>& body)
{
    guitest::RunGui([&](QORBQtMainWindow* w) {
        bool ran = false;
        // The lambda refers to ran and body on the stack, so it must run before trigger() returns;
        // the check of ran after the trigger confirms it. If an earlier check fails, the entry
        // stays queued until init() empties the queue.
        g_bodies.push_back([&](QDialog* dialog) {
            auto* d = qobject_cast<PublishDialog*>(dialog);
            QVERIFY(d);
            // Set before body runs, so a check that fails inside body is not reported a second
            // time as a dialog that never opened.
            ran = true;
            body(d);
            if (d->isVisible())
                d->closeButton->click();
        });
        // Goes through the menu entry as a user would, so its presence and enabled state are
        // tested too. A missing menu or entry gives null, and the check stops there before
        // isEnabled() is called on it.
        QMenu* file = w->findMenuByTitle(QStringLiteral("File"));
        QAction* entry = file ? ButtonList::findActionByText(file, QStringLiteral("Publish...")) : nullptr;
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
        QVERIFY(ran);
        // Drops bodies that no dialog took, so that they cannot run on a dialog opened later in
        // the same test.
        g_bodies.clear();
    });
}

// The profile editor the button opens, handed to body.
void WithProfileDialog(QPushButton* button, const std::function<void(ProfileDialog*)>& body)
{
    // For use inside a publish dialog's body. That body has already left the queue, so the one
    // pushed here is in front when the click opens the editor. The click returns only after the
    // editor has ended, which is why locals can be captured by reference.
    bool ran = false;
    g_bodies.push_back([&](QDialog* dialog) {
        auto* d = qobject_cast<ProfileDialog*>(dialog);
        QVERIFY(d);
        ran = true;
        body(d);
    });
    button->click();
    QVERIFY(ran);
}

} // namespace

// The tests run in the order they are declared and share one engine, one model, one profile store
// and one work folder. init() resets the globals above and the plan id, but not the profiles, the
// graph mode or other model values, so a test sets up what it needs with WriteProfiles() and puts
// back a graph mode it changed.
class PublishTest : public QObject {
    Q_OBJECT

private:
    // Holds the outputs, scripts, model copies and home folder of the whole run, and is deleted
    // with the test object.
    QTemporaryDir dir_;

    // Only builds a name in the work folder; nothing is created or checked. Many tests use it for
    // report files that do not exist, since the profile editor accepts such names.
    QString path(const char* name) const { return dir_.path() + QLatin1Char('/') + QLatin1String(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir().mkpath(dir_.path() + QStringLiteral("/out")));
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        // Two levels down, so that the data store of a plan ("../../data_store") is in the work folder.
        QVERIFY(QDir().mkpath(dir_.path() + QStringLiteral("/q/inst")));
        // From here a data store at "../../data_store" resolves to data_store directly under dir_,
        // which is the path detailsXmlGroupAndPlanId() expects with PLAN7 behind it.
        qputenv("QORBHOME", (dir_.path() + QStringLiteral("/q/inst")).toUtf8());
        RegisterEditors();
        // Both runners stay in place for the whole run and read the globals when they are called,
        // so a test changes the answers by setting g_yes, g_bodies or g_fileAnswer and installs
        // nothing itself.
        SetDialogRunner(Runner);
        SetFileDialogRunner(FileRunner);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }

    // Runs before each test function. Clearing g_bodies and g_onBox is needed for more than tidy
    // counts: the functions in them capture locals of the test that set them, which are gone once
    // that test has returned, also when it stopped at a failed check.
    void init()
    {
        g_boxes.clear();
        g_yes = true;
        g_bodies.clear();
        g_onBox = nullptr;
        g_fileRequests.clear();
        g_fileAnswer = FileDialogAnswer{};
        SetPlanId(nullptr);
    }

    void emptyStoreDisablesButtonsAndKeepsPlanNames()
    {
        WriteProfiles({});
        Root* root = CurrentModelRoot();
        LSSetString(&root->supplyPlanName, "Supply A");
        LSSetString(&root->demandPlanName, "Demand B");
        LSSetString(&root->text, "About the plan");
        // Done after the strings are set, so that the check after Close shows that merely opening
        // and closing the dialog does not mark the model as changed.
        SetModelModified(false);
        WithPublishDialog([](PublishDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Publish"));
            QCOMPARE(d->size(), QSize(367, 573));
            QCOMPARE(d->profileList->count(), 0);
            QVERIFY(d->newButton->isEnabled());
            // New is the one way forward in an empty store; the other three act on a current
            // profile and there is none.
            QVERIFY(!d->editButton->isEnabled() && !d->deleteButton->isEnabled() && !d->publishButton->isEnabled());
            // The model's values show in the XML group, which stays disabled without a profile.
            QCOMPARE(d->supplyPlanNameField->text(), QStringLiteral("Supply A"));
            QCOMPARE(d->demandPlanNameField->text(), QStringLiteral("Demand B"));
            QVERIFY(d->demandPlanNameField->isReadOnly());
            for (QWidget* w : d->xmlGroup)
                QVERIFY(!w->isEnabled());
            // Closed here and not by WithPublishDialog(), so that the modified flag can be checked
            // after the closing; the helper sees the hidden dialog and does not click again.
            d->closeButton->click();
            QVERIFY(!d->isVisible());
            QVERIFY(!IsModelModified());
        });
        // Without a profile, closing must leave the model's own texts alone and not write back
        // blank ones.
        QCOMPARE(QString::fromUtf8(root->supplyPlanName), QStringLiteral("Supply A"));
        QCOMPARE(QString::fromUtf8(root->demandPlanName), QStringLiteral("Demand B"));
        QCOMPARE(QString::fromUtf8(root->text), QStringLiteral("About the plan"));
    }

    void profilesSortedAndDeletingTheFirst()
    {
        // Added as beta, Alpha, gamma and listed as Alpha, beta, gamma, so the order is not that
        // of adding. Sorting with or without regard to case gives the same result for these names.
        WriteProfiles({{"beta", path("out/b.csv")}, {"Alpha", path("out/a.csv")}, {"gamma", path("out/g.csv")}});
        WithPublishDialog([this](PublishDialog* d) {
            QCOMPARE(ListTexts(d->profileList), (QStringList{"Alpha", "beta", "gamma"}));
            QCOMPARE(d->profileList->currentRow(), 0);
            QCOMPARE(d->profileNameField->text(), QStringLiteral("Alpha"));
            QCOMPARE(d->outputFileField->text(), path("out/a.csv"));
            QVERIFY(d->editButton->isEnabled() && d->deleteButton->isEnabled() && d->publishButton->isEnabled());
            // No: nothing goes.
            g_yes = false;
            d->deleteButton->click();
            QCOMPARE(d->profileList->count(), 3);
            QCOMPARE(g_boxes.last().text, QStringLiteral("Are you sure you want to delete profile Alpha?"));
            QCOMPARE(g_boxes.last().title, QStringLiteral("Meridane"));
            g_yes = true;
            d->deleteButton->click();
            QCOMPARE(ListTexts(d->profileList), (QStringList{"beta", "gamma"}));
            // The row stays 0 while the profile behind it changes: beta moves up into the place of
            // Alpha, and the details must follow even though the row number is the same.
            QCOMPARE(d->profileList->currentRow(), 0);
            QCOMPARE(d->profileNameField->text(), QStringLiteral("beta"));
            // The store is not written until the dialog closes.
            QVERIFY(ProfilesFileText().contains(QStringLiteral("\"Alpha\"")));
            // Deleting the last of the rest makes the one before it current.
            d->profileList->setCurrentRow(1);
            d->deleteButton->click();
            QCOMPARE(d->profileNameField->text(), QStringLiteral("beta"));
            d->deleteButton->click();
            QCOMPARE(d->profileList->count(), 0);
            QVERIFY(!d->editButton->isEnabled() && !d->deleteButton->isEnabled() && !d->publishButton->isEnabled());
        });
        // Closing writes the file even when the last profile is gone. If an empty store were
        // skipped, the old addprofile lines would bring the deleted profiles back at the next
        // opening.
        QVERIFY(!ProfilesFileText().contains(QStringLiteral("addprofile")));
    }

    void detailsXmlGroupAndPlanId()
    {
        // The third profile's description holds a backslash and an n as two characters, which is
        // how a line break is kept within a profile's single line in the file. The details show it
        // as a real break.
        const QStringList three{path("r1.smt"), path("r2.smt"), path("r3.smt")};
        WriteProfiles({{"C", path("out/c.csv")},
                       {"S", path("out/s.smart")},
                       {"X", path("out/x.xml"), three, "first line\\nsecond line", path("post.scr")}});
        WithPublishDialog([&](PublishDialog* d) {
            const auto pick = [d](const char* name) {
                // value(0) gives null instead of reading past the end when no item has the name,
                // so a mistyped name ends in a failed check on the details.
                d->profileList->setCurrentItem(d->profileList->findItems(QString::fromUtf8(name), Qt::MatchExactly).value(0));
            };
            // The XML group depends on the output's extension: .csv and .smart leave it disabled,
            // .xml enables it.
            for (const char* name : {"C", "S"}) {
                pick(name);
                for (QWidget* w : d->xmlGroup)
                    QVERIFY2(!w->isEnabled(), name);
            }
            pick("X");
            for (QWidget* w : d->xmlGroup)
                QVERIFY(w->isEnabled());
            QCOMPARE(d->descriptionField->toPlainText(), QStringLiteral("first line\nsecond line"));
            QCOMPARE(d->scriptField->text(), path("post.scr"));
            // Without a plan id the whole output path shows.
            QCOMPARE(d->outputFileField->text(), path("out/x.xml"));
            QVERIFY(d->supplyPlanNameField->isEnabled() && !d->supplyPlanNameField->isReadOnly());
        });
        // Set between two openings, so that the same profile X is shown once without a plan and
        // once with one. With the plan id, Edit and Delete go off while Publish stays available.
        SetPlanId("PLAN7");
        WithPublishDialog([&](PublishDialog* d) {
            d->profileList->setCurrentItem(d->profileList->findItems(QStringLiteral("X"), Qt::MatchExactly).value(0));
            QVERIFY(!d->editButton->isEnabled() && !d->deleteButton->isEnabled());
            QVERIFY(d->publishButton->isEnabled());
            // Three report files of a model of a plan: their folder only.
            QCOMPARE(d->outputFileField->text(), path("data_store/PLAN7/"));
            // Activating an item opens no editor (a body left queued would run on it).
            g_bodies.push_back([](QDialog*) { QFAIL("an editor opened"); });
            emit d->profileList->itemActivated(d->profileList->currentItem());
            d->editButton->click();
            QCOMPARE(g_bodies.size(), size_t(1));
            g_bodies.clear();
        });
        SetPlanId(nullptr);
    }

    void supplyPlanNameWrittenOnEveryChange()
    {
        WriteProfiles({{"X", path("out/x.xml")}});
        LSSetString(&CurrentModelRoot()->supplyPlanName, "Old");
        SetModelModified(false);
        WithPublishDialog([](PublishDialog* d) {
            // The dialog writes the file on closing as well, so the file is removed while the
            // dialog is open. When it is back with X in it before Close is clicked, the typing
            // must have written it.
            QFile::remove(QString::fromStdString(GetQorbHomeDir()) + QStringLiteral("/tav.profiles"));
            // Selecting first makes the N replace Old; the letters would otherwise be added to the
            // old name.
            d->supplyPlanNameField->selectAll();
            QTest::keyClicks(d->supplyPlanNameField, QStringLiteral("New"));
            QCOMPARE(QString::fromUtf8(CurrentModelRoot()->supplyPlanName), QStringLiteral("New"));
            QVERIFY(IsModelModified());
            QVERIFY(ProfilesFileText().contains(QStringLiteral("\"X\"")));
        });
    }

    void profileEditorRefusesQuotesAndDuplicates()
    {
        WriteProfiles({{"Existing", path("out/e.csv"), {path("e.smt")}}});
        WithPublishDialog([](PublishDialog* d) {
            WithProfileDialog(d->newButton, [](ProfileDialog* p) {
                QCOMPARE(p->windowTitle(), QStringLiteral("New"));
                QVERIFY(!p->okButton->isEnabled());
                // Four keys are typed and three arrive: only the quote is refused, and the typing
                // goes on after it.
                QTest::keyClicks(p->profileNameEdit, QStringLiteral("ab\"c"));
                QCOMPARE(p->profileNameEdit->text(), QStringLiteral("abc"));
                for (QLineEdit* edit : {p->outputFileEdit, p->scriptEdit, p->reportEdit}) {
                    QTest::keyClicks(edit, QStringLiteral("x\""));
                    QCOMPARE(edit->text(), QStringLiteral("x"));
                }
                // A line field takes a pasted line break as it stands: refused like a quote, so no
                // value can break the profile's line in the profiles file.
                QApplication::clipboard()->setText(QStringLiteral("y\nz"));
                for (QLineEdit* edit : {p->profileNameEdit, p->outputFileEdit, p->scriptEdit, p->reportEdit}) {
                    const QString before = edit->text();
                    edit->setFocus();
                    // Puts the cursor at the end with nothing selected, so an accepted paste would
                    // show as added text. The text must stay exactly as it was: the whole of
                    // "y\nz" is refused, not just its line break.
                    edit->end(false);
                    edit->paste();
                    QCOMPARE(edit->text(), before);
                }
                // Name, output, script and report are all filled by now ("abc" and three times
                // "x"). The files need not exist for OK to be enabled.
                QVERIFY(p->okButton->isEnabled());
                // A quote typed into the description is taken back.
                p->descriptionEdit->setFocus();
                QTest::keyClicks(p->descriptionEdit, QStringLiteral("ok"));
                QTest::keyClick(p->descriptionEdit, Qt::Key_QuoteDbl, Qt::ShiftModifier);
                QVERIFY(!p->descriptionEdit->toPlainText().contains(QLatin1Char('"')));
                // An existing name, then Tab: emptied, and OK waits for a name.
                p->profileNameEdit->setFocus();
                p->profileNameEdit->selectAll();
                QTest::keyClicks(p->profileNameEdit, QStringLiteral("Existing"));
                QTest::keyClick(p->profileNameEdit, Qt::Key_Tab);
                QCOMPARE(p->profileNameEdit->text(), QString());
                QVERIFY(!p->okButton->isEnabled());
                QCOMPARE(g_boxes.last().title, QStringLiteral("Profile Dialog Error"));
                QCOMPARE(g_boxes.last().text, QStringLiteral("Warning: Duplicate Profile Name. Please choose a unique name."));
                p->cancelButton->click();
            });
            QCOMPARE(d->profileList->count(), 1);
        });
    }

    void descriptionCutAt2048()
    {
        WriteProfiles({});
        WithPublishDialog([](PublishDialog* d) {
            WithProfileDialog(d->newButton, [](ProfileDialog* p) {
                // Set as a whole and not typed, so the limit holds for text that arrives in one
                // go: of 2100 characters the first 2048 stay and 52 are cut, with a message to say
                // so.
                p->descriptionEdit->setPlainText(QString(2100, QLatin1Char('d')));
                QCOMPARE(p->descriptionEdit->toPlainText().size(), 2048);
                QCOMPARE(g_boxes.last().text, QStringLiteral("The Description field must not exceed 2048 characters."));
                p->cancelButton->click();
            });
        });
    }

    void newProfileThroughTheOutputChooser()
    {
        WriteProfiles({});
        // The chosen name has no extension, so the dialog has to take it from the chosen filter:
        // out/p5 with the XML filter becomes out/p5.xml, and the format box moves to index 2.
        g_fileAnswer = FileDialogAnswer{path("out/p5"), QStringLiteral("XML (*.xml)")};
        WithPublishDialog([this](PublishDialog* d) {
            WithProfileDialog(d->newButton, [this](ProfileDialog* p) {
                QTest::keyClicks(p->profileNameEdit, QStringLiteral("P5"));
                p->outputBrowseButton->click();
                QCOMPARE(g_fileRequests.size(), 1);
                QVERIFY(g_fileRequests[0].save);
                QVERIFY(g_fileRequests[0].filters.startsWith(QStringLiteral("CSV (*.csv);;")));
                QCOMPARE(p->outputFileEdit->text(), path("out/p5.xml"));
                QCOMPARE(p->formatBox->currentIndex(), 2);
                // Another format changes the extension.
                p->formatBox->setCurrentIndex(0);
                // setCurrentIndex() does not emit textActivated, which Qt keeps for a choice made
                // by the user, so the signal is emitted by hand.
                emit p->formatBox->textActivated(p->formatBox->currentText());
                QCOMPARE(p->outputFileEdit->text(), path("out/p5.csv"));
                // Only the signal is sent here and the box itself stays at index 0. The new
                // extension therefore comes from the text in the signal, and .csv turns back into
                // .xml.
                emit p->formatBox->textActivated(p->formatBox->itemText(2));
                p->reportEdit->setText(path("r.smt"));
                p->okButton->click();
                QCOMPARE(p->result(), int(QDialog::Accepted));
            });
            // The new profile becomes the current one, with its details shown, without being
            // picked by the test.
            QCOMPARE(d->profileList->currentItem()->text(), QStringLiteral("P5"));
            QCOMPARE(d->outputFileField->text(), path("out/p5.xml"));
        });
        PublishProfileRecord record;
        QVERIFY(Store()->findProfile(QStringLiteral("P5"), &record));
        QCOMPARE(record.outputFile, path("out/p5.xml"));
        QCOMPARE(record.smartGraphs, QStringList{path("r.smt")});
        QVERIFY(record.externalProfileName.isEmpty() && !record.exportFlag);
        // Closing wrote it.
        QVERIFY(ProfilesFileText().contains(QStringLiteral("\"P5\"")));
    }

    // A dot in a folder's name is no extension: a format picked in the box changes only the file
    // name's extension, and a file name without one keeps its folders.
    void formatChangeKeepsTheFoldersOfTheOutput()
    {
        WriteProfiles({});
        WithPublishDialog([this](PublishDialog* d) {
            WithProfileDialog(d->newButton, [this](ProfileDialog* p) {
                const QString xml = p->formatBox->itemText(2);
                // output typed | output after picking XML
                const QList<std::pair<QString, QString>> cases = {
                    {path("v1.2/plan.csv"), path("v1.2/plan.xml")},
                    {path("v1.2/plan"), path("v1.2/plan")},
                    {path("v1.2/plan.x.csv"), path("v1.2/plan.x.xml")},
                };
                // The first case swaps .csv for .xml. In the second the only dot is in the folder
                // v1.2, so nothing is changed or added. In the third just the last extension goes:
                // plan.x.csv becomes plan.x.xml.
                for (const auto& [typed, expected] : cases) {
                    p->outputFileEdit->setText(typed);
                    emit p->formatBox->textActivated(xml);
                    QCOMPARE(p->outputFileEdit->text(), expected);
                }
                // The box follows the file name's extension only, else the chooser's filter.
                p->formatBox->setCurrentIndex(0);
                // The box moves from 0 to 1 here and back to 0 in the next call, so each result is
                // a real change. First the name has no extension and the filter decides; then .csv
                // in the file name decides, although the folder ends in .xml and the filter is
                // empty.
                p->setFormatFromFileName(path("v1.2/plan"), QStringLiteral("SMART (*.smart)"));
                QCOMPARE(p->formatBox->currentIndex(), 1);
                p->setFormatFromFileName(path("v1.xml/plan.csv"), QString());
                QCOMPARE(p->formatBox->currentIndex(), 0);
                p->cancelButton->click();
            });
        });
    }

    void editKeepsExternalProfileAndExportFlag()
    {
        // The last two values, the external profile and the export flag, are what this test is
        // about: the edit changes other fields, and these two must come through it unchanged.
        Profile edited{"E", path("out/e.csv"), {path("e.smt")}, "old\\nwords", path("post.scr"), "Outer", true};
        WriteProfiles({edited, {"Outer", path("out/o.csv")}});
        WithPublishDialog([this](PublishDialog* d) {
            d->profileList->setCurrentRow(0);
            WithProfileDialog(d->editButton, [this](ProfileDialog* p) {
                QCOMPARE(p->windowTitle(), QStringLiteral("Edit"));
                QCOMPARE(p->profileNameEdit->text(), QStringLiteral("E"));
                QCOMPARE(p->descriptionEdit->toPlainText(), QStringLiteral("old\nwords"));
                QCOMPARE(p->reportEdit->text(), path("e.smt"));
                QCOMPARE(p->formatBox->currentIndex(), 0);
                QVERIFY(p->okButton->isEnabled());
                p->descriptionEdit->setPlainText(QStringLiteral("new words"));
                // The script is optional: OK still accepts the profile with this field empty, and
                // the stored record must lose the old script.
                p->scriptEdit->clear();
                p->profileNameEdit->setText(QStringLiteral("E2"));
                p->okButton->click();
                QCOMPARE(p->result(), int(QDialog::Accepted));
            });
            QCOMPARE(d->profileNameField->text(), QStringLiteral("E2"));
        });
        PublishProfileRecord record;
        QVERIFY(Store()->findProfile(QStringLiteral("E2"), &record));
        QCOMPARE(record.externalProfileName, QStringLiteral("Outer"));
        QVERIFY(record.exportFlag);
        QCOMPARE(record.profileDescription, QStringLiteral("new words"));
        QCOMPARE(record.scriptFile, QString());
        // A rename replaces the profile: E must be gone, not left beside E2.
        QVERIFY(!Store()->findProfile(QStringLiteral("E")));
    }

    void publishResults()
    {
        WriteProfiles({{"Bad", path("out/bad.csv"), {path("missing.smt")}},
                       {"P", path("out/p.smart")},
                       {"Six", path("out/six.csv")},
                       {"Seven", path("out/seven.smart"), {}, QString(), QString(), "Missing"}});
        // A mode other than the usual flow mode, so that the checks after a publish can tell a
        // mode that was kept or put back from one that publishing left behind.
        GraphModeManager::instance()->setGraphMode(kGraphModeKpi);
        WithPublishDialog([](PublishDialog* d) {
            const auto publish = [d](const char* name) {
                d->profileList->setCurrentItem(d->profileList->findItems(QString::fromUtf8(name), Qt::MatchExactly).value(0));
                // Emptied for each publish, so the counts below are the boxes of that one click.
                g_boxes.clear();
                d->publishButton->click();
            };
            publish("Bad");
            QCOMPARE(g_boxes.size(), 1);
            QCOMPARE(g_boxes[0].text, QStringLiteral("Invalid smt file. Action cancelled."));
            publish("P");
            QCOMPARE(g_boxes.size(), 1);
            QCOMPARE(g_boxes[0].title, QStringLiteral("Publish: P"));
            QCOMPARE(g_boxes[0].text, QStringLiteral("Profile has been published."));
            QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeKpi));
            QVERIFY(ModelQueryManager::instance()->guiUpdates());
            // A CSV profile without report files ends with no box at all, neither an error nor the
            // success message.
            publish("Six");
            QCOMPARE(g_boxes.size(), 0);
            publish("Seven");
            QCOMPARE(g_boxes.size(), 1);
            // The external profile is named in the record but is not in the store. The graph mode
            // and the publishing flag must be back to normal after this failure too.
            QCOMPARE(g_boxes[0].text, QStringLiteral("External profile name does not exist or failed to run. Publish failed."));
            QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeKpi));
            QVERIFY(!Store()->publishing);
        });
        // The mode belongs to the shared engine and init() does not reset it, so the flow mode is
        // put back for the tests that follow.
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }

    void publishFailuresSayWhy()
    {
        // An output in a folder under a file cannot be written; a script that is missing or fails.
        const QString blocker = path("blocker");
        {
            // A plain file where the output path needs a folder makes the open fail with "Not a
            // directory" for any user, while a folder without write permission would not stop an
            // administrator. The block closes the file, so its content is on disk before the
            // publish.
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        const QString missingScript = path("no-such-script.scr");
        const QString failing = path("failing.scr");
        {
            QFile file(failing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("nosuchcommand at all\n");
        }
        WriteProfiles({{"Smart", blocker + "/w.smart"},
                       {"NoScript", path("out/ns.smart"), {}, QString(), missingScript},
                       {"XmlFailing", path("out/fx.xml"), {}, QString(), failing}});
        const QString cancelled = QStringLiteral("Unable to open input file for publish. Action cancelled.");
        // Each list holds all the texts of one publish, in order. Comparing whole lists also shows
        // that no success message follows a failure: NoScript, for one, ends with its single
        // script error.
        const struct {
            const char* name;
            QStringList texts;
        } cases[] = {
            {"Smart", {QStringLiteral("Could not write the solution file \"%1/w.smart\": Not a directory").arg(blocker), cancelled}},
            {"NoScript", {QStringLiteral("Cannot open script file \"%1\".").arg(missingScript)}},
            {"XmlFailing",
             {QStringLiteral("Error at line 1 of script %1: command \"nosuchcommand\" not found.").arg(failing),
              QStringLiteral("Script failed to run. Action cancelled.")}},
        };
        WithPublishDialog([&](PublishDialog* d) {
            for (const auto& c : cases) {
                d->profileList->setCurrentItem(d->profileList->findItems(QString::fromUtf8(c.name), Qt::MatchExactly).value(0));
                g_boxes.clear();
                d->publishButton->click();
                QStringList texts;
                for (const Box& b : g_boxes)
                    texts << b.text;
                QCOMPARE(texts, c.texts);
                // Checked after each failure, because the display filters do nothing while this
                // flag is set; if it stayed on, the display would remain frozen.
                QVERIFY(!Store()->publishing);
            }
        });
        QVERIFY(!QFileInfo::exists(blocker + "/w.smart"));
    }

    void profilesFileThatCannotBeWrittenIsTold()
    {
        // tav.profiles is a folder: the profile made in the dialog cannot be kept, and the user hears why.
        WriteProfiles({{"Keep", path("out/k.csv"), {path("k.smt")}}});
        const QString file = QString::fromStdString(GetQorbHomeDir()) + QStringLiteral("/tav.profiles");
        // The file is swapped for a folder of the same name, so opening it for writing fails with
        // "Is a directory" and the text of the message can be foretold.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        WithPublishDialog([this](PublishDialog* d) {
            WithProfileDialog(d->newButton, [this](ProfileDialog* p) {
                QTest::keyClicks(p->profileNameEdit, QStringLiteral("N"));
                // An XML output is needed here: the plan name field typed into below is enabled
                // only for such a profile.
                p->outputFileEdit->setText(path("out/n.xml"));
                p->reportEdit->setText(path("r.smt"));
                p->okButton->click();
            });
            // The store was read from a folder: only the new profile.
            QCOMPARE(d->profileList->count(), 1);
            g_boxes.clear();
            // Every keystroke writes the file; the failure is told once.
            QTest::keyClicks(d->supplyPlanNameField, QStringLiteral("ab"));
            QCOMPARE(g_boxes.size(), 1);
        });
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(g_boxes[0].text, QStringLiteral("Could not write \"%1\": Is a directory").arg(file));
        QVERIFY(QFileInfo(file).isDir());
        // The folder has to go before WriteProfiles() can make the file again, for the rest of
        // this test and for the tests after it.
        QVERIFY(QDir(file).removeRecursively());
        // A file that can be written again: nothing is told.
        WriteProfiles({{"Keep", path("out/k.xml"), {path("k.smt")}}});
        g_boxes.clear();
        WithPublishDialog([](PublishDialog* d) { QTest::keyClicks(d->supplyPlanNameField, QStringLiteral("c")); });
        QCOMPARE(g_boxes.size(), 0);
        QVERIFY(ProfilesFileText().contains(QStringLiteral("\"Keep\"")));
    }

    void scriptRunsInItsWindowWithTheDisplayQuiet()
    {
        // The script shows a message, so the test looks around while it runs.
        const QString script = path("post.scr");
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("deleteprofile Nobody\n");
        }
        WriteProfiles({{"S", path("out/s.smart"), {}, QString(), script}});
        // A QPointer becomes null when its widget is destroyed, so the check after the publish
        // tells a deleted window from one that is merely hidden.
        QPointer<QWidget> window;
        bool looked = false;
        WithPublishDialog([&](PublishDialog* d) {
            GDisplayWidget* display = DisplayWidget();
            // The test needs a loaded model with at least one node on display, since it flips that
            // node's visible flag.
            QVERIFY(display && display->view().graph && display->view().graph->firstNode);
            Node* node = display->view().graph->firstNode;
            g_onBox = [&](const Box& box) {
                // The callback also runs for the final "Profile has been published." box, when the
                // script is over; only the script's own message, which names Nobody, is of
                // interest.
                if (!box.text.contains(QStringLiteral("Nobody")))
                    return;
                // Checked after the publish. Without it the test would pass unnoticed if the
                // script's message never came and none of the checks here were run.
                looked = true;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<PublishScriptWindow*>(w) && w->isVisible())
                        window = w;
                QVERIFY(window);
                QCOMPARE(window->windowTitle(), QStringLiteral("Publish: S"));
                QStringList labels;
                for (QLabel* label : window->findChildren<QLabel*>())
                    labels << label->text();
                QCOMPARE(labels, (QStringList{"Running script...", "Script: " + script}));
                // The filters would show the node again; while publishing they leave it alone.
                QVERIFY(Store()->publishing);
                // The flag is cleared by hand and the filters are run: during the publish it must
                // stay cleared. The same two steps after the run set it again, which proves that
                // the filters would have acted on this node.
                node->base.flags &= ~ObjFlagVisible;
                GdApplyDisplayFilters(&display->view());
                QVERIFY(!(node->base.flags & ObjFlagVisible));
            };
            d->publishButton->click();
            // The callback refers to the display and the node of this dialog's run, so it is taken
            // away as soon as the publish is over.
            g_onBox = nullptr;
            QVERIFY(looked);
            QVERIFY(window.isNull());
            QCOMPARE(g_boxes.last().text, QStringLiteral("Profile has been published."));
            // After the run the filters work again.
            node->base.flags &= ~ObjFlagVisible;
            GdApplyDisplayFilters(&display->view());
            QVERIFY(node->base.flags & ObjFlagVisible);
        });
    }

    // The post-publish script's profile command reads the store again from the profiles file: a
    // profile deleted and one made in the dialog before the publish stay so.
    void scriptsProfileCommandKeepsTheDialogsChanges()
    {
        const QString script = path("reload.scr");
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("publishprofile Other -nosc\n");
        }
        WriteProfiles({{"S", path("out/s.smart"), {}, QString(), script}, {"Gone", path("out/g.smart")},
                       {"Other", path("out/o.smart")}});
        WithPublishDialog([this](PublishDialog* d) {
            d->profileList->setCurrentItem(d->profileList->findItems(QStringLiteral("Gone"), Qt::MatchExactly).value(0));
            // g_yes is true from init(), so the question is answered with Yes and Gone is deleted
            // in the dialog's store, while the file still has it until something writes it.
            d->deleteButton->click();
            WithProfileDialog(d->newButton, [this](ProfileDialog* p) {
                p->profileNameEdit->setText(QStringLiteral("Made"));
                p->outputFileEdit->setText(path("out/m.smart"));
                p->reportEdit->setText(path("m.smt"));
                p->okButton->click();
                QCOMPARE(p->result(), int(QDialog::Accepted));
            });
            // S has to be picked again because adding a profile makes the new one current, and
            // only S has the script.
            d->profileList->setCurrentItem(d->profileList->findItems(QStringLiteral("S"), Qt::MatchExactly).value(0));
            g_boxes.clear();
            d->publishButton->click();
            QCOMPARE(g_boxes.last().text, QStringLiteral("Profile has been published."));
        });
        // For both checks to hold, the file must have been written before the script read it.
        // Otherwise the reload would bring Gone back and lose Made.
        QVERIFY(Store()->findProfile(QStringLiteral("Made")));
        QVERIFY(!Store()->findProfile(QStringLiteral("Gone")));
        const QString file = ProfilesFileText();
        QVERIFY(file.contains(QStringLiteral("\"Made\"")));
        QVERIFY(!file.contains(QStringLiteral("\"Gone\"")));
    }

    void publishSaveOverTheModelsOwnFile()
    {
        // A copy of the example model, so that the save over it touches nothing shared.
        const QString model = path("own.sym");
        // QFile::copy() does not overwrite an existing file, so one that is left over would make
        // the copy fail.
        QFile::remove(model);
        QVERIFY(QFile::copy(TAV_TESTDATA_DIR "/example.sym", model));
        // Loading the copy makes it the model's own file, the one that the save below is compared
        // with.
        QVERIFY(guitest::Run(script::kSymLoadFile, {"symloadfile", model.toUtf8().constData()}) == 1);
        const QString ini = QString::fromStdString(GetUserIniPath());
        guitest::RunGui([&](QORBQtMainWindow*) {
            // Removed first, so that finding it after the save shows that this save wrote it.
            QFile::remove(ini);
            SetModelModified(true);
            QVERIFY(SaveAllInUlvTAVModelSymFile(model));
            QCOMPARE(g_boxes.size(), 1);
            QCOMPARE(g_boxes[0].title, QStringLiteral("Saving the model"));
            QCOMPARE(g_boxes[0].text, QStringLiteral("Overwriting the original model \"%1\".").arg(model));
            // The model counts as saved, and the local settings were written first.
            QVERIFY(!IsModelModified());
            QVERIFY(QFile::exists(ini));
            // Another file: no box.
            g_boxes.clear();
            QVERIFY(SaveAllInUlvTAVModelSymFile(path("copy.sym.gz")));
            QCOMPARE(g_boxes.size(), 0);
            // A file whose writes fail (a full disk): the system's text, then why.
            const QString full = path("full.sym");
            QFile::remove(full);
            // On Linux each write to /dev/full fails with ENOSPC, which gives a full disk without
            // filling one. The link gives it an ordinary model file name for the save and the
            // message.
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
            QVERIFY(!SaveAllInUlvTAVModelSymFile(full));
            QFile::remove(full);
            QCOMPARE(g_boxes.size(), 1);
            // Both values go into one arg() call, which fills %1 and %2 in a single pass, so a
            // percent sign in the path cannot be taken for a place marker.
            QCOMPARE(g_boxes[0].text, QStringLiteral("Insufficient space to save model.\nCould not write \"%1\": %2")
                                          .arg(full, QString::fromStdString(SystemReason(ENOSPC))));
            // Over the model's own file, a write that fails part-way: the file stays as it was, and
            // the model keeps its changes (it is not saved).
            QFile own(model);
            QVERIFY(own.open(QIODevice::ReadOnly));
            const QByteArray before = own.readAll();
            own.close();
            // The first save cleared the flag, so it is set again; the failed save must then leave
            // it set, or the unsaved changes would be taken for saved ones.
            SetModelModified(true);
            g_boxes.clear();
            {
                // The limit has its own block so that it holds for this one save and is lifted
                // before the file is read back and other files are written.
                FileSizeLimit limit(64);
                QVERIFY(!SaveAllInUlvTAVModelSymFile(model));
            }
            QVERIFY(own.open(QIODevice::ReadOnly));
            QCOMPARE(own.readAll(), before);
            own.close();
            QVERIFY(IsModelModified());
            QStringList texts;
            for (const Box& box : g_boxes)
                texts << box.text;
            // The overwrite notice is looked for anywhere in the list, while the failure must be
            // the last text. Only the start of the failure is compared, leaving the reason after
            // the line break open.
            QVERIFY2(texts.contains(QStringLiteral("Overwriting the original model \"%1\".").arg(model)),
                     qPrintable(texts.join(QLatin1Char('|'))));
            QVERIFY(texts.last().startsWith(QStringLiteral("Insufficient space to save model.\n")));
            SetModelModified(false);
        });
        // Loading the file once more shows that it is still a whole model after the failed save,
        // and leaves the engine with a freshly loaded one.
        QVERIFY(guitest::Run(script::kSymLoadFile, {"symloadfile", model.toUtf8().constData()}) == 1);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the class; without it the meta-object code would be missing at
// link time.
TAV_QTEST_GROUP_MAIN(PublishTest)
#include "publish_test.moc"
