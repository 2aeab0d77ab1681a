// The item models of the period dialog: the model's periods (edits create and rename periods),
// the period groups of one level (edits create and rename groups) and a list that cannot be edited.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringListModel>

#include <functional>
#include <vector>

struct Period;

class PeriodListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PeriodListModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Period* periodAt(int row) const { return periods_[static_cast<size_t>(row)]; }

signals:
    void periodRenamed(const QString& oldName, const QString& newName);

private:
    std::vector<Period*> periods_;
};

class PeriodGroupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PeriodGroupListModel(QObject* parent = nullptr);
    void setLevel(const QString& level);
    QString level() const { return level_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString level_;
    std::vector<QString> names_;
};

class UneditableQStringListModel : public QStringListModel {
    Q_OBJECT
public:
    explicit UneditableQStringListModel(QObject* parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// The first "<prefix>N" (N from 1) that taken() refuses; no upper bound, so the name is always free.
QString FirstFreeName(const QString& prefix, const std::function<bool(const QString&)>& taken);
