// "Reset Heuristic Information": the fix marks and the heuristics' remembered results of the
// selected objects, for their selected periods, all periods or a range.
#pragma once

#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QRadioButton;
struct Root;

class HeuristicsResetDialogImpl : public QDialog {
    Q_OBJECT
public:
    explicit HeuristicsResetDialogImpl(QWidget* parent);

    QRadioButton* ignore;
    QRadioButton* unfix;
    QRadioButton* fix;
    QCheckBox* kofnbox;
    QCheckBox* single;
    QCheckBox* limiter;
    QCheckBox* minrun;
    QCheckBox* batch;
    QCheckBox* load;
    QRadioButton* selected;
    QRadioButton* all;
    QRadioButton* range;
    QFrame* rangeFrame;
    QComboBox* fromBox;
    QComboBox* toBox;

public slots:
    void fromBox_activated(int index);
    void toBox_activated(int index);
};

// The main window's "Reset...": the dialog over the model's periods, then the reset when accepted.
void RunHeuristicsResetDialog(Root* root);
