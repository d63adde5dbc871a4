#pragma once
// The serial meters' model codes and the texts a downloaded log takes from them, plus
// the two predicates that tell the views which family and kind a measurement came from.

#include "model/Records.h"

#include <QString>
#include <cstdint>

enum class ModelKind { HandArm, SingleAxis };

struct CatalogueRow {
    QString sModelCode; // "RM5520S"; empty for unknown codes and for code 6
    QString sFamily;    // "Quivra", "ZEPRA", ...; empty for unknown codes
    QString sMode;      // "Single" or "HARM"; empty for unknown codes
    ModelKind kind = ModelKind::HandArm;
    int16_t iSensitivity = 3;
    bool bKnown = false; // false: a code outside the table

    // The instrument description a downloaded log carries: family, one blank, model code.
    QString InstrumentText() const { return sFamily + QLatin1Char(' ') + sModelCode; }
};

// The row of a model code. An unknown code keeps the kind of the log before it in the
// same download, so the caller passes that kind (hand-arm before the first log).
CatalogueRow CatalogueEntry(int32_t modelCode, ModelKind previousKind = ModelKind::HandArm);

// Whole-text comparison: only the two single-axis models' descriptions qualify.
bool IsSingleAxisModel(const QString& instrument);

// The instrument text begins with one of the two serial families (case-sensitive).
bool IsQuivraFamilyInstrument(const QString& instrument);
bool IsQuivraFamilyMeasurement(const Measurement& m);
