/*
 * Puts a plan and its already evaluated figures into words: table cells, typed tables for files,
 * clipboard lines and sentences. PlanColumns() fixes the column order, and the cells of the tasks
 * and of the day's total are laid out to match it. PlanCells stacks those rows for both the
 * clipboard text and the screen table, and the table for files is built from the screen table. Row
 * i of the figures belongs to task i of the plan, so both must come from the same state of the
 * plan.
 */
#include "planner/PlanText.h"

#include "analysis/ResultsTable.h"
#include "core/Identity.h"

// The order is a contract: PlanColumn indexes into it and PlanRowTexts fills its cells by
// position, so a column is added, moved or dropped in all three together.
QVector<TableColumn> PlanColumns() {
    // ">24 hrs" in a span stays text in an export.
    return {{QStringLiteral("task"), QStringLiteral("Task"), ColumnKind::Text, kAlignName},
            {QStringLiteral("magnitude"), QStringLiteral("Magnitude"), ColumnKind::Number},
            {QStringLiteral("time"), QStringLiteral("Time"), ColumnKind::Duration},
            {QStringLiteral("a8"), QStringLiteral("Ai(8)"), ColumnKind::Number},
            {QStringLiteral("points"), QStringLiteral("Exposure Points"), ColumnKind::Points},
            {QStringLiteral("actionAlone"), QStringLiteral("Max Dur(AV)"), ColumnKind::Duration},
            {QStringLiteral("limitAlone"), QStringLiteral("Max Dur(LV)"), ColumnKind::Duration},
            {QStringLiteral("actionLeft"), QStringLiteral("Left to AV"), ColumnKind::Duration},
            {QStringLiteral("limitLeft"), QStringLiteral("Left to LV"), ColumnKind::Duration}};
}

QStringList PlanHeaders() {
    QStringList headers;
    for (const TableColumn& c : PlanColumns())
        headers << c.header;
    return headers;
}

// One cell per entry of PlanColumns(), matched by position alone. A row without points gets an
// empty cell, not a 0, which would read as a result.
QStringList PlanRowTexts(const PlanTask& task, const PlanRowFigures& row, const QLocale& locale) {
    return {task.name,
            MagnitudeText(task.magnitude, locale),
            PlannedTimeText(task.minutes),
            MagnitudeText(row.a8, locale),
            row.points ? QString::number(*row.points) : QString(),
            row.actionAlone,
            row.limitAlone,
            row.actionLeft,
            row.limitLeft};
}

QStringList PlanTotalTexts(const PlanFigures& f, const QLocale& locale) {
    // All nine cells exist from the start as empty strings, so the columns without a day's total
    // stay blank and the row is as wide as a task's.
    QStringList cells(PlanColumns().size());
    cells[int(PlanColumn::Task)] = QStringLiteral("Total");
    cells[int(PlanColumn::Time)] = PlannedTimeText(f.minutes);
    cells[int(PlanColumn::A8)] = MagnitudeText(f.a8, locale);
    cells[int(PlanColumn::Points)] = QString::number(f.points);
    return cells;
}

QString CrewCell(int crew) {
    // The two marker values are tested before the number is printed, or they would appear as head
    // counts.
    if (crew == kCrewNotNeeded)
        return QStringLiteral("none");
    if (crew == kCrewNever)
        return QStringLiteral("never");
    return QString::number(crew);
}

QVector<QStringList> PlanCells(const ExposurePlan& plan, const PlanFigures& f, const QLocale& locale) {
    QVector<QStringList> cells;
    // The shorter list ends the loop, so tasks without figures are left out instead of being read
    // past the end of the rows.
    for (int i = 0; i < plan.tasks.size() && i < f.rows.size(); ++i)
        cells.append(PlanRowTexts(plan.tasks[i], f.rows[i], locale));
    // The total comes last even without tasks, so an empty plan still gives one row.
    cells.append(PlanTotalTexts(f, locale));
    return cells;
}

TextTable PlanTextTable(const ExposurePlan& plan, const PlanFigures& f, const QLocale& locale) {
    TextTable t;
    t.name = QStringLiteral("Plan");
    t.columns = PlanColumns();
    t.cells = PlanCells(plan, f, locale);
    // The colours of the verdicts under the criteria in force: a task's of its Ai(8) alone,
    // the day's of its A(8).
    for (int i = 0; i < plan.tasks.size() && i < f.rows.size(); ++i)
        t.looks << RowLook{.band = f.rows[i].points ? std::optional<QRgb>(VerdictColour(f.rows[i].reached))
                                                    : std::nullopt};
    // Looks are matched to rows by position: after 3 tasks this is look 3, for row 3 of the cells.
    // The loop above therefore needs the same bounds as the one in PlanCells.
    RowLook total{.band = f.band};
    total.bold = true;
    t.looks << total;
    return t;
}

TypedTable PlanTable(const ExposurePlan& plan, const PlanFigures& f, const QLocale& locale) {
    const TextTable shown = PlanTextTable(plan, f, locale);
    TypedTable t = TypedTableOf(shown);
    // What the screen shows in colour and beside the table goes into the file as words: each
    // row's band, and the day's mode, band, value reached and crew.
    t.headers << QStringLiteral("Band");
    t.kinds << FieldKind::Text;
    // Each row gains one cell to match the added header, empty where the row has no band.
    for (int r = 0; r < t.rows.size(); ++r) {
        const std::optional<QRgb> band = shown.look(r).band;
        t.rows[r] << (band ? BandName(*band) : QString());
    }
    t.about = {{QStringLiteral("Mode"), ModeLongName(plan.mode).trimmed()},
               {QStringLiteral("Band"), BandName(f.band)},
               {QStringLiteral("Reached"), ReachedWord(f.reached)},
               {QStringLiteral("Crew below the action value"), CrewCell(f.crewAction)},
               {QStringLiteral("Crew below the limit value"), CrewCell(f.crewLimit)}};
    return t;
}

QString PlanText(const ExposurePlan& plan, const PlanFigures& f, const QString& eol, const QLocale& locale) {
    const QChar tab(QLatin1Char('\t'));
    // The Band line is joined on directly, which relies on TabText ending the totals row with eol.
    return TabText(PlanHeaders(), PlanCells(plan, f, locale), eol) + QStringLiteral("Band") + tab +
           BandName(f.band) + eol + QStringLiteral("Reached") + tab + ReachedWord(f.reached) + eol +
           QStringLiteral("Crew") + tab + CrewCell(f.crewAction) + tab + CrewCell(f.crewLimit) + eol;
}

QString ReachedSentence(Reached r) {
    switch (r) {
    case Reached::Action:
        return QStringLiteral("Reaches the action value.");
    case Reached::Limit:
        return QStringLiteral("Reaches the limit value.");
    case Reached::None:
        break;
    }
    return QStringLiteral("Reaches neither value.");
}

namespace {
// Takes a head count or kCrewNever. The caller deals with kCrewNotNeeded first, since it would be
// printed here as a number of people.
QString CrewPart(int crew, const QString& value) {
    if (crew == kCrewNever)
        return QStringLiteral("no crew stays below the %1").arg(value);
    return QStringLiteral("%1 people stay below the %2").arg(crew).arg(value);
}
} // namespace

QString CrewSentence(const PlanFigures& f) {
    if (f.crewAction == kCrewNotNeeded)
        return QStringLiteral("Crew: one person stays below the action value.");
    QString s = QStringLiteral("Crew, sharing every task equally: ") +
                CrewPart(f.crewAction, QStringLiteral("action value"));
    // With 3 people for the action value and one enough for the limit value, the text ends "3
    // people stay below the action value; one person stays below the limit value."
    if (f.crewLimit == kCrewNotNeeded)
        s += QStringLiteral("; one person stays below the limit value.");
    else
        s += QStringLiteral(", ") + CrewPart(f.crewLimit, QStringLiteral("limit value")) + QLatin1Char('.');
    return s;
}

QString PlanUncertaintySentence(const PlanFigures& f, const Criteria& criteria, const QLocale& locale) {
    // The uncertainty u is relative, hence the factor 100 below: 0.147 prints as 14.7. The
    // criteria supply just the decision rule's text; the probabilities come ready in f.
    const UncertainValue v = f.a8Uncertain();
    // One arg() call takes all seven texts, so a percent sign inside an inserted text is not
    // mistaken for a place marker.
    return QStringLiteral("A(8) %1 m/s\u00B2 \u00B1 %2 % (one-sided 95 %: %3 to %4); P(\u2265 action value) %5, "
                          "P(\u2265 limit value) %6; decision rule: %7.")
        .arg(MagnitudeText(v.value, locale), locale.toString(v.u * 100, 'f', 1), MagnitudeText(v.lower(), locale),
             MagnitudeText(v.upper(), locale), ProbabilityText(f.pAction), ProbabilityText(f.pLimit),
             DecisionRuleText(criteria.rule));
}
