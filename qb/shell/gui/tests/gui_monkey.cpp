// A random walk through the GUI for the sanitized tree (scripts/gui_monkey.sh):
//   tav_gui_monkey SEED STEPS MODEL
// Starts the engine as tav_ui does with every GUI library, loads MODEL and opens the main window; then,
// one step at a time from a generator seeded with SEED, triggers a main-window menu entry, or acts in a
// window that is shown (a button, a combo box, a text field, a tab, a list or grid cell, a right click,
// a click or drag, a key), answers the message box or file dialog in front (files of the working
// folder only) or closes a window. Each step is written to standard error before it is taken, so that
// a sanitizer report follows the step that caused it (a seed fixes the choices, but timers and the order
// of windows make a walk differ from run to run). Entries that end
// the program or leave the GUI ("Exit", "Return to Console", "Print") are left alone.
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/log.h"
#include "console/hooks.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/tests/gui_full_start.h"

#include <QtCore/QTimer>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// The one source of chance for the walk, seeded once in main. Since the choices share it, adding
// or removing a single Pick shifts the later ones, and an old seed then gives a different walk.
std::mt19937 g_rng;
// g_step counts the entries into Step and is also the number Say prints; messages from before the
// first step carry 0.
int g_step = 0, g_steps = 0;
QString g_work;

// Gives 0 to n-1, so Pick(3) == 0 holds about one time in three. For n <= 0 it gives 0 without
// drawing, so a caller must test for an empty list before using the result as an index.
int Pick(int n) { return n <= 0 ? 0 : static_cast<int>(g_rng() % static_cast<unsigned>(n)); }

// The message is passed as an argument and not as the format, so a typed text such as "%s%n" is
// printed as it stands. The flush gets the line out before the step can crash.
void Say(const QString& what)
{
    std::fprintf(stderr, "[%d] %s\n", g_step, what.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Builds a name from whatever the object has, for example QPushButton#apply 'OK'; a window also
// gets its title in angle brackets. Null is allowed.
QString Describe(QObject* o)
{
    if (!o) return QStringLiteral("null");
    QString s = QString::fromLatin1(o->metaObject()->className());
    if (!o->objectName().isEmpty()) s += QLatin1Char('#') + o->objectName();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) s += QStringLiteral(" '%1'").arg(b->text());
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) s += QStringLiteral(" <%1>").arg(w->windowTitle());
    return s;
}

// The ampersands that mark shortcut letters go first, so "E&xit" is matched as "Exit". The match
// is on any part of the text and ignores case, so "Print Preview" is refused as well.
bool Forbidden(const QString& raw)
{
    QString text = raw;
    text.remove(QLatin1Char('&'));
    static const char* words[] = {"Exit", "Quit", "Print", "Return to", "Console"};
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}

// Appends to out and paths in step, so paths[i] is the readable route to out[i]; callers rely on
// that to log an action by its index. The depth test allows five levels of menu, 0 to 4.
void CollectActions(QMenu* menu, QList<QAction*>& out, const QString& path, QStringList& paths, int depth = 0)
{
    if (depth > 4) return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isEnabled() || !a->isVisible()) continue;
        const QString p = path + QLatin1Char('>') + a->text();
        // An entry that opens a submenu is not collected itself, only what lies below it, and its
        // own title is not put to Forbidden.
        if (a->menu()) {
            CollectActions(a->menu(), out, p, paths, depth + 1);
            continue;
        }
        if (Forbidden(a->text())) continue;
        out << a;
        paths << p;
    }
}

// Menus are left out because Step handles an open popup before it ever asks for this list.
QList<QWidget*> VisibleWindows()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip) out << w;
    return out;
}

// Searches all descendants but not root itself, so a caller that wants the window as a target too
// must append it.
template <class T> QList<T*> Visible(QWidget* root)
{
    QList<T*> out;
    for (T* w : root->findChildren<T*>())
        if (w->isVisible() && w->isEnabled()) out << w;
    return out;
}

// Texts for fields and cells: number limits, words, quotes, format signs and dates. The empty one
// types nothing, so the field keeps its old content, merely selected.
const char* kTexts[] = {"", "0", "1", "-1", "2.5", "1e308", "-1e308", "abc", "P1", "Steel", "  ", "99999999999",
                        "=", "\"", "'", "%s%n", "nan", "inf", "a,b", "1/2/2027", "Mill", "2027-01-01"};

void DealWithFileDialog(QFileDialog* d)
{
    // A dialog for opening always comes in here and either takes an existing file or is rejected.
    // A dialog for saving comes in one time in three, where it may choose an existing file to
    // write over; otherwise it goes on to the out names below.
    if (Pick(3) == 0 || d->acceptMode() == QFileDialog::AcceptOpen) {
        // Not the log: a load of the file it writes its own warnings to never ends.
        const QStringList files = QDir(g_work).entryList({QStringLiteral("*.sym"), QStringLiteral("*.smt"),
                                                          QStringLiteral("*.csv"), QStringLiteral("*.txt")},
                                                         QDir::Files);
        if (!files.isEmpty() && Pick(2) == 0) {
            const QString f = g_work + QLatin1Char('/') + files[Pick(files.size())];
            Say(QStringLiteral("file dialog open %1").arg(f));
            d->selectFile(f);
            // QFileDialog declares accept() as protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
            return;
        }
        Say(QStringLiteral("file dialog reject"));
        d->reject();
        return;
    }
    // Just three names, out0.sym to out2.sym, so later saves meet files that already exist, and
    // the open branch can pick them up through its *.sym pattern.
    const QString f = g_work + QStringLiteral("/out%1.sym").arg(Pick(3));
    Say(QStringLiteral("file dialog save %1").arg(f));
    d->selectFile(f);
    QMetaObject::invokeMethod(d, "accept");
}

// The bands of kind set the weights in percent: button 25, combo box 10, text field 10, tab 5,
// item view 18, context menu 10, mouse 12, key 5, close 5. If the chosen kind finds nothing to act
// on, the step passes without a message.
void Act(QWidget* window)
{
    const int kind = Pick(100);
    if (kind < 25) {
        auto buttons = Visible<QAbstractButton>(window);
        if (window->isEnabled() && !buttons.isEmpty()) {
            QAbstractButton* b = buttons[Pick(buttons.size())];
            if (Forbidden(b->text())) return;
            Say(QStringLiteral("click %1 in %2").arg(Describe(b), Describe(window)));
            // click() may open a dialog and return only after later steps have closed it, so
            // neither the button nor the window is touched afterwards.
            b->click();
        }
    } else if (kind < 35) {
        auto combos = Visible<QComboBox>(window);
        if (!combos.isEmpty()) {
            QComboBox* c = combos[Pick(combos.size())];
            if (c->count() > 0) {
                const int i = Pick(c->count());
                Say(QStringLiteral("combo %1 -> %2").arg(Describe(c)).arg(i));
                c->setCurrentIndex(i);
                // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
                // user, so it is emitted by hand for the slots that listen to it.
                emit c->activated(i);
            }
        }
    } else if (kind < 45) {
        auto edits = Visible<QLineEdit>(window);
        if (!edits.isEmpty()) {
            QLineEdit* e = edits[Pick(edits.size())];
            if (e->isReadOnly()) return;
            const char* t = kTexts[Pick(sizeof kTexts / sizeof *kTexts)];
            Say(QStringLiteral("type '%1' into %2").arg(QLatin1String(t), Describe(e)));
            e->selectAll();
            QTest::keyClicks(e, QString::fromLatin1(t));
            // Two ways to finish an entry: Return, which can also set off a dialog's default
            // button, or the signal a field gives when it is left.
            if (Pick(2)) QTest::keyClick(e, Qt::Key_Return);
            else emit e->editingFinished();
        }
    } else if (kind < 50) {
        auto tabs = Visible<QTabWidget>(window);
        if (!tabs.isEmpty()) {
            QTabWidget* t = tabs[Pick(tabs.size())];
            if (t->count() > 0) {
                const int i = Pick(t->count());
                Say(QStringLiteral("tab %1 -> %2").arg(Describe(t)).arg(i));
                t->setCurrentIndex(i);
            }
        }
    } else if (kind < 68) {
        auto views = Visible<QAbstractItemView>(window);
        if (!views.isEmpty()) {
            QAbstractItemView* v = views[Pick(views.size())];
            QAbstractItemModel* m = v->model();
            if (!m || m->rowCount() == 0) return;
            // The max keeps the column pick at 0 for a model without columns; the index is then
            // invalid and the next test ends the step.
            int r = Pick(m->rowCount()), c = Pick(std::max(1, m->columnCount()));
            QModelIndex idx = m->index(r, c);
            if (!idx.isValid()) return;
            // In a tree, down into the branches, opened on the way.
            if (auto* tree = qobject_cast<QTreeView*>(v)) {
                QModelIndex at = m->index(r, 0);
                // Each level with children is entered two times in three. A row with 4 children is
                // expanded, r becomes 0 to 3, and the test repeats there, so the logged row counts
                // within the last parent and not from the top.
                while (m->rowCount(at) > 0 && Pick(3) != 0) {
                    tree->expand(at);
                    r = Pick(m->rowCount(at));
                    at = m->index(r, 0, at);
                }
                idx = at;
                c = 0;
            }
            // One chance in five each: 0 makes the item current, 1 double-clicks, 2 clicks, 3
            // edits, 4 opens the context menu.
            const int sub = Pick(5);
            if (sub == 4) {
                // The item's own context menu (the model tree's actions live there).
                const QRect rect = v->visualRect(idx);
                // An item that is not laid out, such as one in a hidden row, has no valid
                // rectangle and so no point to aim at.
                if (!rect.isValid()) return;
                v->setCurrentIndex(idx);
                Say(QStringLiteral("view %1 context menu %2,%3").arg(Describe(v)).arg(r).arg(c));
                // visualRect is in viewport coordinates, so the event goes to the viewport and not
                // to the view. It can live on the stack because sendEvent delivers it before
                // returning.
                QContextMenuEvent ev(QContextMenuEvent::Mouse, rect.center(), v->viewport()->mapToGlobal(rect.center()));
                QApplication::sendEvent(v->viewport(), &ev);
            } else if (sub == 0) {
                Say(QStringLiteral("view %1 current %2,%3").arg(Describe(v)).arg(r).arg(c));
                v->setCurrentIndex(idx);
            } else if (sub == 1) {
                const QRect rect = v->visualRect(idx);
                if (!rect.isValid()) return;
                Say(QStringLiteral("view %1 dblclick %2,%3").arg(Describe(v)).arg(r).arg(c));
                QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, rect.center());
            } else if (sub == 2) {
                const QRect rect = v->visualRect(idx);
                if (!rect.isValid()) return;
                Say(QStringLiteral("view %1 click %2,%3").arg(Describe(v)).arg(r).arg(c));
                QTest::mouseClick(v->viewport(), Qt::LeftButton, Pick(3) == 0 ? Qt::ControlModifier : Qt::KeyboardModifiers{},
                                  rect.center());
            } else {
                if (!(m->flags(idx) & Qt::ItemIsEditable)) return;
                const char* t = kTexts[Pick(sizeof kTexts / sizeof *kTexts)];
                Say(QStringLiteral("view %1 edit %2,%3 '%4'").arg(Describe(v)).arg(r).arg(c).arg(QLatin1String(t)));
                v->setCurrentIndex(idx);
                v->edit(idx);
                // An opened editor normally takes the focus, so focus still on the view means
                // there is none to type into. Editors other than a line edit just get Return.
                if (QWidget* ed = QApplication::focusWidget(); ed && ed != v) {
                    if (auto* le = qobject_cast<QLineEdit*>(ed)) {
                        le->selectAll();
                        QTest::keyClicks(le, QString::fromLatin1(t));
                    }
                    QTest::keyClick(ed, Qt::Key_Return);
                }
            }
        }
    } else if (kind < 78) {
        // A right click somewhere in the window.
        auto widgets = Visible<QWidget>(window);
        // Visible does not return the window itself; adding it also means the list is never empty.
        widgets << window;
        QWidget* w = widgets[Pick(widgets.size())];
        // The point lies inside the widget: for 200 by 100, x is 0 to 199 and y is 0 to 99. A
        // widget of zero size gives 0,0.
        const QPoint p(Pick(std::max(1, w->width())), Pick(std::max(1, w->height())));
        Say(QStringLiteral("context menu %1 at %2,%3").arg(Describe(w)).arg(p.x()).arg(p.y()));
        QContextMenuEvent ev(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &ev);
    } else if (kind < 90) {
        auto widgets = Visible<QWidget>(window);
        widgets << window;
        QWidget* w = widgets[Pick(widgets.size())];
        const QPoint p(Pick(std::max(1, w->width())), Pick(std::max(1, w->height())));
        const int sub = Pick(5);
        // Three in five are single clicks, one of them with Shift; the rest are split between a
        // double click and a drag.
        if (sub < 3) {
            Say(QStringLiteral("left click %1 at %2,%3").arg(Describe(w)).arg(p.x()).arg(p.y()));
            QTest::mouseClick(w, Qt::LeftButton, sub == 1 ? Qt::ShiftModifier : Qt::KeyboardModifiers{}, p);
        } else if (sub == 3) {
            Say(QStringLiteral("dblclick %1 at %2,%3").arg(Describe(w)).arg(p.x()).arg(p.y()));
            QTest::mouseDClick(w, Qt::LeftButton, {}, p);
        } else {
            // The drag passes through the midpoint, so from 10,20 to 50,80 the widget sees moves
            // to 30,50 and then 50,80 before the release.
            const QPoint q(Pick(std::max(1, w->width())), Pick(std::max(1, w->height())));
            Say(QStringLiteral("drag %1 %2,%3 -> %4,%5").arg(Describe(w)).arg(p.x()).arg(p.y()).arg(q.x()).arg(q.y()));
            // The press may close the widget's window: the walk goes on only with a widget that lives.
            const QPointer<QWidget> target(w);
            QTest::mousePress(w, Qt::LeftButton, {}, p);
            if (target)
                QTest::mouseMove(w, (p + q) / 2);
            if (target)
                QTest::mouseMove(w, q);
            if (target)
                QTest::mouseRelease(w, Qt::LeftButton, {}, q);
        }
    } else if (kind < 95) {
        static const Qt::Key keys[] = {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down,
                                       Qt::Key_Up, Qt::Key_Space, Qt::Key_F2, Qt::Key_Backspace};
        // Keys go where the keyboard focus is, which can be in another window than the one passed
        // in.
        QWidget* w = QApplication::focusWidget();
        if (!w) w = window;
        const Qt::Key k = keys[Pick(sizeof keys / sizeof *keys)];
        Say(QStringLiteral("key %1 to %2").arg(static_cast<int>(k)).arg(Describe(w)));
        QTest::keyClick(w, k);
    } else {
        // The main window stays open so that the walk keeps its ground, and a modal message box is
        // answered by its buttons in Step.
        if (window != MainWindow() && !qobject_cast<QMessageBox*>(window)) {
            Say(QStringLiteral("close %1").arg(Describe(window)));
            if (auto* d = qobject_cast<QDialog*>(window)) d->reject();
            else window->close();
        }
    }
}

// Takes at most one action, looking first for an open popup, then for a modal window, and only
// then at the main menu and the other windows, as a user could reach them. Calls can nest: an
// earlier Step may still be waiting inside click() or trigger() while this one runs.
void Step()
{
    // With STEPS 3, entries 1 to 3 act and the fourth logs "[4] done" and ends the program.
    if (++g_step > g_steps) {
        Say(QStringLiteral("done"));
        std::fflush(nullptr);
        // The end may come deep inside nested modal loops, so the process leaves at once without
        // destructors or exit handlers. That is why the streams are flushed by hand just before.
        std::_Exit(0);
    }
    // The next step is armed first, so that it runs inside any modal loop this one opens.
    QTimer::singleShot(Pick(3) == 0 ? 30 : 0, Step);
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(popup)) {
            QList<QAction*> actions;
            QStringList paths;
            CollectActions(menu, actions, QStringLiteral("popup"), paths);
            if (!actions.isEmpty() && Pick(4) != 0) {
                const int i = Pick(actions.size());
                Say(QStringLiteral("popup action %1").arg(paths[i]));
                // Closing the menu may delete its actions, hence the guarded pointer. The menu is
                // closed first so that it is not still open over a dialog the action brings up.
                QPointer<QAction> a = actions[i];
                menu->close();
                if (a) a->trigger();
                return;
            }
        }
        // Reached for popups that are not menus, such as a combo box list, for menus with nothing
        // to trigger, and for one in four of the others.
        Say(QStringLiteral("close popup %1").arg(Describe(popup)));
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* fd = qobject_cast<QFileDialog*>(modal)) {
            DealWithFileDialog(fd);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            auto buttons = box->buttons();
            if (!buttons.isEmpty()) {
                QAbstractButton* b = buttons[Pick(buttons.size())];
                Say(QStringLiteral("message box '%1' -> %2").arg(box->text().left(80), b->text()));
                b->click();
            }
            return;
        }
        // A small chance to leave on each step, so that one dialog does not hold the walk for too
        // long.
        if (Pick(12) == 0) {
            Say(QStringLiteral("reject modal %1").arg(Describe(modal)));
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            else modal->close();
            return;
        }
        Act(modal);
        return;
    }
    QORBQtMainWindow* main = MainWindow();
    if (!main) return;
    if (Pick(100) < 30) {
        QList<QAction*> actions;
        QStringList paths;
        // Collected afresh each time, because entries are enabled, disabled or added as the
        // program's state changes.
        for (QAction* top : main->menuBar()->actions())
            if (top->menu() && top->isEnabled()) CollectActions(top->menu(), actions, top->text(), paths);
        if (!actions.isEmpty()) {
            const int i = Pick(actions.size());
            Say(QStringLiteral("menu %1").arg(paths[i]));
            actions[i]->trigger();
        }
        return;
    }
    QList<QWidget*> windows = VisibleWindows();
    if (windows.isEmpty()) return;
    // With other windows open the main one is dropped seven times in ten, so that they get their
    // share. The size test ensures that at least one window is left to pick from.
    if (windows.size() > 1 && Pick(10) < 7) windows.removeAll(main);
    Act(windows[Pick(windows.size())]);
}

// Builds a C style argument list: {"symloadfile", model} gives a count of 2 with a null pointer
// after the second word, which the count leaves out. The words are not copied, so the command must
// not write to them.
int Run(int id, std::initializer_list<const char*> words)
{
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

} // namespace

// Returns 2 for wrong arguments and 1 if the engine does not start or the model does not load. A
// completed walk ends with 0 from inside Step.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: gui_monkey SEED STEPS MODEL\n");
        return 2;
    }
    g_rng.seed(static_cast<unsigned>(std::atoi(argv[1])));
    g_steps = std::atoi(argv[2]);
    const char* model = argv[3];
    // Set before the engine starts, so that it is in the environment from the engine's first look.
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    QApplication app(argc, argv);
    g_work = QDir::currentPath();
    InitLog("tav.log");
    if (!StartEngineWithEveryGuiLibrary()) return 1;
    if (Run(script::kSymLoadFile, {"symloadfile", model}) != 1) return 1;
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    // Only armed here; it can fire once an event loop runs, so the walk begins inside StartGUI.
    QTimer::singleShot(200, Step);
    char name[] = "tav_ui";
    char* args[] = {name, nullptr};
    StartGUI(1, args);
    // Reached only when the GUI closes before the steps are used up, since the last step ends the
    // process itself.
    Say(QStringLiteral("gui returned"));
    return 0;
}
