#include "planner/PlanText.h"

QStringList PlanHeaders() {
    return {QStringLiteral("Task"),        QStringLiteral("Magnitude"),       QStringLiteral("Time"),
            QStringLiteral("Ai(8)"),       QStringLiteral("Exposure Points"), QStringLiteral("Max Dur(AV)"),
            QStringLiteral("Max Dur(LV)"), QStringLiteral("Left to AV"),      QStringLiteral("Left to LV")};
}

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
    QStringList cells(PlanHeaders().size());
    cells[0] = QStringLiteral("Total");
    cells[2] = PlannedTimeText(f.minutes);
    cells[3] = MagnitudeText(f.a8, locale);
    cells[4] = QString::number(f.points);
    return cells;
}

QString CrewCell(int crew) {
    if (crew == kCrewNotNeeded)
        return QStringLiteral("none");
    if (crew == kCrewNever)
        return QStringLiteral("never");
    return QString::number(crew);
}

QVector<QStringList> PlanCells(const ExposurePlan& plan, const PlanFigures& f, const QLocale& locale) {
    QVector<QStringList> cells;
    for (int i = 0; i < plan.tasks.size() && i < f.rows.size(); ++i)
        cells.append(PlanRowTexts(plan.tasks[i], f.rows[i], locale));
    cells.append(PlanTotalTexts(f, locale));
    return cells;
}

TypedTable PlanTable(const ExposurePlan& plan, const PlanFigures& f, const QLocale& locale) {
    TypedTable t;
    t.name = QStringLiteral("Plan");
    t.headers = PlanHeaders();
    // Task, Magnitude, Time, Ai(8), Exposure Points, then four spans (">24 hrs" stays text).
    t.kinds = {FieldKind::Text,     FieldKind::Number,   FieldKind::Duration,
               FieldKind::Number,   FieldKind::Number,   FieldKind::Duration,
               FieldKind::Duration, FieldKind::Duration, FieldKind::Duration};
    t.rows = PlanCells(plan, f, locale);
    return t;
}

QString PlanText(const ExposurePlan& plan, const PlanFigures& f, const QString& eol, const QLocale& locale) {
    const QChar tab(QLatin1Char('\t'));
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
QString CrewPart(int crew, const QString& value) {
    if (crew == kCrewNever)
        return QStringLiteral("no crew stays below the %1 (each share of a task still counts)").arg(value);
    return QStringLiteral("%1 people stay below the %2").arg(crew).arg(value);
}
} // namespace

QString CrewSentence(const PlanFigures& f) {
    if (f.crewAction == kCrewNotNeeded)
        return QStringLiteral("Crew: one person stays below the action value.");
    QString s = QStringLiteral("Crew, sharing every task equally: ") +
                CrewPart(f.crewAction, QStringLiteral("action value"));
    if (f.crewLimit == kCrewNotNeeded)
        s += QStringLiteral("; one person stays below the limit value.");
    else
        s += QStringLiteral(", ") + CrewPart(f.crewLimit, QStringLiteral("limit value")) + QLatin1Char('.');
    return s;
}
