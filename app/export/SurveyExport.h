#pragma once
// Exports folders (or one group) as one workbook, one CSV file, or a folder of CSV files,
// chosen by the output's name: ".xlsx", ".csv", anything else a folder. Every file goes
// through the safe save, so a failed or cancelled export leaves an existing file as it was.
// Works on its own copy of the folders, so it can run away from the user-interface thread.

#include "export/ExportTable.h"
#include "export/XlsxWorkbook.h"
#include "model/Records.h"

#include <QStringList>
#include <QVector>
#include <vector>

enum class ExportFormat { Xlsx, Csv, CsvFolder };
ExportFormat ExportFormatOf(const QString& out);

struct SurveyExportRequest {
    std::vector<Folder> folders; // copies of the folders to export
    int group = 0;               // > 0: only this group of the first folder
    bool histories = false;      // time histories on sheets (files) of their own
};

class SurveyExport {
public:
    explicit SurveyExport(SurveyExportRequest request);
    // The tables refer to the request's folders: an export stays where it was made.
    SurveyExport(const SurveyExport&) = delete;
    SurveyExport& operator=(const SurveyExport&) = delete;

    // The tables in order: Summary; per folder, each group's results table, its VDV table
    // where it shows one and its time history when asked; then the folder's locations and
    // snapshots (whole folders only).
    const QVector<ExportTable>& tables() const { return tables_; }
    int64_t totalRows() const;
    // One CSV file can hold the export: one group's results table and nothing more.
    bool fitsOneCsv() const { return groupTables_ == 1 && tables_.size() == 2; }

    // Writes to out in the format its name asks for. onRows counts rows of every table.
    bool write(const QString& out, const ExportProgress& progress, QString& error);
    // The files written by the last write.
    const QStringList& written() const { return written_; }
    void setSheetLimits(const SheetLimits& limits) { limits_ = limits; }

private:
    bool writeXlsx(const QString& out, const ExportProgress& progress, QString& error);
    bool writeCsv(const QString& out, const ExportProgress& progress, QString& error);
    bool writeCsvFolder(const QString& out, const ExportProgress& progress, QString& error);

    SurveyExportRequest request_;
    QVector<ExportTable> tables_;
    int groupTables_ = 0; // results tables (one per group)
    QStringList written_;
    SheetLimits limits_;
};

// The message when a single CSV file would have to hold more than one table.
QString CsvHoldsOneTableMessage(int tables);
