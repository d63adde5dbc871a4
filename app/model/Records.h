#pragma once
// The records of the folder table: plain data, no behaviour. Field names and types
// follow the data file and the rest of the program (Integer = int16_t, Long = int32_t,
// Single = float, Double = double). Count fields are derived from their collections
// so that they can never disagree with them.

#include "model/Collection.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Pads with blanks or cuts to exactly n characters (fixed-length texts).
QString FixedText(const QString& s, int n);

enum MeasurementMode : int16_t { ModeHAV = 1, ModeWBV = 2, ModeSingle = 3, ModeCustom = 4 };

// Nine values: three parameters for each of X, Y and Z, axis by axis.
struct TimeHistorySample {
    std::array<float, 9> sng{};
    float& at(int axis, int param) { return sng[static_cast<size_t>(axis * 3 + param)]; }
    float at(int axis, int param) const { return sng[static_cast<size_t>(axis * 3 + param)]; }
    bool operator==(const TimeHistorySample&) const = default;
};

struct Measurement {
    QString sInstrument;
    QString sApplication;
    QString sSerialNo;
    QString sCalDue;
    int32_t lHistoryBytes = 0;
    QString sLogLabel;
    QString sRecord;
    QString sEmployee;
    QString sTool;
    QString sLocation;
    QString sPicture;
    int16_t iRange = 0;
    int16_t iIntegration = 0;
    int16_t iUnits = 0;
    QString sOverloadX = QStringLiteral(" ");
    QString sOverloadY = QStringLiteral(" ");
    QString sOverloadZ = QStringLiteral(" ");
    std::array<int16_t, 3> aiWeighting{};
    std::array<int16_t, 3> aiFilter{};
    int16_t iSensitivity = 0;
    int16_t iStartHour = 0, iStartMinute = 0, iStartSecond = 0;
    int16_t iSpare1 = 0;
    int16_t iStartDay = 0, iStartMonth = 0, iStartYear = 0;
    int16_t iStopHour = 0, iStopMinute = 0, iStopSecond = 0;
    int16_t iSpare2 = 0;
    int16_t iStopDay = 0, iStopMonth = 0, iStopYear = 0;
    int16_t iDurHours = 0, iDurMinutes = 0, iDurSeconds = 0;
    int16_t iSpare3 = 0;
    int16_t iHistoryInterval = 0;
    int16_t iSpare4 = 0;
    double dX = 0, dY = 0, dZ = 0;
    std::array<double, 3> adSecondA{};
    std::array<double, 3> adAxisOriginal{};
    std::array<double, 3> adSecondB{};
    double dExtra = 0;
    int32_t lExpHours = 0, lExpMinutes = 0;
    double dVdvX = 0, dVdvY = 0, dVdvZ = 0;
    float sngPartialA8 = 0; // cache of the last computed A(8); never stored
    float sngShiftVdv = 0;  // cache of the last computed shift VDV; never stored
    // The one 0-based collection. Implicitly shared: the copies undo keeps of a folder
    // share every history the edit did not touch, instead of holding each one twice.
    QList<TimeHistorySample> aHistory;
    int16_t iNo = 0;
    QString sNote;
    QString sDeleted = QStringLiteral(" ");
    QString sInclude = QStringLiteral(" ");
    QString sVersion;
    int16_t iHistoryKind = 0;

    int16_t iHistoryCount() const { return static_cast<int16_t>(aHistory.size()); }
    bool operator==(const Measurement&) const = default;
};

struct MeasurementGroup {
    int16_t iGroupNo = 0;
    QString sName;
    QString sSpare;
    int16_t iMode = 0;
    int16_t iIntegration = 0;
    int16_t iUnits = 0;
    QString sDeleted = QStringLiteral(" ");
    Collection<Measurement> aMeasurements;
    bool bA8TotalsDone = false;  // working flag of the results table; never stored
    bool bVdvTotalsDone = false; // working flag of the results table; never stored

    int16_t iMeasurementCount() const { return aMeasurements.count(); }
    bool operator==(const MeasurementGroup&) const = default;
};

struct LocationReading {
    int16_t iNo = 0;
    int32_t lHour = 0, lMinute = 0;
    int16_t iDay = 0, iMonth = 0, iYear = 0;
    float sngValue = 0;
    QString sDetector;
    QString sFilter;
    QString sQuantity;
    QString sSpare = QStringLiteral(" ");
    QString sReadingType = QStringLiteral("   ");
    QString sInclude;
    QString sDeleted = QStringLiteral(" ");
    bool operator==(const LocationReading&) const = default;
};

struct SurveyLocation {
    int16_t iLocationNo = 0;
    QString sName;
    QString sNote;
    QString sDeleted = QStringLiteral(" ");
    Collection<LocationReading> aReadings;

    int16_t iReadingCount() const { return aReadings.count(); }
    bool operator==(const SurveyLocation&) const = default;
};

struct OctaveSnapshot {
    std::array<float, 10> asngBand{}; // 16 Hz .. 8 kHz
    int32_t lHour = 0, lMinute = 0;
    int16_t iDay = 0, iMonth = 0, iYear = 0;
    QString sQuantity = QStringLiteral("   ");
    QString sFilter;
    QString sRange;
    QString sName;
    QString sDeleted = QStringLiteral(" ");
    QString sNote;
    bool operator==(const OctaveSnapshot&) const = default;
};

struct Folder {
    QString sSpare1;
    QString sSpare2;
    QString sGroupBy;
    int16_t iSpare1 = 0;
    bool bSaved = false;
    QString sFileName;
    bool bViewAllModes = false;
    QString sName;
    int16_t iSpare2 = 0, iSpare3 = 0, iSpare4 = 0;
    int32_t lSpare1 = 0, lSpare2 = 0;
    Collection<SurveyLocation> aLocations;
    Collection<OctaveSnapshot> aOctaves;
    int16_t iNodeNo = 0;
    Collection<MeasurementGroup> aGroups;

    int16_t iLocationCount() const { return aLocations.count(); }
    int16_t iOctaveCount() const { return aOctaves.count(); }
    int16_t iGroupCount() const { return aGroups.count(); }
    bool operator==(const Folder&) const = default;
};
