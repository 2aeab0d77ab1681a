// The "View Options" dialog of the main window: display option bits, map options, report path,
// number precision, date format, commodity labels, layout method, language and fonts. One instance,
// made by the main window's refresh on first use and kept hidden between uses.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class tavLanguage;

class ViewOptionsDialogImpl : public QDialog {
    Q_OBJECT
public:
    ViewOptionsDialogImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});

    void loadOptions();
    void UpdateDisplayUI();
    void updateEnabledWidgets();
    void discardPendingFlags() { pendingFlags = committedFlags; }

    // The form's widgets.
    QTabWidget* tabWidget = nullptr;
    QWidget* nodesPage = nullptr;
    QWidget* arcsPage = nullptr;
    QWidget* mapPage = nullptr;
    QWidget* reportPage = nullptr;
    QWidget* displayPage = nullptr;
    QWidget* languagePage = nullptr;
    QCheckBox* hideUnusedCB = nullptr;
    QCheckBox* hideLonelyCB = nullptr;
    QCheckBox* fatNodesCB = nullptr;
    QCheckBox* compressedNodesCB = nullptr;
    QCheckBox* compressedBlockNodesCB = nullptr;
    QCheckBox* showAssociationsCB = nullptr;
    QCheckBox* hideAllArcsCB = nullptr;
    QCheckBox* hideUnusedArcsCB = nullptr;
    QCheckBox* hideUnselectedArcsCB = nullptr;
    QCheckBox* hideUnselectedCommsCB = nullptr;
    QCheckBox* fatArcsCB = nullptr;
    QCheckBox* simpleFlowDirectionsCB = nullptr;
    QCheckBox* displayArcInStatusBarCB = nullptr;
    QCheckBox* arcDistanceInMilesCB = nullptr;
    QLineEdit* mapED = nullptr;
    QPushButton* mapPB = nullptr;
    QLineEdit* zoomED = nullptr;
    QCheckBox* showArcArrowsCB = nullptr;
    QCheckBox* showNodeNamesCB = nullptr;
    QCheckBox* showTallNodesCB = nullptr;
    QPushButton* legendPB = nullptr;
    QLineEdit* defaultReportPathED = nullptr;
    QPushButton* reportPB = nullptr;
    QPushButton* repairPB = nullptr;
    QSpinBox* displayPrecisionSB = nullptr;
    QSpinBox* currencyDisplayPrecisionSB = nullptr;
    QLineEdit* dateFormatED = nullptr;
    QGroupBox* commoditiesGB = nullptr;
    QComboBox* commoditiesCO = nullptr;
    QGroupBox* layoutBG = nullptr;
    QRadioButton* radioMulti = nullptr;
    QRadioButton* radioMix = nullptr;
    QRadioButton* radioForce = nullptr;
    QCheckBox* blockCB = nullptr;
    QComboBox* languageCO = nullptr;
    QFontComboBox* fontCO = nullptr;
    QComboBox* fontSizeCO = nullptr;
    QComboBox* flowFontSizeCO = nullptr;
    QPushButton* applyClosePB = nullptr;
    QPushButton* cancelPB = nullptr;
    QPushButton* applyPB = nullptr;

    // The map legend key editor run by "Edit Legend..." (registered by its library; the button
    // stays disabled without it).
    static inline void (*runMapLegendKeyEditor)(QWidget* parent) = nullptr;

public slots:
    void slotCancelDO();
    void slotConfigureDateFormat(const QString& text);
    void slotHide();
    void slotOKDo();
    void slotOpenMapLegendKey();
    void slotSelectMapFile();
    void slotSelectDefaultReportPath();
    void slotSetFont(const QFont& font);
    void slotCommodityDisplayOption(int index);
    void slotDOToggle(int bit);
    void slotNetworkLayoutOption(bool);
    void slotRepairDo();

private:
    void buildForm();
    void checkOptionBoxes();
    void selectLanguage();
    bool applyLanguageAndFont();

    uint32_t pendingFlags = 0;
    uint32_t committedFlags = 0;
    bool needRedisplay = false;
    bool needRelayout = false;
    uint32_t pendingCommodityDisplay = 0;
    uint32_t pendingLayoutType = 0;
    tavLanguage* languageSettings = nullptr;
    // Whether the date format typed last (non-empty) was valid.
    bool dateFormatValid_ = true;
    QButtonGroup* optionGroup_ = nullptr;
};

// The main window's single dialog: null before the first refresh.
ViewOptionsDialogImpl* ExistingViewOptionsDialog();
// Gives the main window's "Options..." entry, its refresh hooks and the view change hook their
// bodies. Called from RegisterViews.
void RegisterViewOptions();
