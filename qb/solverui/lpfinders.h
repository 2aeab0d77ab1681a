// The LP finders: which bucket of a node, arc or attach point owns a column ("Variable Finder") or a
// row ("Constraint Finder") of the last generated problem, shown by the solver's entry name.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>

class QLineEdit;
class QLabel;

// One class for the twins; kind is the LP index kind sought (1 row, 2 column).
class LpFinderDialog : public QDialog {
    Q_OBJECT
public:
    LpFinderDialog(QWidget* parent, uint32_t kind);

    QLineEdit* targetEdit;
    QLineEdit* resultEdit;
    QString notFoundText;
    const char* foundName = nullptr;
    int32_t targetIndex = 0;

public slots:
    void slotClose();
    void slotFind();

private:
    void walk();
    uint32_t kind_;
};

class FindColumnDialogImpl : public LpFinderDialog {
    Q_OBJECT
public:
    explicit FindColumnDialogImpl(QWidget* parent);
    static FindColumnDialogImpl* instance(QWidget* parent);
};

class FindRowDialogImpl : public LpFinderDialog {
    Q_OBJECT
public:
    explicit FindRowDialogImpl(QWidget* parent);
    static FindRowDialogImpl* instance(QWidget* parent);
};
