// The option dialogs of the rounding heuristics: single sourcing, limiter, minimum run length and
// batch sizing. Each keeps the values in its widgets and writes them into the model root's solver
// settings only on its own "OK"; "Cancel" and the close button only hide it.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>

#include <cstdint>

class QHBoxLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;
class QWidget;
class AlgStrategyBox;
class Checkbox;
class SpinboxLabelDouble;
class SpinboxLabelInt;
struct SolveSettings;

// The heuristic flag bits these dialogs edit.
constexpr uint32_t kMinRunLenTuneBit = 8;
constexpr uint32_t kMinRunLenViolationsOnlyBit = 32;
constexpr uint32_t kBatchSizeTuneBit = 128;

class BasisOptionsDialog : public QDialog {
    Q_OBJECT
public:
    BasisOptionsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    virtual void loadSolveCfg(SolveSettings* settings) = 0;
    virtual void storeSolveCfg() = 0;

    QHBoxLayout* buttonRow;
    QVBoxLayout* mainLayout;
    QLabel* descriptionLabel;
    SpinboxLabelInt* firstPeriodsBox;

public slots:
    void Cancelpressed();
    void Applypressed();

protected:
    // "First Periods": shown within 1 and the model's period count; kept on OK when left as shown.
    void showFirstPeriods(int32_t* field);
    void storeFirstPeriods();
};

class AlgoBox : public QGroupBox {
    Q_OBJECT
public:
    AlgoBox(QWidget* parent, bool withRoundUp);

    QRadioButton* roundDownButton;
    QRadioButton* roundUpButton = nullptr;
    QRadioButton* dualDescentButton;
    SpinboxLabelInt* resolveBox;
    Checkbox* violationsOnlyCheck = nullptr;

private:
    void updateEnabled();
};

class SSOptionsDialog : public BasisOptionsDialog {
    Q_OBJECT
public:
    SSOptionsDialog(QWidget* parent, const char* name, bool modal);
    void loadSolveCfg(SolveSettings* settings) override;
    void storeSolveCfg() override;

    int32_t* strategyField = nullptr;
    int32_t* bbModeField = nullptr;
    SpinboxLabelInt* resolveBox;
    SpinboxLabelDouble* upperBoundBox;
    SpinboxLabelDouble* percentBox;
    SpinboxLabelDouble* costBox;
    QRadioButton* roundByVolumeButton;
    QRadioButton* roundByCostButton;
    QRadioButton* branchAndBoundButton;
    QRadioButton* fullSolveButton;
    QRadioButton* skipPercentButton;
    QRadioButton* skipCostButton;
};

class LimOptionsDialog : public BasisOptionsDialog {
    Q_OBJECT
public:
    LimOptionsDialog(QWidget* parent, const char* name, bool modal);
    void loadSolveCfg(SolveSettings* settings) override;
    void storeSolveCfg() override;

    AlgoBox* algoBox;
    int32_t* algorithmField = nullptr;
};

class MRLOptionsDialog : public BasisOptionsDialog {
    Q_OBJECT
public:
    MRLOptionsDialog(QWidget* parent, const char* name, bool modal);
    void loadSolveCfg(SolveSettings* settings) override;
    void storeSolveCfg() override;

    int32_t* algorithmField = nullptr;
    SpinboxLabelDouble* stopCostBox;
    SpinboxLabelInt* triesBox;
    Checkbox* tuneCheck;
    AlgoBox* algoBox;
};

class BatOptionsDialog : public BasisOptionsDialog {
    Q_OBJECT
public:
    BatOptionsDialog(QWidget* parent, const char* name, bool modal);
    void loadSolveCfg(SolveSettings* settings) override;
    void storeSolveCfg() override;

    SpinboxLabelInt* resolveBox;
    SpinboxLabelInt* triesBox;
    SpinboxLabelDouble* stopCostBox;
    Checkbox* tuneCheck;
    AlgStrategyBox* strategyBox;

public slots:
    void slotAdvanced();
};

// Each builds a new dialog (the earlier one stays hidden), makes it current, shows it and shows the
// settings again in every solver dialog.
SSOptionsDialog* ShowSSOptionsDialog();
LimOptionsDialog* ShowLimOptionsDialog();
MRLOptionsDialog* ShowMRLOptionsDialog();
BatOptionsDialog* ShowBatOptionsDialog();
SSOptionsDialog* CurrentSSOptionsDialog();
LimOptionsDialog* CurrentLimOptionsDialog();
MRLOptionsDialog* CurrentMRLOptionsDialog();
BatOptionsDialog* CurrentBatOptionsDialog();
// The current option dialogs shown the settings again, in the order batch, minimum run length,
// limiter, single sourcing.
void LoadHeuristicOptionDialogs(SolveSettings* settings);
