#pragma once
// The planner's texts: the table of tasks with a totals row, the lines of the day (band,
// value reached, crew) for the command line and the clipboard, and the sentences the page
// and the printed plan show.

#include "core/TableDescription.h"
#include "export/TypedTable.h"
#include "planner/ExposurePlan.h"

#include <QLocale>
#include <QStringList>

// The plan table's columns, in their order.
enum class PlanColumn : int {
    Task,
    Magnitude,
    Time,
    A8,
    Points,
    ActionAlone,
    LimitAlone,
    ActionLeft,
    LimitLeft
};
// Task, Magnitude, Time, Ai(8), Exposure Points, Max Dur(AV), Max Dur(LV), Left to AV, Left to LV:
// one entry per PlanColumn.
QVector<TableColumn> PlanColumns();
QStringList PlanHeaders();
QStringList PlanRowTexts(const PlanTask& task, const PlanRowFigures& row,
                         const QLocale& locale = DisplayNumberLocale());
// "Total", the day's planned time, A(8) and points, under their columns.
QStringList PlanTotalTexts(const PlanFigures& f, const QLocale& locale = DisplayNumberLocale());
// The task rows' cells, then the totals row's.
QVector<QStringList> PlanCells(const ExposurePlan& plan, const PlanFigures& f,
                               const QLocale& locale = DisplayNumberLocale());
// The task rows and the bold totals row, each row's points in its band.
TextTable PlanTextTable(const ExposurePlan& plan, const PlanFigures& f,
                        const QLocale& locale = DisplayNumberLocale());
// The task rows and the totals row with the kind of each column, for a workbook or a CSV
// file (texts in the locale given: ExportLocale() for files).
TypedTable PlanTable(const ExposurePlan& plan, const PlanFigures& f, const QLocale& locale);
// A crew size as a cell: the number of people, "none" (one suffices) or "never".
QString CrewCell(int crew);

// Header, task rows and totals row, then "Band", "Reached" and "Crew" (below the action
// value, below the limit value) lines; cells joined by TAB, lines ended by eol.
QString PlanText(const ExposurePlan& plan, const PlanFigures& f, const QString& eol,
                 const QLocale& locale = DisplayNumberLocale());

// "Reaches neither value.", "Reaches the action value." or "Reaches the limit value."
QString ReachedSentence(Reached r);
// How sure the day is, in a sentence: "A(8) 3.61 m/s² ± 14.7 % (one-sided 95 %: 2.73 to 4.49);
// P(≥ action value) 98 %, P(≥ limit value) <1 %; decision rule: simple."
QString PlanUncertaintySentence(const PlanFigures& f, const Criteria& criteria,
                                const QLocale& locale = DisplayNumberLocale());
// What the crew rule gives, in a sentence.
QString CrewSentence(const PlanFigures& f);
