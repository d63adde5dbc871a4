/*
 * Maps a meter's model code to the texts, kind and sensitivity of its logs, and recognises
 * families again later from the instrument text stored in a measurement. The predicates compare
 * literal texts, so they must be kept in step with the table.
 */
#include "instruments/ModelCatalogue.h"

#include <array>

namespace {
struct Row {
    int32_t code;
    const char* model;
    const char* family;
    const char* mode;
    ModelKind kind;
    int16_t sensitivity;
};

// Rows are found by code, not position: 4 and 5 have none and count as unknown.
constexpr std::array<Row, 7> kCatalogue{{
    {0, "RM5520S", "Quivra", "Single", ModelKind::SingleAxis, 4},
    {1, "RM5520H", "Quivra", "HARM", ModelKind::HandArm, 3},
    {2, "KM3185S", "ZEPRA", "Single", ModelKind::SingleAxis, 4},
    {3, "KM3185T", "ZEPRA", "HARM", ModelKind::HandArm, 3},
    {6, "", "Talix", "HARM", ModelKind::HandArm, 3},
    {7, "461-7731KRB", "Quivra", "HARM", ModelKind::HandArm, 3},
    {8, "PELN4812H", "oLUX", "HARM", ModelKind::HandArm, 3},
}};
} // namespace

CatalogueRow CatalogueEntry(int32_t modelCode, ModelKind previousKind) {
    for (const Row& r : kCatalogue) {
        if (r.code == modelCode) {
            CatalogueRow out;
            out.sModelCode = QString::fromLatin1(r.model);
            out.sFamily = QString::fromLatin1(r.family);
            out.sMode = QString::fromLatin1(r.mode);
            out.kind = r.kind;
            out.iSensitivity = r.sensitivity;
            out.bKnown = true;
            return out;
        }
    }
    // The texts stay empty, so LogGroupMode gives 0 for such a log; only the kind is inherited.
    CatalogueRow unknown;
    unknown.kind = previousKind;
    unknown.iSensitivity = 3;
    return unknown;
}

// These are the InstrumentText results of codes 0 and 2; another single-axis row would need its
// text added here.
bool IsSingleAxisModel(const QString& instrument) {
    return instrument == QLatin1String("Quivra RM5520S") || instrument == QLatin1String("ZEPRA KM3185S");
}

bool IsQuivraFamilyInstrument(const QString& instrument) {
    return instrument.startsWith(QLatin1String("Quivra"), Qt::CaseSensitive) ||
           instrument.startsWith(QLatin1String("ZEPRA"), Qt::CaseSensitive);
}

bool IsQuivraFamilyMeasurement(const Measurement& m) { return IsQuivraFamilyInstrument(m.sInstrument); }
