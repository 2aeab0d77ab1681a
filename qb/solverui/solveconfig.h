// The solve configuration window: the LP algorithm, each rounding heuristic's mode and sub-problem
// algorithm, the IIS finder and risk-cost switches, and the "Solve" button. Every box writes its
// field of the model root's solver settings the moment the user picks an item; nothing is copied.
#pragma once

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include <cstdint>

class QCheckBox;
class QPushButton;
class QWidget;
struct SolveSettings;

// A heuristic's mode: "On" 1, "Off" 0, "Use Old" 2.
class OnOffBox : public QComboBox {
    Q_OBJECT
public:
    OnOffBox(QWidget* parent, const char* name);
    // Shows a stored mode; a value other than 0, 1 or 2 leaves the current item.
    void showValue(int32_t mode);

    int32_t* field = nullptr;

public slots:
    void setValue(int index);
};

// Algorithm codes 0..5 (primal, dual, network primal, network dual, barrier, MIP); item position is
// the code. "MIP" is offered only to boxes allowed it while the root's "MIP in heuristics" is 1, and
// is the single item of a MIP-only box.
class SolveAlgorithmBox : public QComboBox {
    Q_OBJECT
public:
    SolveAlgorithmBox(QWidget* parent, const char* name, bool mipOnly, bool mipAllowed);
    void showValue(int32_t code);

    int32_t* field = nullptr;
    uint8_t mipOnly;
    uint8_t mipAllowed;

public slots:
    void setValue(int index);
};

class SolverConfigureDialog : public QDialog {
    Q_OBJECT
public:
    SolverConfigureDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    // Binds every box to its field of the settings and shows the values; writes nothing.
    void loadSolveCfg(SolveSettings* settings);

    SolveAlgorithmBox* lpAlgorithmBox;
    SolveAlgorithmBox* camAlgorithmBox;
    SolveAlgorithmBox* ssAlgorithmBox;
    SolveAlgorithmBox* limAlgorithmBox;
    SolveAlgorithmBox* mrlAlgorithmBox;
    SolveAlgorithmBox* batAlgorithmBox;
    SolveAlgorithmBox* lsAlgorithmBox;
    OnOffBox* camModeBox;
    OnOffBox* ssModeBox;
    OnOffBox* limModeBox;
    OnOffBox* mrlModeBox;
    OnOffBox* batModeBox;
    OnOffBox* lsModeBox;
    QCheckBox* iisFinderCheck;
    QCheckBox* riskCostCheck;
    QPushButton* solveButton;
    QPushButton* batOptionsButton;
    QPushButton* mrlOptionsButton;
    QPushButton* camOptionsButton;
    QPushButton* ssOptionsButton;
    QPushButton* limOptionsButton;
    QPushButton* advancedButton;

public slots:
    void Cancelpressed();
    void Solvepressed();
    void slotAdvancebutton();
    void slotKofNbutton();
    void slotSSbutton();
    void slotLimbutton();
    void slotMRLbutton();
    void slotBatbutton();
    void useIISFinderpressed();
    void useRiskCostpressed();
    void slotEnableMRLButton(const QString& text);
    void slotEnableBatButton(const QString& text);
};

// The main window's "Configure...": a new dialog each call, made current, loaded from the current
// root's settings and shown without blocking.
SolverConfigureDialog* ShowSolveConfigureDialog(QWidget* mainWindow);
// The current dialog (null when none); the option dialogs take it as their parent.
SolverConfigureDialog* CurrentSolveConfigureDialog();
// Re-reads the current dialog and the current heuristic option dialogs from the current root's settings.
void LoadSolverOptionDialogs();
