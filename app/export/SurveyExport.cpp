/*
 * Builds the list of tables for an export request and writes it as a workbook, a single CSV file
 * or a folder of CSV files, chosen by the ending of the target name. The constructor fixes the
 * tables and their order, and write() sends them to the writer for the format. The tables draw
 * their rows from the folders held in request_, so these must stay in place until writing ends.
 * written_ names the finished files and is filled only after success. A CSV folder is built under
 * a temporary name and then moved into place.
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
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Case does not matter, so "A.CSV" is a CSV file. A name with neither ending is taken as a folder.
ExportFormat ExportFormatOf(const QString& out) {
    if (out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return ExportFormat::Xlsx;
    if (out.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return ExportFormat::Csv;
    return ExportFormat::CsvFolder;
}

QString CsvHoldsOneTableMessage(int tables) {
    return QStringLiteral("A CSV file holds one table, and this export has %1. Export one group without time "
                          "histories, or to a folder.")
        .arg(tables);
}

SurveyExport::SurveyExport(SurveyExportRequest request) : request_(std::move(request)) {
    // The summary is always table 0 and the first group's results follow it; writeCsv relies on
    // this order. The tables are made from request_, not from the constructor's argument, which
    // has been moved from.
    tables_ << SummaryExport(request_.folders, request_.group);
    QVector<ExportTable> survey;
    for (Folder& f : request_.folders) {
        for (int i = 1; i <= f.aGroups.count(); ++i) {
            MeasurementGroup& g = f.aGroups.at(i);
            // Groups count from 1, and a request_.group of 0 or less means all of them. A deleted
            // group is left out even when it was asked for by number.
            if ((request_.group > 0 && i != request_.group) || GroupDeleted(g))
                continue;
            tables_ << GroupResultsExport(g, FieldSetOfMode(g.iMode), g.sName);
            ++groupTables_;
            if (VdvTabVisible(g))
                tables_ << GroupResultsExport(g, SetVDV, VdvTableName(g));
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
    // The location and snapshot lists were held back so that they come after the groups of every
    // folder.
    tables_ << survey;
}

int64_t SurveyExport::totalRows() const {
    int64_t rows = 0;
    for (const ExportTable& t : tables_)
        rows += t.rowCount;
    return rows;
}

bool SurveyExport::write(const QString& out, const ExportProgress& progress, QString& error) {
    // A failed export must not go on listing the files of an earlier one.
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
    // The group number is checked before at() is called, so a number the folder does not hold
    // merely leaves the subject empty.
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
        // The summary is not counted: with a group's results, VDV table and history there are 4
        // tables, and the message says 3.
        error = CsvHoldsOneTableMessage(static_cast<int>(tables_.size()) - 1);
        return false;
    }
    int64_t done = 0;
    // Table 0 is the summary; fitsOneCsv() has to hold before index 1 is used.
    const ExportTable& t = tables_[1];
    const bool ok = SaveFileSafely(
        out, [&](QIODevice& device, QString& why) { return WriteCsvTable(device, t, progress, done, why); },
        error);
    if (ok)
        written_ << out;
    return ok;
}

namespace {
// The reason is given without a full stop, as the message adds one.
QString CannotExport(const QString& folder, const QString& why) {
    return QStringLiteral("The folder %1 could not be written: %2.").arg(QDir::toNativeSeparators(folder), why);
}

// Call this directly after the failed system call, before another one can overwrite errno.
QString Errno() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether an existing folder may give way to a new export: it holds nothing but CSV files
// (an earlier export) or nothing at all. Anything else is the user's and stays.
bool HoldsOnlyCsvFiles(const QString& folder) {
    // Hidden and system entries are listed as well, so that a dot file or a dangling link also
    // protects the folder. A link counts as foreign even when its name ends in .csv, and an empty
    // folder passes.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::all_of(entries.begin(), entries.end(), [](const QFileInfo& e) {
        return !e.isSymLink() && e.isFile() && e.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    });
}

// The umask, read without setting it (umask() would change it for every thread meanwhile).
mode_t ProcessUmask() {
    // The line reads like "Umask: 0022" and is octal. Without the file or the line, 022 is
    // assumed.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    return 022;
}

// Deletes files at the top level only. rmdir refuses a folder that is not empty, so a subfolder
// and its contents would survive.
void RemoveExportFolder(const QString& folder) {
    for (const QFileInfo& e : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QFile::remove(e.filePath());
    QDir().rmdir(folder);
}

bool SyncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

// Checks the target, writes every table into a temporary folder, then renames it into place. Up to
// the renames the target is not touched, and fail() removes the temporary folder, so a cancelled
// or failed export leaves the old one as it was.
bool SurveyExport::writeCsvFolder(const QString& out, const ExportProgress& progress, QString& error) {
    const QFileInfo target(out);
    // exists() follows links and is false for a dangling one, so links are asked about separately.
    // A link is refused even if it leads to a folder.
    const bool replacing = target.exists() || target.isSymLink();
    if (replacing && (!target.isDir() || target.isSymLink())) {
        error = CannotExport(out, QStringLiteral("it is not a folder"));
        return false;
    }
    if (replacing && !HoldsOnlyCsvFiles(out)) {
        error = CannotExport(out, QStringLiteral("it holds more than CSV files; export into a new folder, or one "
                                                 "that holds only an earlier export"));
        return false;
    }
    // The files go into a new folder beside the target, which takes its place only once
    // every file is whole: a failure leaves the old folder as it was, and no file of an
    // older export stays mixed with the new ones.
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent)) {
        error = CannotExport(out, QStringLiteral("its parent folder could not be made"));
        return false;
    }
    // Staying in the parent folder keeps both names in one directory, as a rename cannot cross
    // file systems. mkdtemp replaces the X's in this buffer, so temp then holds the real name.
    QByteArray temp = QFile::encodeName(parent + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!::mkdtemp(temp.data())) {
        error = CannotExport(out, Errno());
        return false;
    }
    // mkdtemp makes it private: the export gets the old folder's mode, or a new folder's.
    struct stat old {};
    mode_t mode = 0;
    if (replacing && ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // With a umask of 022 a new folder gets 0755.
        mode = 0777 & ~ProcessUmask();
    }
    ::chmod(temp.constData(), mode);
    const QString tempDir = QFile::decodeName(temp);
    // The reason is already a finished text when the clean-up starts, so file removals that change
    // errno cannot alter it.
    const auto fail = [&](const QString& why) {
        RemoveExportFolder(tempDir);
        error = why;
        written_.clear();
        return false;
    };
    // Two groups may share a name; without distinct file names the second table would overwrite
    // the first.
    UniqueNames names(UniqueNames::FileRules());
    int64_t done = 0;
    QStringList files;
    for (const ExportTable& t : tables_) {
        const QString name = names.take(t.name) + QStringLiteral(".csv");
        // Messages name the file's final place, not the temporary folder, which is gone by the
        // time they are read.
        const QString shown = QDir::toNativeSeparators(QDir(out).filePath(name));
        QFile file(QDir(tempDir).filePath(name));
        // Unbuffered, so a full disk shows up in the write itself and fsync covers all the bytes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(QStringLiteral("Cannot write %1: %2").arg(shown, file.errorString()));
        QString why;
        const bool ok = WriteCsvTable(file, t, progress, done, why);
        if (!ok || ::fsync(file.handle()) != 0) {
            // The file's own error comes first, then the writer's text, and errno last for a
            // failed fsync.
            const QString cause = file.error() != QFileDevice::NoError ? file.errorString()
                                  : !why.isEmpty()                    ? why
                                                                      : Errno();
            // A cancelled export leaves the file without an error but sets why. That text is
            // passed on alone, without "Cannot write".
            return fail(file.error() != QFileDevice::NoError || why.isEmpty()
                            ? QStringLiteral("Cannot write %1: %2").arg(shown, cause)
                            : cause);
        }
        file.close();
        files << QDir(out).filePath(name);
    }
    const QByteArray outName = QFile::encodeName(target.absoluteFilePath());
    if (!replacing) {
        if (::rename(temp.constData(), outName.constData()) != 0)
            return fail(CannotExport(out, Errno()));
    } else {
        // One step swaps the new folder in and the old one out, then the old one goes.
        if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, outName.constData(), RENAME_EXCHANGE) == 0) {
            // After the exchange the temporary name belongs to the old folder, so this removes the
            // previous export and not the new one.
            RemoveExportFolder(tempDir);
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the swap: the old folder steps aside first, and comes back
            // when the new one cannot take its place.
            QByteArray aside = QFile::encodeName(parent + QStringLiteral("/.") + target.fileName() +
                                                 QStringLiteral(".old.XXXXXX"));
            // mkdtemp finds an unused name and rmdir frees it again for the old folder to move to.
            if (!::mkdtemp(aside.data()) || ::rmdir(aside.constData()) != 0 ||
                ::rename(outName.constData(), aside.constData()) != 0)
                return fail(CannotExport(out, Errno()));
            if (::rename(temp.constData(), outName.constData()) != 0) {
                // Kept before the old folder is renamed back, since that call can change errno.
                const QString why = Errno();
                ::rename(aside.constData(), outName.constData());
                return fail(CannotExport(out, why));
            }
            RemoveExportFolder(QFile::decodeName(aside));
        } else {
            // Other errors do not try the two-step way: nothing has moved, and the old folder is
            // still in place.
            return fail(CannotExport(out, Errno()));
        }
    }
    // Syncing the parent folder puts the renames themselves on disk; the files were synced one by
    // one above. The result is not checked, as the new folder is already in place.
    SyncPath(QFile::encodeName(parent), O_RDONLY | O_DIRECTORY);
    written_ = files;
    return true;
}
