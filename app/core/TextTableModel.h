#pragma once
// A read-only table model over a TextTable: the texts, what each cell sorts by (kSortRole,
// for a QSortFilterProxyModel), and one column that may carry a band colour per row, as the
// results grid colours its exposure points. Names stand left, numbers centred.

#include <QAbstractTableModel>
#include <QRgb>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <optional>

// A table of texts with what each cell sorts by (numbers by value, names by text).
struct TextTable {
    QStringList headers;
    QVector<QStringList> cells;
    QVector<QVariantList> sortKeys;
};

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int kSortRole = Qt::UserRole;

    // bandColumn: the column coloured by bands (one per row, nullopt for none), or -1.
    void setTable(const TextTable& table, int bandColumn = -1,
                  const QVector<std::optional<QRgb>>& bands = {});
    const TextTable& table() const { return table_; }
    // Columns of names (left-aligned); the others are numbers, dates and words.
    void setTextColumns(const QList<int>& columns) { textColumns_ = columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TextTable table_;
    int bandColumn_ = -1;
    QVector<std::optional<QRgb>> bands_;
    QList<int> textColumns_;
};

// A proxy that sorts the model's rows by what their cells sort by.
QSortFilterProxyModel* SortingProxy(QObject* parent, TextTableModel* model);
// The table as a view over the proxy shows it: the rows in the proxy's order.
TextTable ShownTable(const QSortFilterProxyModel& proxy, const TextTableModel& model);
