#pragma once
// Least-squares straight lines over a machine's readings and what they forecast: the first
// whole day the line reaches a level, and the days between which a new reading is expected
// to reach it with a given probability (the inverse of the line's prediction interval).

#include <QVector>
#include <optional>

struct LineFit {
    int n = 0;
    double intercept = 0, slope = 0; // y = intercept + slope × t
    double s = 0;                    // residual standard error, on y's scale (n - 2 degrees of freedom)
    double meanT = 0, sxx = 0;       // mean of t and the sum of squares about it
    double q90 = 0;                  // Student's t for a two-sided 90 % interval, n - 2 degrees of freedom
    bool valid() const { return n >= 3 && sxx > 0; }
    double at(double t) const { return intercept + slope * t; }
    // Half the width of the two-sided 90 % prediction interval of a new y at t.
    double predictionHalfWidth(double t) const;
};

// The fit of y over t; invalid (n < 3, or every t the same) when there is no line.
LineFit FitLine(const QVector<double>& t, const QVector<double>& y);

// The quantile p (0 < p < 1) of Student's t distribution with dof degrees of freedom.
double StudentTQuantile(double p, int dof);

struct LevelCrossing {
    bool reached = false; // the line rises, so it reaches the level
    int day = 0;          // the first whole day (t >= 0) with the line at or above the level
    // The first whole days on which the upper and on which the lower prediction limit is at
    // or above the level; none when these limits never both cross it (a line too flat for
    // its scatter).
    std::optional<int> earliest, latest;
};

// Where a rising line reaches y0, with the 90 % prediction interval.
LevelCrossing CrossingOf(const LineFit& fit, double y0);
