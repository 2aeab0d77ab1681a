#include "shell/gui/opendialoglist.h"

#include <QWidget>

OpenDialogList* OpenDialogList::instance() {
    static OpenDialogList* list = new OpenDialogList;
    return list;
}

void OpenDialogList::add(QWidget* dialog) {
    if (!dialog || contains(dialog)) return;
    dialogs_.append(dialog);
}

void OpenDialogList::remove(QWidget* dialog) {
    if (!dialog) return;
    dialogs_.removeIf([dialog](const QPointer<QWidget>& p) { return p.data() == dialog; });
}

bool OpenDialogList::contains(QWidget* dialog) const {
    for (const QPointer<QWidget>& p : dialogs_)
        if (p.data() == dialog) return true;
    return false;
}

void OpenDialogList::closeAll() {
    while (!dialogs_.isEmpty()) {
        QPointer<QWidget> first = dialogs_.first();
        if (first) first->close();
        // A deleted dialog, a refused close or a close event that forgot to remove it would leave
        // the entry first for ever.
        if (!dialogs_.isEmpty() && dialogs_.first() == first) dialogs_.removeFirst();
    }
}
