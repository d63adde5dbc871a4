#pragma once
// The grid of a results table. Texts are made per row the first time a row is shown,
// so that a group of 32767 measurements opens without formatting every cell; the texts
// are exactly those of FieldValue.

#include "analysis/ResultsTable.h"

#include <QAbstractTableModel>
#include <vector>

class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultsTableModel(QObject* parent = nullptr);

    // Shows a built table of group groupIndex of folder folderIndex (1-based).
    void setTable(ResultsTable table, int folderIndex, int groupIndex);
    void clear();
    const ResultsTable& table() const { return table_; }

    // Cells under "X", "Y" and "Z" (not column 0) show this unit label as tool-tip.
    void setUnitToolTip(const QString& label) { unitToolTip_ = label; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell (row 0-based, the totals row last), as the grid shows it.
    QString cellText(int row, int column) const;

signals:
    // A field could not be produced; the caller reports it once.
    void fieldFailed(const QString& header) const;

private:
    MeasurementGroup* group() const;
    const QStringList& rowTexts(int row) const;

    ResultsTable table_;
    int folderIndex_ = 0;
    int groupIndex_ = 0;
    QString unitToolTip_;
    mutable std::vector<QStringList> cache_;
    mutable std::vector<bool> cached_;
};
