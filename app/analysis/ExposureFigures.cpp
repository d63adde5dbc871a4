#include "analysis/ExposureFigures.h"

#include "analysis/MachineAlarms.h"

Measurement LogOfMagnitude(double magnitude, int hours, int minutes) {
    Measurement m;
    m.dX = magnitude;
    m.iIntegration = 2;
    m.lExpHours = hours;
    m.lExpMinutes = minutes;
    m.sInclude = QStringLiteral("Y");
    return m;
}

Criterion RmsCriterion(int mode) {
    return mode == ModeWBV ? CritWbvRms : CritHav;
}

double ActionValue(int mode, const Criteria& c) {
    return c.action[static_cast<size_t>(RmsCriterion(mode))];
}

double LimitValue(int mode, const Criteria& c) {
    return c.limit[static_cast<size_t>(RmsCriterion(mode))];
}

int64_t ActionPoints(int mode, const Criteria& c) {
    return PointsFor(ActionValue(mode, c), ActionValue(mode, c), 8);
}

int64_t LimitPoints(int mode, const Criteria& c) {
    return PointsFor(LimitValue(mode, c), ActionValue(mode, c), 8);
}

Reached ReachedByPoints(int64_t points, int mode, const Criteria& c) {
    if (points >= LimitPoints(mode, c))
        return Reached::Limit;
    if (points >= ActionPoints(mode, c))
        return Reached::Action;
    return Reached::None;
}

QString ReachedWord(Reached r) {
    switch (r) {
    case Reached::Action:
        return QStringLiteral("action");
    case Reached::Limit:
        return QStringLiteral("limit");
    case Reached::None:
        break;
    }
    return {};
}

QString MagnitudeText(double magnitude, const QLocale& locale) {
    return FormatValue(magnitude, 2, 2, 0, QString(), locale);
}

QString BandName(QRgb band) {
    if (band == kColourGreen)
        return QStringLiteral("green");
    if (band == kColourOrange)
        return QStringLiteral("orange");
    return QStringLiteral("red");
}

QString ModeCode(int mode) {
    return mode == ModeWBV ? QStringLiteral("WBV") : QStringLiteral("HAV");
}

int ModeFromCode(const QString& code) {
    if (code.compare(QLatin1String("hav"), Qt::CaseInsensitive) == 0)
        return ModeHAV;
    if (code.compare(QLatin1String("wbv"), Qt::CaseInsensitive) == 0)
        return ModeWBV;
    return 0;
}
