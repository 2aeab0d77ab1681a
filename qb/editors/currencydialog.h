// The currency table: the model's currencies, their codes and one rate per period, the base currency
// and whether amounts are entered in currencies. Edits go to a working copy (CurrencyTableModel) that
// OK writes into the model; Cancel and Close drop it.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <vector>

#include "kernel/walkers.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;
struct Root;

struct CurrencyRecord {
    QString name;
    QString code;
    QString originalCode;  // empty for a row added in the dialog
    std::vector<double> rates;
};

class CurrencyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CurrencyTableModel(Root* root, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    QString baseCurrencyCode() const;
    int baseRow() const { return baseRow_; }
    void setBaseRow(int row) { baseRow_ = row; }
    int periodCount() const { return static_cast<int>(periodNames_.size()); }
    // The stored rate (not the rounded text the cell shows); 0 outside the table.
    double rate(int row, int period) const;
    // Writes the working copy into the model; nothing for an empty table (no base row to read).
    void applyToModel(Root* root, bool useCurrencies);

    // Replaces a node's or an arc's Currency code oldCode by newCode.
    class CodeUpdater : public NodeVisitor, public ArcVisitor {
    public:
        CodeUpdater(const QString& oldCode, const QString& newCode) : oldCode_(oldCode), newCode_(newCode) {}
        void visit(Node* node) override;
        void visit(Arc* arc) override;

    private:
        void update(char** field) const;
        QString oldCode_;
        QString newCode_;
    };

signals:
    void validationError(const QString& text);

private:
    std::vector<QString> periodNames_;
    std::vector<CurrencyRecord> rows_;
    int baseRow_ = 0;
    QStringList originalCodes_;
    QString originalBaseCode_;
};

class CurrencyDialogImpl : public QDialog {
    Q_OBJECT
public:
    CurrencyDialogImpl(Root* root, QWidget* parent, bool modal, Qt::WindowFlags flags = {});

    CurrencyTableModel* tableModel() const { return model_; }
    QTableView* table() const { return _currencyTable; }
    QComboBox* baseCombo() const { return _baseCurrencyCB; }
    QCheckBox* currencyModelCheckBox() const { return _currencyModelCheckBox; }
    QPushButton* okButton() const { return _okPB; }
    QPushButton* cancelButton() const { return _cancelPB; }
    // The first free "Code<n>", n from 1.
    QString newCurrencyCode() const;

public slots:
    void slotOK();
    void slotAddCurrency();
    void slotDeleteCurrency();
    void slotSetBaseCurrency(int row);
    void slotValidationError(const QString& text);

private:
    Root* root_;
    CurrencyTableModel* model_;
    QComboBox* _baseCurrencyCB;
    QCheckBox* _currencyModelCheckBox;
    QTableView* _currencyTable;
    QPushButton* _okPB;
    QPushButton* _cancelPB;
};

// Runs the currency table modally over the current model (nothing without one).
void OpenCurrencyDialog(QWidget* parent);
