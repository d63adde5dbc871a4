/*
 * Turns a request into a list of tables and writes that list in the format the output's name asks
 * for. The constructor builds the list once, and the tables then read from the folders held in
 * request_ while write runs. All formats share the same progress object and save through the
 * safe-save helpers, which hand the writer a place to write and pass back its error. A path enters
 * written_ only after its save has succeeded.
 */
#include "export/SurveyExport.h"

#include "analysis/ResultsTable.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "export/CsvTable.h"
#include "export/GroupTables.h"
#include "export/SurveyTables.h"
#include "export/UniqueNames.h"
#include "export/XlsxWorkbook.h"
#include "files/SafeSave.h"

#include <QDir>
#include <QFileInfo>

ExportFormat ExportFormatOf(const QString& out) {
    if (out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return ExportFormat::Xlsx;
    if (out.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return ExportFormat::Csv;
    // Any other ending means a folder, so "site.txt" would become a folder of that name.
    return ExportFormat::CsvFolder;
}

QString CsvHoldsOneTableMessage(int tables) {
    return QStringLiteral("A CSV file holds one table, and this export has %1. Export one group without time "
                          "histories, or to a folder.")
        .arg(tables);
}

// The request is moved into request_ before any table is built, because the tables point at the
// groups inside it. After this, request_.folders must not be changed.
SurveyExport::SurveyExport(SurveyExportRequest request) : request_(std::move(request)) {
    tables_ << SummaryExport(request_.folders, request_.group);
    // Held back so that the survey tables follow the groups of all folders. Two folders give
    // Summary, the groups of the first, those of the second, then the locations and snapshots of
    // the first and of the second.
    QVector<ExportTable> survey;
    for (Folder& f : request_.folders) {
        for (int i = 1; i <= f.aGroups.count(); ++i) {
            MeasurementGroup& g = f.aGroups.at(i);
            if ((request_.group > 0 && i != request_.group) || GroupDeleted(g))
                continue;
            tables_ << GroupResultsExport(g, FieldSetOfMode(g.iMode), g.sName);
            // Counts results tables only. fitsOneCsv compares it with the full table count, so a
            // VDV table or a history rules out a single CSV file.
            ++groupTables_;
            if (VdvTabVisible(g))
                tables_ << GroupResultsExport(g, SetVDV, VdvTableName(g));
            // A group without history rows gets no table, so asking for histories does not by
            // itself prevent a single CSV file.
            if (request_.histories && GroupHistoryRows(g) > 0)
                tables_ << GroupHistoryExport(g, HistoryTableName(g));
        }
        if (request_.group > 0)
            break; // one group of the first folder
        if (HasLocationReadings(f))
            survey << LocationsExport(f, QStringLiteral("Locations"));
        if (HasSnapshots(f))
            survey << SnapshotsExport(f, QStringLiteral("Snapshots"));
    }
    tables_ << survey;
}

int64_t SurveyExport::totalRows() const {
    int64_t rows = 0;
    for (const ExportTable& t : tables_)
        rows += t.rowCount;
    return rows;
}

bool SurveyExport::write(const QString& out, const ExportProgress& progress, QString& error) {
    // Cleared first, so a failed write does not report files of an earlier one.
    written_.clear();
    switch (ExportFormatOf(out)) {
    case ExportFormat::Xlsx:
        return writeXlsx(out, progress, error);
    case ExportFormat::Csv:
        return writeCsv(out, progress, error);
    case ExportFormat::CsvFolder:
        return writeCsvFolder(out, progress, error);
    }
    return false;
}

bool SurveyExport::writeXlsx(const QString& out, const ExportProgress& progress, QString& error) {
    WorkbookProperties p;
    QStringList names;
    for (const Folder& f : request_.folders)
        names << f.sName;
    p.title = names.join(QStringLiteral(", "));
    // The subject is set only when the group number exists in the first folder; at must not be
    // reached with a number that valid refuses.
    if (request_.group > 0 && !request_.folders.empty() &&
        request_.folders.front().aGroups.valid(request_.group))
        p.subject = request_.folders.front().aGroups.at(request_.group).sName;
    p.program = gAppName;
    p.version = ProgramVersion();
    const bool ok = SaveFileSafelyByName(
        out,
        [&](const QString& temp, QString& why) {
            return WriteXlsxWorkbook(temp, tables_, p, progress, why, limits_);
        },
        error);
    if (ok)
        written_ << out;
    return ok;
}

bool SurveyExport::writeCsv(const QString& out, const ExportProgress& progress, QString& error) {
    // The one table: the group's results table, when the export has no other.
    if (!fitsOneCsv()) {
        // The Summary is not counted: a group with a results table and a VDV table makes three
        // tables, and the message says 2.
        error = CsvHoldsOneTableMessage(static_cast<int>(tables_.size()) - 1);
        return false;
    }
    int64_t done = 0;
    // Index 0 is the Summary, which a single CSV file leaves out; fitsOneCsv has made sure that
    // index 1 exists.
    const ExportTable& t = tables_[1];
    const bool ok = SaveFileSafely(
        out, [&](QIODevice& device, QString& why) { return WriteCsvTable(device, t, progress, done, why); },
        error);
    if (ok)
        written_ << out;
    return ok;
}

bool SurveyExport::writeCsvFolder(const QString& out, const ExportProgress& progress, QString& error) {
    if (!QDir().mkpath(out)) {
        error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(out));
        return false;
    }
    // Tables can share a name, as with the "Locations" of two folders. One UniqueNames object must
    // serve the whole loop to keep their files apart.
    UniqueNames names(UniqueNames::FileRules());
    // Declared outside the loop so that the progress counts rows over all the files instead of
    // starting again at each.
    int64_t done = 0;
    for (const ExportTable& t : tables_) {
        const QString path = QDir(out).filePath(names.take(t.name) + QStringLiteral(".csv"));
        // The first failure or cancel ends the export. Files finished before it stay in the folder
        // and in written_.
        if (!SaveFileSafely(
                path,
                [&](QIODevice& device, QString& why) {
                    return WriteCsvTable(device, t, progress, done, why);
                },
                error))
            return false;
        written_ << path;
    }
    return true;
}
