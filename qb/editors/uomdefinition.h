// One commodity's units of measure: its planning unit and its alternative units with their factors,
// edited on a copy of its conversion table that OK hands to the units-of-measure manager.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidgetItem>

#include <memory>
#include <set>
#include <string>

class QComboBox;
class QDoubleValidator;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class UOMConversionTable;
struct Commodity;

class AltUOMConversionListItem : public QListWidgetItem {
public:
    AltUOMConversionListItem(QListWidget* list, double left, double right, const QString& unit,
                             const QString& planningUnit);
    double leftFactor;
    double rightFactor;
    QString unit;
    QString planningUnit;
};

class UOMDefinitionDialogImpl;

class AltUOMFactorDialogImpl : public QDialog {
    Q_OBJECT
public:
    explicit AltUOMFactorDialogImpl(UOMDefinitionDialogImpl* owner);
    void setFactors(double left, const QString& unit, double right, const QString& planningUnit);

    QLineEdit* leftField() const { return _leftFactorLE; }
    QLineEdit* rightField() const { return _rightFactorLE; }
    QComboBox* unitBox() const { return _altUOMCB; }
    QPushButton* okButton() const { return _okPB; }

public slots:
    void okPressed();
    void altUOMActivated(const QString& text);
    void leftFactorChanged(const QString& text);
    void rightFactorChanged(const QString& text);

private:
    UOMDefinitionDialogImpl* owner_;
    bool leftValid_ = false;
    bool rightValid_ = false;
    // The factors as set and their shown texts, rounded to 6 digits: a field left as shown keeps
    // its factor exactly.
    double setLeft_ = 0.0;
    double setRight_ = 0.0;
    QString setLeftText_;
    QString setRightText_;
    QDoubleValidator* validator_;
    QLineEdit* _leftFactorLE;
    QComboBox* _altUOMCB;
    QLineEdit* _rightFactorLE;
    QLabel* _PUOMLB;
    QPushButton* _okPB;
    QPushButton* _cancelPB;
};

class UOMDefinitionDialogImpl : public QDialog {
    Q_OBJECT
public:
    explicit UOMDefinitionDialogImpl(QWidget* parent, Qt::WindowFlags flags = {});
    ~UOMDefinitionDialogImpl() override;

    void setCommodity(const QString& name, const QString& id);
    void applyAltUomFactors(const QString& unit, double left, double right);
    QStringList availableAltUoms() const;

    QComboBox* planningBox() const { return _PUOMComboBox; }
    QListWidget* altList() const { return _altUOMBox; }
    QPushButton* addButton() const { return _addPB; }
    QPushButton* editButton() const { return _editPB; }
    QPushButton* deleteButton() const { return _deletePB; }
    QPushButton* okButton() const { return _okPB; }
    QPushButton* cancelButton() const { return _cancelPB; }
    AltUOMFactorDialogImpl* factorDialog() const { return factor_; }
    const UOMConversionTable* workingTable() const { return table_.get(); }

public slots:
    void addUOMPressed();
    void deleteUOMPressed();
    void editUOMPressed();
    void planningUOMChanged(const QString& text);
    void altUOMBoxClicked(int row);
    void altUOMBoxDoubleClicked(QListWidgetItem* item);
    void okPressed();
    void cancelPressed();
    void slotUomRenamed(const QString& oldName, const QString& newName);
    void slotUomDeleted(const QString& name);

private:
    void fillCombo();
    void fillList();
    AltUOMFactorDialogImpl* factorDialogCreated();

    std::unique_ptr<UOMConversionTable> table_;
    Commodity* commodity_ = nullptr;
    // Units deleted from the list: the commodity stops using them only when OK hands the table over.
    std::set<std::string> removedUnits_;
    AltUOMFactorDialogImpl* factor_ = nullptr;
    QLabel* _PUOMLB;
    QComboBox* _PUOMComboBox;
    QListWidget* _altUOMBox;
    QPushButton* _addPB;
    QPushButton* _editPB;
    QPushButton* _deletePB;
    QPushButton* _okPB;
    QPushButton* _cancelPB;
};

// The commodity list's unit button: the dialog for the commodity, run modally.
void RunUomDefinitionDialog(QWidget* parent, const QString& name, const QString& id);
