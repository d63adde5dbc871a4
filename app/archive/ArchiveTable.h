#pragma once
// The archive's log list as a table of texts (tremora-cli archive list, and the pages and
// exports over the archive): identity columns from the archive, calculated columns from
// the results grid's own fields under the given criteria.

#include "analysis/Calculations.h"
#include "archive/ArchiveLog.h"
#include "core/TableDescription.h"

#include <QLocale>
#include <QStringList>

// Date, Time, Employee, Tool, Location, Mode, X, Y, Z, Vector Sum, Exp, Ai(8),
// Exposure Points, Inc, File.
QVector<TableColumn> ArchiveListColumns();
QStringList ArchiveListHeader();
// One log's cells; the date is YYYY-MM-DD (empty when the log has none).
QStringList ArchiveListRow(const ArchiveLog& log, const Criteria& criteria, const QLocale& locale);
// The list of logs as a table named "Archive".
TextTable ArchiveListTable(const QList<ArchiveLog>& logs, const Criteria& criteria, const QLocale& locale);
