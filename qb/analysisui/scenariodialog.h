// The scenario dialog (new or edit mode) with its pickers for reports and events and its scripts
// dialog. Everything is edited on the dialog's own lists; OK hands a scenario record to the risk
// manager, Cancel leaves every stored scenario untouched.
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QStringListModel>
#include <QtWidgets/QDialog>

// Declares the scenario form, its two pickers and its scripts dialog, plus a replaceable function
// for choosing files. The form holds the state being edited, partly in its widgets and partly in
// lists beside them. The pickers are constructed with a pointer to the form and can use its public
// row methods, while the scripts dialog takes two lists and offers two back through its getters.
// To edit a scenario, construct the form with editMode true, call setScenario once, then run it.
class ModelQuery;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace scen {
class Scenario;
}

class ScenarioDialogImpl : public QDialog {
    Q_OBJECT

public:
    // editMode is fixed for the dialog's life: it locks the name field and makes OK update a
    // scenario instead of adding one.
    ScenarioDialogImpl(QWidget* parent, bool editMode);

    void setScenario(const QString& name);
    // `from` and `to` are period names; an empty one stands for the first or the last period.
    // Returns false if the event already has a row.
    bool addEventRow(const QString& event, const QString& from, const QString& to, bool warnIfPresent);
    void addReportRow(const QString& name);
    // Null means the report can't be added: it is listed already, unknown, or not saved.
    ModelQuery* findAddableReport(const QString& name) const;
    QString scenarioName() const;
    // On false a message has been shown and `scenario` is only partly filled, so it must not be
    // stored.
    bool fillScenario(scen::Scenario& scenario);

    bool editMode() const { return editMode_; }
    const QStringList& reportNames() const { return reportNames_; }
    const QStringList& preScripts() const { return preScripts_; }
    const QStringList& postScripts() const { return postScripts_; }
    const QString& selectedView() const { return selectedView_; }

    // The form's widgets.
    QTabWidget* tabWidget;
    // These pointers have no initial value and become valid in setupUi. Qt's parent-child tree
    // owns the widgets, so nothing here deletes them.
    QLineEdit* nameLE;
    QTextEdit* descrTE;
    QComboBox* demandSeriesCbb;
    QComboBox* safetyStockSeriesCbb;
    QCheckBox* runCB;
    QCheckBox* setBaselineCB;
    // The event rows exist nowhere else: column 0 holds the event's name, and columns 1 and 2 hold
    // combo boxes with the period range.
    QTableWidget* eventsTable;
    QPushButton* addEventPB;
    QPushButton* deleteEventPB;
    QListWidget* reportsListWidget;
    QPushButton* addReportPB;
    QPushButton* deleteReportPB;
    QListWidget* viewsList;
    QPushButton* clearViewSelectionPB;
    QPushButton* optionsPB;
    QPushButton* applyClosePB;
    QPushButton* cancelPB;

public slots:
    void slotCancelDo();
    void slotOKDo();
    void slotScenarioOptions();
    void slotAddReportToScenario();
    void slotDeleteReportFromScenario();
    void slotAddEventToScenario();
    void slotDeleteEventFromScenario();
    void slotViewsSelectionChanged();
    void slotReportSelected();
    void slotClearViewSelection();

private:
    void setupUi();
    void fillReportsList();
    void fillViews();

    bool editMode_;
    // Kept in step with the rows of reportsListWidget, since a row number is used as an index into
    // this list.
    QStringList reportNames_;
    // Edited through the options dialog and trimmed when copied into the record, so paths here may
    // still have blanks around them.
    QStringList preScripts_;
    QStringList postScripts_;
    // Empty for no view. It may name a view that viewsList doesn't show, when a stored scenario
    // refers to one that is not listed.
    QString selectedView_;
    // Whether the loaded description was taken as rich text, which decides if an edited one is
    // read back as HTML or as plain text.
    bool richDescription_ = false;
    // The stored description as setScenario gave it to the box, kept while the box is not edited.
    QString shownDescription_;
};

class AddReportsToScenarioDialogImpl : public QDialog {
    Q_OBJECT

public:
    explicit AddReportsToScenarioDialogImpl(ScenarioDialogImpl* parent);
    QTreeWidget* selectReportLV;
    QPushButton* okPB;
    QPushButton* cancelPB;
    QPushButton* applyPB;

public slots:
    void slotCancelAddReportToScenario();
    void slotAddReportToScenarioOK();
    void slotReportSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slotApplyAddReport();

private:
    void fillReportTree();
    // The form that opened the picker. It is also the picker's constructor argument, so it has to
    // outlive the picker; the form's slot ensures this by running the picker as a local variable.
    ScenarioDialogImpl* parentDialog;
};

class AddEventsToScenarioDialogImpl : public QDialog {
    Q_OBJECT

public:
    explicit AddEventsToScenarioDialogImpl(ScenarioDialogImpl* parent);
    QTreeWidget* selectEventLV;
    QPushButton* okPB;
    QPushButton* cancelPB;
    QPushButton* applyPB;

public slots:
    void slotCancelAddEventToScenario();
    void slotAddEventToScenarioOK();
    void slotEventSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slotApplyAddEvent();

private:
    void fillEventTree();
    ScenarioDialogImpl* parentDialog;
};

class ScenarioOptionsDialogImpl : public QDialog {
    Q_OBJECT

public:
    // A string list model that supplies its own header through headerData, which the tree views
    // need to show a column title.
    class HeaderModel : public QStringListModel {
    public:
        HeaderModel(const QStringList& list, QObject* parent) : QStringListModel(list, parent) {}
        QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    };

    // Takes the lists to start from. The caller reads preScripts() and postScripts() after the
    // dialog has closed and while it still exists, and uses them if the result is Accepted.
    ScenarioOptionsDialogImpl(QWidget* parent, const QStringList& preScripts, const QStringList& postScripts);
    QStringList preScripts() const;
    QStringList postScripts() const;

    QTabWidget* tabWidget;
    QTreeView* preScriptsLB;
    QPushButton* addPreScriptPB;
    QPushButton* editPreScriptPB;
    QPushButton* deletePreScriptPB;
    QTreeView* postScriptsLB;
    QPushButton* addPostScriptPB;
    QPushButton* editPostScriptPB;
    QPushButton* deletePostScriptPB;
    QPushButton* applyClosePB;
    QPushButton* cancelPB;

public slots:
    void accept() override;
    void slotAddPreScript();
    void slotDeletePreScript();
    void slotEditPreScript();
    void slotPreScriptSelectionChanged();
    void slotAddPostScript();
    void slotDeletePostScript();
    void slotEditPostScript();
    void slotPostScriptSelectionChanged();
    // Takes the view and its two buttons as parameters, so one method can serve both the pre and
    // the post script tab.
    void tableSelectionChanged(QTreeView* view, QPushButton* edit, QPushButton* remove);

private:
    QString selectScriptFile();
    void addScript(QTreeView* view);
    void editScript(QTreeView* view);
    void removeScript(QTreeView* view);
    bool checkDuplicates(QTreeView* view);
    HeaderModel* preModel_;
    HeaderModel* postModel_;
};

// The file dialog of the scripts and import-file pickers (tests answer it without a window): the
// chosen path, or a null string when cancelled.
using ScenarioFileChooser = QString (*)(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter);
// The chooser is a plain function pointer, so a replacement can't be a lambda with captures.
void SetScenarioFileChooser(ScenarioFileChooser chooser);
QString ChooseScenarioFile(QWidget* parent, const QString& caption, const QString& filter);
