#pragma once
// A criteria profile: the rules of one country (or of a user) for judging exposure, read
// from a small INI text file. The profile says how whole-body A(8) is combined from the
// axes, which action and limit values apply per mode and per axis, whether VDV is judged,
// which short-period limits apply to a single log and how protected (young or pregnant)
// workers are held. Profiles are data: the program ships some and the user may add more.

#include "analysis/Calculations.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// How a whole-body day is combined from the stored axis values.
enum class WbvMethod {
    Dominant, // each log's dominant axis, as the results grid does
    PerAxis,  // an A(8) per axis over the day, each judged against its own values
    Vector,   // each log's vector sum of the three axes
};
QString WbvMethodCode(WbvMethod m); // "dominant", "per-axis", "vector"

// An action or limit value: a number, or (none) the settings' criterion of its kind.
struct ProfileValue {
    std::optional<double> number;
    double resolve(double settings) const { return number ? *number : settings; }
    QString text() const; // the number, or "settings"
};

struct ProfileLevels {
    ProfileValue action, limit;
};

// What a protected worker's limit becomes: unchanged, the action value, or a number.
struct ProtectedRule {
    enum Kind { None, Action, Value } kind = None;
    double value = 0;
    QString text() const; // "", "action" or the number
};

struct CriteriaProfile {
    QString name;        // short, lower case: what --profile names
    QString title;       // a line for people ("United Kingdom")
    QStringList sources; // the regulations' titles and clauses
    QString file;        // where it was read from (a resource path for a shipped one)
    bool shipped = false;

    ProfileLevels hav;
    WbvMethod wbvMethod = WbvMethod::Dominant;
    std::array<ProfileLevels, 3> wbv; // x, y, z (the same three unless set per axis)
    bool vdvJudged = false;
    ProfileLevels vdv;
    std::optional<double> havShortPeriod, wbvShortPeriod; // a log's magnitude on its own
    ProtectedRule havProtected, wbvProtected;

    const ProtectedRule& protectedRule(int mode) const { return mode == ModeWBV ? wbvProtected : havProtected; }
    std::optional<double> shortPeriodLimit(int mode) const {
        return mode == ModeWBV ? wbvShortPeriod : havShortPeriod;
    }
    // Whether the whole-body values differ between the axes.
    bool wbvPerAxisValues() const;
};

// The criteria a profile applies in a mode (HAV or WBV) and, for whole-body, on an axis
// (0 x, 1 y, 2 z; ignored for hand-arm), with the settings' criteria where the profile takes
// them, and a protected worker's limit when protectedDay. The rest is the settings'.
Criteria ProfileCriteria(const CriteriaProfile& p, const Criteria& settings, int mode, int axis,
                         bool protectedDay);

// Reads a profile file's text. False with a message naming the file (what) and the line.
bool ParseCriteriaProfile(const QString& text, const QString& what, CriteriaProfile& out, QString& error);
