#pragma once
// The data the benchmarks work on, made the same on every run (fixed seeds): a large
// measurement group with random axis values, every seventh excluded, and a folder of logs
// with long time histories.

#include "model/FolderTable.h"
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

// A folder of one HAV group: 'measurements' logs with 'samples' time-history samples each
// (fixed generator, so every run writes the same file).
inline Folder BenchHistoryFolder(int measurements, int samples) {
    Folder f;
    f.sName = QStringLiteral("Benchmark");
    f.sGroupBy = QStringLiteral("Employee");
    MeasurementGroup g;
    g.sName = QStringLiteral("Operator");
    g.iMode = ModeHAV;
    uint32_t seed = 12345;
    auto next = [&seed] { // small deterministic generator: same file on every run
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < measurements; ++i) {
        Measurement m;
        m.sInclude = QStringLiteral("Y");
        m.iStartHour = int16_t(i % 24);
        m.iStartDay = int16_t(1 + i % 28);
        m.iStartMonth = 3;
        m.iStartYear = 11;
        m.dX = 2.5 + i * 0.001;
        m.dY = 3.25;
        m.dZ = 0.125;
        m.sOverloadX = m.sOverloadY = m.sOverloadZ = QStringLiteral("N");
        m.lExpHours = 8;
        m.sEmployee = QStringLiteral("Operator");
        m.sInstrument = QStringLiteral("Quivra 4410");
        m.iUnits = 0;
        m.iIntegration = 2;
        m.iHistoryInterval = 1;
        m.aHistory.resize(size_t(samples));
        for (auto& s : m.aHistory)
            for (auto& v : s.sng)
                v = next() * 20;
        AppendMeasurement(g, std::move(m));
    }
    AppendGroup(f, std::move(g));
    return f;
}
