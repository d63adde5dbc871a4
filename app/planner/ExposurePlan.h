#pragma once
// A what-if day: tasks, each a magnitude held for a planned time, judged as the results
// grid judges a group of logs (partial and total A(8), exposure points, time to the action
// and limit values), with how much more of each task the day holds given the others and
// how many people sharing the day stay below each value.

#include "analysis/Calculations.h"
#include "analysis/ExposureFigures.h"

#include <QRgb>
#include <QString>
#include <QVector>
#include <optional>

struct PlanTask {
    QString name;
    double magnitude = 0; // m/s², positive
    int minutes = 0;      // planned time, 0 to 24:00
    // The relative standard uncertainty of the magnitude: a tool's relative SD over its
    // logs (3 or more) when the task is that tool; unset, the criteria's default. Not saved.
    std::optional<double> uMagnitude = std::nullopt;
    bool operator==(const PlanTask&) const = default;
};

struct ExposurePlan {
    int mode = ModeHAV; // ModeHAV or ModeWBV
    QVector<PlanTask> tasks;
    bool operator==(const ExposurePlan&) const = default;
};

constexpr int kMaxPlannedMinutes = 24 * 60;

// A planned time "h:mm" (or "hh:mm") from 0:00 to 24:00; nullopt otherwise.
std::optional<int> ParsePlannedTime(const QString& text);
// "hh:mm" as the grid shows an exposure time.
QString PlannedTimeText(int minutes);
// A magnitude in m/s²: a positive number up to kMaxUsableMagnitude, with "." or the
// locale's decimal sign.
std::optional<double> ParseMagnitude(const QString& text, const QLocale& locale = DisplayNumberLocale());
// The messages shown at a field that holds neither.
QString MagnitudeError(const QString& text);
QString PlannedTimeError(const QString& text);

struct PlanRowFigures {
    float a8 = 0;                                   // partial A(8)
    std::optional<int64_t> points;                  // exposure points (none without an action value)
    Reached reached = Reached::None;                // what the task's Ai(8) alone reaches
    QString actionAlone, limitAlone;                // time the task alone may take, "hh:mm" / ">24 hrs"
    double actionLeftHours = 0, limitLeftHours = 0; // more of this task the day holds
    QString actionLeft, limitLeft;
};

struct PlanFigures {
    QVector<PlanRowFigures> rows;
    double a8 = 0;      // total A(8)
    int64_t points = 0; // total exposure points: the tasks' exact points rounded up once
    int minutes = 0;    // total planned time
    QRgb band = 0;      // the verdict's colour
    Reached reached = Reached::None;
    int crewAction = kCrewNotNeeded; // CrewSize of the day's A(8)
    int crewLimit = kCrewNotNeeded;
    // How sure the day's A(8) is (planned times count as estimated), and the probabilities
    // of the action and limit values; reached and the time left follow the decision rule.
    double u = 0;
    double pAction = 0, pLimit = 0;
    UncertainValue a8Uncertain() const { return {a8, u}; }
};

// The relative SD of a tool's logs as the planner takes it for a task's magnitude: with 3 or
// more logs (and a mean above 0), else nothing.
std::optional<double> ToolRelativeSd(int n, double mean, double sd);

PlanFigures EvaluatePlan(const ExposurePlan& plan, const Criteria& criteria);
