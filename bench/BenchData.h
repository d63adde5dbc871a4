#pragma once
// The large measurement group the benchmarks work on: 'count' logs with random axis values
// (fixed seed, so every run measures the same data), every seventh excluded.

#include "model/Records.h"

#include <QString>
#include <random>

// noteEvery: every log has a note when 1; with n > 1 every n-th log has none.
inline MeasurementGroup BenchGroup(int mode, int count, int noteEvery) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> acc(0.05, 8.0);
    MeasurementGroup g;
    g.iMode = int16_t(mode);
    g.sName = "Large group";
    for (int i = 1; i <= count; ++i) {
        Measurement m;
        m.dX = acc(rng);
        m.dY = acc(rng);
        m.dZ = acc(rng);
        m.dVdvX = acc(rng) * 3;
        m.lExpHours = i % 9;
        m.lExpMinutes = i % 60;
        m.iDurHours = 1;
        m.iIntegration = 2;
        m.iStartHour = int16_t(i % 24);
        m.iStartDay = 1;
        m.iStartMonth = 1;
        m.iStartYear = 26;
        m.sInclude = (i % 7) ? "Y" : "N";
        if (noteEvery <= 1 || i % noteEvery)
            m.sNote = QStringLiteral("log %1").arg(i);
        m.iNo = int16_t(i);
        g.aMeasurements.append(m);
    }
    return g;
}
