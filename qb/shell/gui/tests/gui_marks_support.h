// Shared by the GUI tests that check the modified mark: the file dialogs and boxes answered, every
// entry of the main window reached as a user reaches it on a model loaded afresh, the dialogs and
// windows it opens answered with one field changed and OK, and the model saved before and after to
// tell whether it changed what its file holds.
#pragma once

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/paths.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/walkers.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/windowcommands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace guitest {

// The file dialogs asked for, each answered with g_choice (empty: cancelled).
inline FileDialogAnswer g_choice;
inline QList<FileDialogRequest> g_requests;
inline FileDialogAnswer Choose(QWidget*, const FileDialogRequest& request)
{
    g_requests << request;
    return g_choice;
}

// The dialogs run, and the texts of the message boxes among them.
inline QStringList g_texts;
inline int g_dialogs = 0;

// The files of the model's folder copied into the folder given, so the reports a model names stay
// beside it; false when a copy fails.
inline bool CopyModelFolder(const QString& model, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QDir from = QFileInfo(model).dir();
    for (const QString& name : from.entryList(QDir::Files)) {
        QFile::remove(folder + "/" + name);
        if (!QFile::copy(from.filePath(name), folder + "/" + name))
            return false;
    }
    return true;
}

// The mode as the user picks it: Flow, Map and KPI from their entries; Report as opening a report sets it.
inline void SwitchToMode(QORBQtMainWindow* w, int mode)
{
    if (mode == kGraphModeFlow)
        w->slotSetFlowMode();
    else if (mode == kGraphModeMap)
        w->slotSetMapMode();
    else if (mode == kGraphModeKpi)
        w->slotSetKpiMode();
    else
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
}

// An entry with what leads to it: the menus from the menu bar, or the toolbar it stands on.
struct Chain {
    QToolBar* bar = nullptr;
    QList<QAction*> steps;
};

inline QList<Chain> EntryChains(QORBQtMainWindow* w)
{
    QList<Chain> chains;
    std::function<void(QMenu*, QList<QAction*>)> walk = [&](QMenu* menu, QList<QAction*> steps) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                walk(a->menu(), steps + QList<QAction*>{a});
            else
                chains << Chain{nullptr, steps + QList<QAction*>{a}};
        }
    };
    for (QAction* top : w->menuBar()->actions())
        if (top->menu())
            walk(top->menu(), {top});
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator())
                chains << Chain{bar, {a}};
    return chains;
}

inline QString ChainPath(const Chain& chain)
{
    QStringList path;
    for (QAction* step : chain.steps)
        path << QString(step->text()).remove(QLatin1Char('&'));
    return (chain.bar ? QStringLiteral("toolbar|") : QString()) + path.join(QLatin1Char('|'));
}

// Exit ends the program; the recent files load another model.
inline bool LeavesTheModel(QORBQtMainWindow* w, const Chain& chain)
{
    QAction* entry = chain.steps.last();
    return entry == w->exitAction || ButtonList::instance(false)->recentFileActions().contains(entry);
}

inline int SelectTwoCB(void* context, void* object)
{
    int* selected = static_cast<int*>(context);
    if (*selected < 2) {
        SelectObject(&static_cast<Node*>(object)->base);
        ++*selected;
    }
    return 0;
}

// The model loaded afresh in a mode, two of its nodes selected (the example's furnace and depot, or
// the first two), as the walks start each entry; false when it did not load.
inline bool LoadInModeWithTwoSelected(QORBQtMainWindow* w, const QByteArray& modelPath, int mode)
{
    if (Run(script::kSymLoadFile, {"symloadfile", modelPath.constData()}) != 1)
        return false;
    SwitchToMode(w, mode);
    Root* root = CurrentModelRoot();
    UnselectAll(root);
    int selected = 0;
    for (const char* name : {"Blast Furnace", "Depot"})
        if (Node* node = FindNodeByName(root->topGraph, name, nullptr)) {
            SelectObject(&node->base);
            ++selected;
        }
    if (selected == 0)
        ForEachNode(root->topGraph, SelectTwoCB, &selected);
    emit static_cast<GDisplayWidget*>(w->displayWidget)->NodeArcSelected(true);
    return true;
}

// Reached as the user reaches it: its toolbar shown, or each menu on the way enabled and opened
// (its refresh run).
inline bool ReachEntry(const Chain& chain)
{
    if (chain.bar && !chain.bar->isVisible())
        return false;
    for (QAction* step : chain.steps) {
        if (!step->isEnabled() || !step->isVisible())
            return false;
        if (step->menu())
            emit step->menu()->aboutToShow();
    }
    return true;
}

inline void CloseWindowsOpenedSince(QORBQtMainWindow* w, const QList<QWidget*>& before)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible() && !before.contains(top))
            top->close();
}

// One field of the window changed as a user changes it: the first usable line edit, spin box,
// check box or combo box; false when it has none.
inline bool ChangeOneField(QWidget* window)
{
    auto usable = [](QWidget* field) { return field->isVisible() && field->isEnabled(); };
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        if (usable(field) && !field->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(field->parent())) {
            field->setText(field->text() + QStringLiteral("1"));
            return true;
        }
    for (QAbstractSpinBox* field : window->findChildren<QAbstractSpinBox*>())
        if (usable(field) && !field->isReadOnly()) {
            field->stepUp();
            return true;
        }
    for (QAbstractButton* field : window->findChildren<QAbstractButton*>())
        if (usable(field) && field->isCheckable()) {
            field->toggle();
            return true;
        }
    for (QComboBox* field : window->findChildren<QComboBox*>())
        if (usable(field) && field->count() > 1) {
            field->setCurrentIndex((field->currentIndex() + 1) % field->count());
            return true;
        }
    return false;
}

// The window's button of that text ("OK", "Apply"; "&" ignored), or of the button box's role.
inline QAbstractButton* ButtonOf(QWidget* window, QDialogButtonBox::StandardButton role, const QString& text)
{
    for (QDialogButtonBox* buttons : window->findChildren<QDialogButtonBox*>())
        if (QAbstractButton* button = buttons->button(role))
            return button;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (QString(button->text()).remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

// A dialog answered as a user who changes one field and presses OK (a message box: its first button).
inline void ChangeOneFieldAndAccept(QDialog* dialog)
{
    ++g_dialogs;
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        g_texts << box->textLabel()->text();
        box->setReturnValue(1);
        return;
    }
    dialog->show();
    ChangeOneField(dialog);
    QAbstractButton* ok = ButtonOf(dialog, QDialogButtonBox::Ok, QStringLiteral("OK"));
    if (ok && ok->isEnabled())
        ok->click();
    if (dialog->isVisible())
        dialog->accept();
}

// A saved model as read from path, its title and date lines and where its displays look (the
// flow display's scale and corner, the map's zoom, scroll and pan: showing a display sets them, and
// the view is not the model's data) left out.
inline QByteArray ComparableSave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(not read)");
    QByteArray text;
    static const QRegularExpression view(
        QStringLiteral("<(x|y|scale|mapZoom|mapScrollX|mapScrollY|mapPanX|mapPanY|isViewInMapMode)> \\S+"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("##Title:") || line.startsWith("##CreationDate:"))
            continue;
        if (line.startsWith("addroot ") || line.startsWith("addview "))
            text += QString::fromUtf8(line).remove(view).toUtf8() + '\n';
        else
            text += line + '\n';
    }
    return text;
}

inline QByteArray SavedModel(const QString& path)
{
    if (Run(script::kSymSave, {"symsave", path.toUtf8().constData()}) != 1)
        return QByteArray("(not saved)");
    return ComparableSave(path);
}

// The first line where two saves differ, from a little before where it does.
inline QString FirstDifference(const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> x = before.split('\n'), y = after.split('\n');
    int i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i])
        ++i;
    const QByteArray was = i < x.size() ? x[i] : QByteArray("(end)"), now = i < y.size() ? y[i] : QByteArray("(end)");
    int from = 0;
    while (from < was.size() && from < now.size() && was[from] == now[from])
        ++from;
    from = std::max(0, from - 40);
    return QStringLiteral("[...%1] -> [...%2]").arg(QString::fromUtf8(was.mid(from, 80)), QString::fromUtf8(now.mid(from, 80)));
}

// What a walk found: the entries that changed the file without marking the model (with the first
// difference), and those that marked it with the file unchanged.
struct MarkFindings {
    QStringList unmarked;
    QStringList marked;
};

// How a walk starts each entry and saves what it compares. `save` answers nothing when the entry put
// another document in place.
struct MarkWalkSteps {
    std::function<bool(QORBQtMainWindow*, int mode)> prepare;
    std::function<QByteArray(const QString& path)> save;
};

// An entry of a walk: its name in the findings, how a user reaches it (false: not there, or not
// enabled) and fires it.
struct MarkEntry {
    QString name;
    std::function<bool()> reach;
    std::function<void()> fire;
};

// Each entry fired in each mode on the document prepared afresh, then `answer` given the windows
// open before it (to act on those it opened); what is compared saved to a before and to b after.
// An entry that put another model in place (New, Open, Close) has nothing to mark.
inline MarkFindings WalkForMarks(QORBQtMainWindow* w, const QList<MarkEntry>& entries, const QString& a,
                                 const QString& b, std::initializer_list<int> modes,
                                 const std::function<void(const QList<QWidget*>&)>& answer, const MarkWalkSteps& steps)
{
    MarkFindings found;
    for (int mode : modes)
        for (const MarkEntry& entry : entries) {
            if (!steps.prepare(w, mode)) {
                found.unmarked << QStringLiteral("the model did not load");
                return found;
            }
            if (!entry.reach())
                continue;
            const QByteArray before = steps.save(a);
            const QString path = GetModelPath();
            SetModelModified(false);
            SetDocumentModified(false);
            QList<QWidget*> windows;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    windows << top;
            entry.fire();
            QCoreApplication::processEvents();
            if (answer)
                answer(windows);
            const bool modified = IsModelModified() || IsDocumentModified();
            CloseWindowsOpenedSince(w, windows);
            if (GetModelPath() != path || !CurrentModelRoot())
                continue;
            const QByteArray after = steps.save(b);
            if (after.isEmpty())
                continue;
            const QString where = QStringLiteral("graph mode %1: ").arg(mode) + entry.name;
            if (after != before && !modified)
                found.unmarked << where + QLatin1Char(' ') + FirstDifference(before, after);
            else if (after == before && modified)
                found.marked << where;
        }
    return found;
}

// Every entry of the main window's menus and toolbars reached as the user reaches it (by default on
// the model loaded afresh in the mode with two nodes selected, saved as "symsave" saves it).
inline MarkFindings WalkEntriesForMarks(QORBQtMainWindow* w, const QByteArray& modelPath, const QString& a,
                                        const QString& b, std::initializer_list<int> modes,
                                        const std::function<void(const QList<QWidget*>&)>& answer = {},
                                        MarkWalkSteps steps = {})
{
    if (!steps.prepare)
        steps.prepare = [&modelPath](QORBQtMainWindow* window, int mode) {
            return LoadInModeWithTwoSelected(window, modelPath, mode);
        };
    if (!steps.save)
        steps.save = SavedModel;
    QList<MarkEntry> entries;
    for (const Chain& chain : EntryChains(w))
        if (!LeavesTheModel(w, chain))
            entries << MarkEntry{ChainPath(chain), [chain] { return ReachEntry(chain); },
                                 [chain] { chain.steps.last()->trigger(); }};
    return WalkForMarks(w, entries, a, b, modes, answer, steps);
}

} // namespace guitest
