// The bodies of the main window's slots whose windows live in the libraries above the shell (model
// tree, editors, views, solver and analysis windows, data editors). Such a slot is declared on the
// window and listed in pendingslots.cpp with what it will do; its library gives it a body at GUI
// start-up:
//
//     SetWindowSlotBody(&QORBQtMainWindow::slotNodeUI, [](QORBQtMainWindow* window, QAction*) { ... });
//
// Until a slot has a body, every menu, toolbar and context-menu entry bound to it is disabled and
// its status tip says what it will do; the entries follow a body given or taken back at any time.
// Entries are bound through ConnectWindowSlot / AddWindowSlotEntry, never by connecting by hand.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QORBQtMainWindow;

using WindowSlot = void (QORBQtMainWindow::*)();
// The window, and the entry that fired (null when the slot was called directly): class-id entries
// read their class from the entry's data.
using WindowSlotBody = std::function<void(QORBQtMainWindow* window, QAction* entry)>;

// Gives a waiting slot its body (an empty body takes it back). A slot pendingslots.cpp does not
// list is refused with a log line: its body is the window's own.
bool SetWindowSlotBody(WindowSlot slot, WindowSlotBody body);
bool HasWindowSlotBody(WindowSlot slot);
// Runs the slot's body; false when it has none. The waiting slots' own definitions call it.
bool RunWindowSlotBody(WindowSlot slot, QORBQtMainWindow* window, QAction* entry);

// True for a slot of pendingslots.cpp; its purpose is the status tip its entries get while it waits.
bool IsWaitingSlot(WindowSlot slot);
QString WaitingSlotPurpose(WindowSlot slot);
// Every slot of pendingslots.cpp, body or not.
std::vector<WindowSlot> WaitingSlots();

// Connects the entry's triggered() to the slot; an entry of a waiting slot follows its body.
void ConnectWindowSlot(QAction* action, QORBQtMainWindow* window, WindowSlot slot);
// menu->addAction(text) bound to the slot.
QAction* AddWindowSlotEntry(QMenu* menu, const QString& text, QORBQtMainWindow* window, WindowSlot slot);
// True while the entry is bound to a slot without a body (the entry does nothing when fired).
bool IsEntryWaitingForBody(const QAction* action);
