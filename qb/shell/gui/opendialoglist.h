// The register of the shown modeless dialogs that edit or browse the current model, so that a new
// model closes them together. A registered dialog adds itself in its showEvent and removes itself
// in its closeEvent.
#pragma once

#include <QList>
#include <QPointer>

class QWidget;

class OpenDialogList {
public:
    static OpenDialogList* instance();
    // Ignores null; appends unless already listed.
    void add(QWidget* dialog);
    // Ignores null; removes every entry of the dialog.
    void remove(QWidget* dialog);
    // Closes the listed dialogs, first first. A dialog whose close event refused or did not
    // remove it is taken off the list anyway, so the loop always ends.
    void closeAll();
    int count() const { return static_cast<int>(dialogs_.size()); }
    bool contains(QWidget* dialog) const;

private:
    QList<QPointer<QWidget>> dialogs_;
};
