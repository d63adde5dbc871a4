#pragma once
// Test helper: a measurement group of a mode holding the given logs.

#include "model/Records.h"

#include <QList>

namespace fixture {
inline MeasurementGroup Group(int mode, const QList<Measurement>& logs, const QString& name = {}) {
    MeasurementGroup g;
    g.sName = name;
    g.iMode = static_cast<int16_t>(mode);
    g.iIntegration = 2;
    for (const Measurement& m : logs)
        g.aMeasurements.append(m);
    return g;
}
} // namespace fixture
