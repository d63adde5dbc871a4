#pragma once
// The user's preferences for the whole run: one instance, gPrefs, read from the settings
// store when the main window loads and written back when it unloads. reset() restores
// the first-run values (tests use it).

#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>

class SettingsStore;

// Field-list sets and outputs of the results tables (see core/FieldCatalogue.h).
constexpr int kFieldSetCount = 5;    // HARM, WBV, SingleAxis, Custom, VDV
constexpr int kFieldOutputCount = 3; // Screen, Clipboard, Print
constexpr int kMaxFieldSlots = 32;   // the largest catalogue (HARM)
constexpr int kCriteriaCount = 5;
// Relative uncertainties in percent: magnitude; exposure time measured, observed, estimated,
// questionnaire; instrument.
constexpr int kUncertaintyCount = 6;    // hand-arm, WBV rms, WBV vdv, custom rms, custom vdv

using FieldIdList = std::array<int16_t, kMaxFieldSlots>;

// The five grouping keys of folders (gDefaultGroupBy, a folder's sGroupBy), in the order of
// the "Group Folder By" menu items.
inline const std::array<QString, 5> kGroupByKeys = {QStringLiteral("Date"), QStringLiteral("Location"),
                                                    QStringLiteral("Tool"), QStringLiteral("Record"),
                                                    QStringLiteral("Employee")};

struct Preferences {
    QString gDefaultGroupBy;     // "GroupBy": Date, Location, Tool, Record or Employee
    QString gDisplayUnits;       // "DisplayUnits": kept and saved only; no view uses it
    QString gDbReference;        // "dBReferenceValue": kept and saved only
    QString gCompany;            // "Company" on printed reports
    QString gLogoFile;           // "Logo" picture path on printed reports
    QString gContactLine;        // "ContactLine": the maker's contact line in report footers; read only
    QString gDataPath;           // "DataPath": initial folder of file dialogs, ends in '/'
    QString gImagePath;          // "ImagePath": picture folder; a leading '\' means below DataPath
    int16_t gSerialPort = 1;     // "UsePort"
    QString gDefaultIntegration; // "Default_Integration_Type"; read only; "2" unless numeric
    bool gUse3D = false;         // "Use3D"
    int16_t gLineWidth = 1;      // "LineWidth"
    int16_t gWorkingDayStart = 0; // "WorkingDayStart" (HH:MM): minutes after midnight a working day starts
    std::array<double, kCriteriaCount> gActionValue{}; // in m/s² (stored ×100)
    std::array<double, kCriteriaCount> gLimitValue{};
    int16_t gWbvExpPoints = 0;   // 1: WBV exposure points from the vector sum
    int16_t gDecisionRule = 0;   // "DecisionRule": 0 simple, 1 protect, 2 prove
    std::array<double, kUncertaintyCount> gUncertainty{}; // percent, by kUncertaintyNames
    int16_t gUseMeter = 3;       // 2 USB instrument, 3 serial meter
    QString gOndrixLogPath;      // read only
    QString gOndrixSimPath;      // read only
    int32_t gSimulationMode = 0; // read only
    int32_t gLinkbridgeSleep = 25; // read only

    // Field lists by set and output: +id shown, -id hidden, 0 unused slot.
    std::array<std::array<FieldIdList, kFieldOutputCount>, kFieldSetCount> gFieldIds{};
    // Screen column widths in twips by set and catalogue slot (id - 1); the main window
    // may change them for the run when the user resizes a column.
    std::array<std::array<int, kMaxFieldSlots>, kFieldSetCount> gFieldWidths{};

    Preferences() { reset(); }
    void reset();
};

extern Preferences gPrefs;

// The maker's contact line printed when the store names none.
extern const char* const kDefaultContactLine;

// The user's documents folder with a trailing '/', the default "DataPath".
QString DefaultDataPath();
// Default "ImagePath": DataPath's Images folder.
QString DefaultImagePath();
// The picture folder: "ImagePath", where a leading backslash means below "DataPath"; ends in '/'.
QString ImageFolderPath();

// The one rule for exposure criteria, in the settings dialog and when read back from the
// store: positive, finite and below the ceiling in the criterion's own unit (m/s², or
// m/s^1.75 for VDV), and each action value below its limit value.
constexpr double kCriterionCeiling = 1000;
bool CriterionInRange(double value);
bool CriteriaPairValid(double actionValue, double limitValue);

// Chart line widths the settings offer and the store accepts.
constexpr int kLineWidthMin = 1;
constexpr int kLineWidthMax = 10;
// Window geometry beyond this many twips outside the screen is not a real position.
constexpr double kGeometrySlackTwips = 32767;

// Section names and criteria value names exactly as stored.
extern const char* const kCriteriaActionNames[kCriteriaCount];
extern const char* const kCriteriaLimitNames[kCriteriaCount];
extern const double kCriteriaActionDefaults[kCriteriaCount];
extern const double kCriteriaLimitDefaults[kCriteriaCount];
extern const char* const kUncertaintyNames[kUncertaintyCount];
extern const double kUncertaintyDefaults[kUncertaintyCount];
// An uncertainty the settings and the store accept: 0 to 100 %.
bool UncertaintyInRange(double percent);

// Reads "Preferences" and "Preferences\Fields" into gPrefs. storedVersion is the
// "Version" the main window read from "Settings"; when it differs from runningVersion
// the stored field lists and WBV_ExpPoints are ignored and GroupBy becomes "Tool".
void LoadPreferences(const SettingsStore& store, const QString& storedVersion, const QString& runningVersion);
// Writes the read-write "Preferences" values and all of "Preferences\Fields".
void SavePreferences(SettingsStore& store);

// The running program's version as the store keeps it: major, minor and revision
// written one after the other (1.0.0 gives "100").
QString ProgramVersionText();
// The running program's version as it announces it ("1.0.0").
QString ProgramVersion();

// Main window geometry in twips, section "Settings".
struct WindowGeometry {
    double left = 1000, top = 1000, width = 6000, height = 6000;
    double splitter = 2500; // left edge of the tree/pane splitter
    // False when "SplitterPosition" is not stored: the window then takes a quarter of the
    // width it is shown at, since the default window is maximised before anyone sees it.
    bool splitterStored = false;
};
// Missing values read as their defaults; the splitter defaults to the window's left
// edge plus a quarter of its width. A value further than kGeometrySlackTwips outside the
// screen (screenTwips; an empty size stands for a screen at the origin) counts as missing,
// as does a width or height that is not positive.
WindowGeometry ReadWindowGeometry(const SettingsStore& store, const QSizeF& screenTwips = {});
// A minimised window leaves the stored geometry as it was.
void WriteWindowGeometry(SettingsStore& store, const WindowGeometry& g, bool minimised);

// What the main window reads itself at load: the link settings into gPrefs, and the
// toolbar state and stored version it returns.
struct MainWindowSettings {
    bool toolbar = true;
    QString storedVersion;
};
MainWindowSettings ReadMainWindowSettings(const SettingsStore& store);
// Written at unload after the geometry: "Version", "UseMeter" and "Toolbar".
void WriteMainWindowSettings(SettingsStore& store, bool toolbarVisible);
