#pragma once
// The "Machines" page: every machine of the exposure archive with its last reading, zone,
// baseline, alarm and trip levels, days since the last reading and earliest forecast,
// sortable and filterable, its zone in the alarm tables' colours; for the machine chosen
// the trend chart and its readings, its zone class, baseline date and name. Double-clicking
// a reading opens its log.

#include "machines/MachineTables.h"
#include "pages/ui/TablePage.h"

class Archive;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TextTableModel;

class MachinesPage : public TablePage {
    Q_OBJECT
public:
    explicit MachinesPage(QWidget* parent = nullptr);

    // Reads the archive again (in the background), keeping the machine chosen.
    void refresh() override;
    TextTable shownTable() const override;
    TableReport report() const override;
    TypedTable exportTable() const override;
    // The machines as shown: filtered, in the table's order.
    QVector<MachineRow> shownRows() const;
    // The machine chosen, or null.
    const MachineRow* current() const;
    void selectMachine(const QString& name);

signals:
    void readingOpened(bool ok);

private:
    void fill();
    void showCurrent();
    void storeZone();
    void storeBaseline(std::optional<QDate> from);
    void rename();
    void openReading(int row);
    void write(std::function<bool(Archive&, QString&)> work);

    QLineEdit* filter_ = nullptr;
    QLabel* source_ = nullptr;
    QTableView* machines_ = nullptr;
    QTableView* readings_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QLabel* summary_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* zone_ = nullptr;
    QPushButton* baselineHere_ = nullptr;
    QPushButton* baselineFirst_ = nullptr;

    QString archive_;    // where the archive is (empty: the default file)
    bool there_ = false; // an archive is there (a default file that is not is none)
    QString error_;
    QVector<MachineRow> rows_;
    QString chosen_;
    TextTableModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    TextTableModel* readingsModel_ = nullptr;
    // The lines of archive work: reading the machines, and writing their settings or
    // finding a reading's log (which must not supersede a read).
    static constexpr int kRead = 0, kWrite = 1;
};
