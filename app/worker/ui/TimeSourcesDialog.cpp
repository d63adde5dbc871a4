/*
 * Lists the logs with fixed texts and one combo box each for the time source, then tells which
 * sources differ from the ones given. Table row r stands for logs_[r] for the dialog's whole life,
 * and changes() depends on that match.
 */
#include "worker/ui/TimeSourcesDialog.h"

#include "analysis/Uncertainty.h"
#include "worker/WorkerExposure.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Serves as the column of the combo boxes, as the number of text columns before it and as the
// index of the text shown for an unset source.
constexpr int kSourceColumn = 4;
} // namespace

TimeSourcesDialog::TimeSourcesDialog(const QString& title, const QList<ArchiveLog>& logs, QWidget* parent)
    : QDialog(parent), logs_(logs) {
    setObjectName(QStringLiteral("frmTimeSources"));
    setWindowTitle(title);
    table = new QTableWidget(int(logs.size()), kSourceColumn + 1, this);
    table->setObjectName(QStringLiteral("gridTimeSources"));
    table->setHorizontalHeaderLabels({tr("Start"), tr("Tool"), tr("Magnitude"), tr("Exposure"), tr("Time source")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int r = 0; r < logs.size(); ++r) {
        const QStringList texts = DayLogTexts(logs[r]);
        for (int c = 0; c < kSourceColumn; ++c) {
            auto* item = new QTableWidgetItem(texts.value(c));
            // Enabled alone leaves out the editable and selectable flags, so the texts can be
            // neither changed nor selected.
            item->setFlags(Qt::ItemIsEnabled);
            table->setItem(r, c, item);
        }
        auto* box = new QComboBox(table);
        box->addItem(texts.value(kSourceColumn), QString()); // unset: the program tells
        for (const QString& s : TimeSourceTexts())
            box->addItem(s, s);
        box->setCurrentIndex(std::max(0, box->findData(logs[r].timeSource)));
        // A log without a source takes the first entry outright, whatever findData made of the
        // empty text.
        if (logs[r].timeSource.isEmpty())
            box->setCurrentIndex(0);
        table->setCellWidget(r, kSourceColumn, box);
    }
    auto* hint = new QLabel(tr("Where each exposure time comes from decides its uncertainty: measured (the "
                               "log's own run time), observed, estimated or questionnaire."),
                            this);
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(table, 1);
    lay->addWidget(hint);
    lay->addWidget(buttons);
    resize(620, 320);
}

// Reads the boxes as they stand, without asking whether the dialog was accepted, so the caller has
// to check that first.
QHash<qint64, QString> TimeSourcesDialog::changes() const {
    QHash<qint64, QString> out;
    for (int r = 0; r < logs_.size(); ++r) {
        const auto* box = qobject_cast<QComboBox*>(table->cellWidget(r, kSourceColumn));
        // A row without a combo box falls back to the stored source and so counts as unchanged.
        const QString chosen = box ? box->currentData().toString() : logs_[r].timeSource;
        // A source changed and then set back is not reported. A log that goes from observed to
        // estimated gives one entry, its id with the new source.
        if (chosen != logs_[r].timeSource)
            out.insert(logs_[r].id, chosen);
    }
    return out;
}
