/*
 * Wraps a bare magnitude and time as a measurement for the exposure code, and supplies the texts
 * for magnitudes, band colours and modes.
 */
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

QString MagnitudeText(double magnitude, const QLocale& locale) {
    // Integration 2 with unit 0 passes through ConvertValue unchanged, so only formatting happens.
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
    // Any mode but ModeWBV reads "HAV", so the code cannot reveal an unknown mode.
    return mode == ModeWBV ? QStringLiteral("WBV") : QStringLiteral("HAV");
}

int ModeFromCode(const QString& code) {
    if (code.compare(QLatin1String("hav"), Qt::CaseInsensitive) == 0)
        return ModeHAV;
    if (code.compare(QLatin1String("wbv"), Qt::CaseInsensitive) == 0)
        return ModeWBV;
    return 0;
}
