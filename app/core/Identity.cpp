/*
 * Supplies the program's names and the fixed texts for modes and time-history parameters. The
 * lookups check a number before they index with it, so a bad one gives an empty text instead of a
 * read past a table.
 */
#include "core/Identity.h"

const QString gAppName = QStringLiteral("Tremora");
const QString gBrand = QStringLiteral("Norvane");
const QString gAppTitle = QStringLiteral("Tremora Pro");

const std::array<QString, 4> gModeNames = {QStringLiteral("HAV"), QStringLiteral("WBV"),
                                           QStringLiteral("Single"), QStringLiteral("Custom")};

const std::array<QString, 4> gModeLongNames = {
    QStringLiteral("Hand-Arm Vibration   "), QStringLiteral("Whole Body Vibration "),
    QStringLiteral("Single               "), QStringLiteral("Custom               ")};

const std::array<std::array<QString, 3>, 4> gHistoryParamNames = {{
    {QStringLiteral("Deq"), QStringLiteral("Veq"), QStringLiteral("Aeq")},
    {QStringLiteral("Dmax"), QStringLiteral("Vmax"), QStringLiteral("Amax")},
    {QStringLiteral("Pmax"), QStringLiteral("Pmax"), QStringLiteral("Pmax")},
    {QStringLiteral("Crest Factor"), QStringLiteral("Crest Factor"), QStringLiteral("Crest Factor")},
}};

// Modes count from 1: mode 1 takes entry 0, "HAV", while 0 and 5 give an empty text.
QString ModeName(int mode) { return mode >= 1 && mode <= 4 ? gModeNames[static_cast<size_t>(mode - 1)] : QString(); }

QString ModeLongName(int mode) {
    return mode >= 1 && mode <= 4 ? gModeLongNames[static_cast<size_t>(mode - 1)] : QString();
}

QString HistoryParamName(int param, int integration) {
    if (param < 0 || param > 3 || integration < 0 || integration > 2)
        return {};
    // Parameter 1 with integration 2 gives "Amax"; rows 2 and 3 repeat one name in every column.
    return gHistoryParamNames[static_cast<size_t>(param)][static_cast<size_t>(integration)];
}
