// The commodity list's table: row i is row i of the program's commodity list data (the model's
// non-reserved commodities, filtered and sorted there); edits rename commodities and store their
// descriptions and families, inserted rows create commodities and removed rows delete them.
#pragma once

#include <QtCore/QAbstractTableModel>

class CommodityTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Starts the list data unfiltered ("* : * : *").
    explicit CommodityTableModel(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // One new commodity Commodity_<n> at the end; false for more than one row.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Deletes the commodity of the row; false unless count is 1.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order) override;

    void setFindFilter(const QString& nameMask, const QString& descriptionMask, const QString& familyMask);
    // "Copy of <name> #<n>" with the row's description, family and units, as the last row.
    bool duplicateRow(int row);
    // base followed by the first number from 1 that names no commodity.
    QString makeUniqueCommodityName(const QString& base) const;

signals:
    void validationError(const QString& text);
};
