#pragma once
// The archive's log list as a table of texts (tremora-cli archive list, and the pages and
// exports over the archive): identity columns from the archive, calculated columns from
// the results grid's own fields under the given criteria.

#include "analysis/Calculations.h"
#include "archive/ArchiveLog.h"
#include "core/TableDescription.h"

#include <QLocale>
#include <QStringList>

// Date, Time, Employee, Tool, Location, Mode, X, Y, Z, Unit (of X, Y and Z, as the chart's
// axis titles name it), Vector Sum, Exp, Ai(8), Exposure Points, Inc, File.
QVector<TableColumn> ArchiveListColumns();
QStringList ArchiveListHeader();
// One log's cells; the date is YYYY-MM-DD (empty when the log has none).
QStringList ArchiveListRow(const ArchiveLog& log, const Criteria& criteria, const QLocale& locale);
// The list of logs as a table named "Archive".
TextTable ArchiveListTable(const QList<ArchiveLog>& logs, const Criteria& criteria, const QLocale& locale);

// The results grid's texts of the named fields ("Exp", "Ai(8)", ...) for one log, in its
// own mode and unit, under the given criteria.
QStringList ArchiveLogFields(const ArchiveLog& log, const QStringList& fields, const Criteria& criteria,
                             const QLocale& locale);
