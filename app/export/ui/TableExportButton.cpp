/*
 * Puts an export button on a page and runs the export behind it. A click builds the table, asks
 * for a target, settles path and format, writes the file and reports the outcome. Cancelling the
 * dialog ends the run silently, before anything is written.
 */
#include "export/ui/TableExportButton.h"

#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"

#include <QBoxLayout>
#include <QDir>
#include <QPushButton>

QPushButton* AddExportButton(QWidget* page, QBoxLayout* buttons, std::function<TypedTable()> table) {
    auto* button = new QPushButton(QStringLiteral("Export..."), page);
    button->setObjectName(QStringLiteral("cmdExport"));
    button->setToolTip(QStringLiteral("Save the table as an Excel workbook (.xlsx) or a CSV file (.csv)"));
    buttons->addWidget(button);
    // With page as the context object, the connection ends when the page is destroyed, so a table
    // callback that captured the page is not called after that.
    QObject::connect(button, &QPushButton::clicked, page,
                     [table = std::move(table)] { ExportTableWithDialog(table); });
    return button;
}

bool ExportTableWithDialog(const std::function<TypedTable()>& table) {
    // The table is built before the dialog opens, because its name supplies the suggested file
    // name.
    const TypedTable t = table();
    const QString chosen = prompter().saveFile(QStringLiteral("Export"), gPrefs.gDataPath,
                                               QStringLiteral("Excel Workbook (*.xlsx);;CSV File (*.csv)"),
                                               t.name + QStringLiteral(".xlsx"));
    if (chosen.isEmpty())
        return false;
    ExportFormat format = ExportFormat::Xlsx;
    const QString out = TypedTableTarget(chosen, format);
    QString error;
    const bool ok = WriteTypedTable(t, format, out, error);
    ShowExportOutcome(ok, out, error);
    return ok;
}

void ShowExportOutcome(bool ok, const QString& out, const QString& error) {
    const QString where = QDir::toNativeSeparators(out);
    if (ok)
        CallShell(gShell.setStatusText, QStringLiteral("Exported to %1").arg(where));
    else
        prompter().message(QStringLiteral("The export to %1 failed.\n%2").arg(where, error),
                           Prompter::Buttons::OK, Prompter::Icon::Critical);
}
