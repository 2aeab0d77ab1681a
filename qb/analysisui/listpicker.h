// A small modal chooser of one entry of a list of texts, and PickFromList, which runs it.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class QListWidget;
class QPushButton;

class ListPicker : public QDialog {
    Q_OBJECT

public:
    ListPicker(const QStringList& items, QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    QListWidget* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }

public slots:
    void updateOkButton();

private:
    QListWidget* list_;
    QPushButton* ok_;
};

// The chosen text, or a null string when the chooser is cancelled or closed.
QString PickFromList(const QStringList& items, const QString& title, QWidget* parent);
