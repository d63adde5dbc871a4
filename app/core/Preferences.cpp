/*
 * Carries settings between the store and gPrefs, and holds the defaults and range rules for them.
 * Reading never reports an error: a value that is missing, unreadable or out of range gives way to
 * its default. LoadPreferences and SavePreferences handle the dialog's settings, while window
 * geometry and the main window's few values have their own read and write pairs. The version text
 * links them: WriteMainWindowSettings stores it, ReadMainWindowSettings returns it, and
 * LoadPreferences compares it to decide whether stored field lists still count.
 */
#include "core/Preferences.h"

#include <QTime>

#include "core/FieldCatalogue.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

Preferences gPrefs;

// These are the stored names, in criterion order; the hand-arm action value is kept under
// "MaxDuration". Renaming one makes existing settings fall back to the default. The limit names
// and both default tables share the same index.
const char* const kCriteriaActionNames[kCriteriaCount] = {"MaxDuration", "WBV_RMS_ActionValue", "WBV_VDV_ActionValue",
                                                          "Custom_RMS_ActionValue", "Custom_VDV_ActionValue"};
const char* const kUncertaintyNames[kUncertaintyCount] = {
    "Uncertainty_Magnitude",       "Uncertainty_Time_Measured",     "Uncertainty_Time_Observed",
    "Uncertainty_Time_Estimated",  "Uncertainty_Time_Questionnaire", "Uncertainty_Instrument"};
// Percentages in the order of kUncertaintyNames, stored as they are and not scaled by 100 like the
// criteria.
const double kUncertaintyDefaults[kUncertaintyCount] = {20, 5, 15, 30, 50, 4};
const char* const kCriteriaLimitNames[kCriteriaCount] = {"HAV_LimitValue", "WBV_RMS_LimitValue", "WBV_VDV_LimitValue",
                                                         "Custom_RMS_LimitValue", "Custom_VDV_LimitValue"};
// Each action default must stay below the limit default at the same index, because the two
// together replace a pair that fails CriteriaPairValid.
const double kCriteriaActionDefaults[kCriteriaCount] = {2.5, 0.5, 9.1, 0.5, 9.1};
const double kCriteriaLimitDefaults[kCriteriaCount] = {5.0, 1.15, 21, 1.15, 21};

namespace {
const QString kPrefs = QStringLiteral("Preferences");
const QString kFields = QStringLiteral("Preferences\\Fields");

QString WithSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Criteria are stored ×100; a value divided back is rounded to remove binary noise
// (2.55 × 100 / 100 must give 2.55 again).
double FromStored(double v) { return std::round(v * 1e9 / 100.0) / 1e9; }
// Rounding to nine decimals writes 1.15 as 115 even if the product lands a hair beside it.
double ToStored(double v) { return std::round(v * 100.0 * 1e9) / 1e9; }

// A stored list: positive entries first, then negative ones, each in stored order.
// An Integer preference: a value outside the 16-bit range cannot be read and is missing.
int16_t Int16(const SettingsStore& store, const QString& section, const QString& name, int16_t def) {
    const int v = store.integer(section, name, def);
    // Falling back avoids a silent wrap: 70000 cast to 16 bits would become 4464.
    return (v < -32768 || v > 32767) ? def : static_cast<int16_t>(v);
}

// Entries that are not whole numbers naming a field of the set's catalogue are skipped;
// nullopt when no entry is left, so that the default list stands.
std::optional<FieldIdList> ParseFieldList(const QString& text, int set) {
    FieldIdList list{};
    // Shown and hidden ids are collected apart and joined shown first, since a reader of the list
    // stops at the first non-positive entry. "3,-1,5" becomes 3, 5, -1 and then zeros.
    QList<int16_t> positive, negative;
    const int fields = FieldCount(set);
    for (const QString& part : text.split(QLatin1Char(','))) {
        const auto n = ParseStoreNumber(part);
        // Checked as a number before the cast, so "2.5", 0 and ids beyond the catalogue in either
        // direction are dropped while the rest of the list survives.
        if (!n || *n == 0 || std::abs(*n) > fields || *n != std::trunc(*n))
            continue;
        (*n > 0 ? positive : negative) << static_cast<int16_t>(*n);
    }
    if (positive.isEmpty() && negative.isEmpty())
        return std::nullopt;
    size_t slot = 0;
    for (const auto& group : {positive, negative})
        for (int16_t id : group)
            if (slot < list.size())
                list[slot++] = id;
    return list;
}

// The zeros that fill up the list are left out; ParseFieldList puts them back.
QString FieldListText(const FieldIdList& list) {
    QStringList parts;
    for (int16_t id : list)
        if (id != 0)
            parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
} // namespace

// Falls back to the home folder when the platform names no documents folder. The closing slash
// matters: DefaultImagePath appends "Images" directly.
QString DefaultDataPath() {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return WithSlash(docs);
}

const char* const kDefaultContactLine =
    "Tel: +44 (0)1632 960000   E-mail: support@norvane.example   Web: www.norvane.example";

QString DefaultImagePath() { return DefaultDataPath() + QStringLiteral("Images"); }

// Sets the same defaults that LoadPreferences and ReadMainWindowSettings fall back on, so a
// default changed here has to be changed there too.
void Preferences::reset() {
    gDefaultGroupBy = QStringLiteral("Tool");
    gDisplayUnits = QStringLiteral("Metric");
    gDbReference = QStringLiteral("e*10 -5");
    gCompany.clear();
    gLogoFile.clear();
    gContactLine = QString::fromLatin1(kDefaultContactLine);
    gDataPath = DefaultDataPath();
    gImagePath = DefaultImagePath();
    gSerialPort = 1;
    gDefaultIntegration = QStringLiteral("2");
    gUse3D = false;
    gLineWidth = 1;
    gWorkingDayStart = 0;
    for (int k = 0; k < kCriteriaCount; ++k) {
        gActionValue[static_cast<size_t>(k)] = kCriteriaActionDefaults[k];
        gLimitValue[static_cast<size_t>(k)] = kCriteriaLimitDefaults[k];
    }
    gWbvExpPoints = 0;
    gDecisionRule = 0;
    std::copy(std::begin(kUncertaintyDefaults), std::end(kUncertaintyDefaults), gUncertainty.begin());
    gUseMeter = 3;
    gOndrixLogPath.clear();
    gOndrixSimPath.clear();
    gSimulationMode = 0;
    gLinkbridgeSleep = 25;
    // Fills the screen widths as well as the field lists.
    DefaultFieldLists(*this);
}

// Fills gPrefs from the store. The versions are compared as plain text, and the stored one is
// written without dots, so runningVersion has to be in the form ProgramVersionText gives.
void LoadPreferences(const SettingsStore& store, const QString& storedVersion, const QString& runningVersion) {
    Preferences& p = gPrefs;
    p.gDefaultGroupBy = store.text(kPrefs, QStringLiteral("GroupBy"), QStringLiteral("Tool"));
    // Anything but one of the keys would group folders by a field that does not exist.
    if (std::find(kGroupByKeys.begin(), kGroupByKeys.end(), p.gDefaultGroupBy) == kGroupByKeys.end())
        p.gDefaultGroupBy = QStringLiteral("Tool");
    p.gDisplayUnits = store.text(kPrefs, QStringLiteral("DisplayUnits"), QStringLiteral("Metric"));
    p.gDbReference = store.text(kPrefs, QStringLiteral("dBReferenceValue"), QStringLiteral("e*10 -5"));
    p.gCompany = store.text(kPrefs, QStringLiteral("Company"));
    p.gLogoFile = store.text(kPrefs, QStringLiteral("Logo"));
    p.gContactLine = store.text(kPrefs, QStringLiteral("ContactLine"), QString::fromLatin1(kDefaultContactLine));
    p.gDataPath = store.text(kPrefs, QStringLiteral("DataPath"), DefaultDataPath());
    p.gImagePath = store.text(kPrefs, QStringLiteral("ImagePath"), DefaultImagePath());
    p.gSerialPort = Int16(store, kPrefs, QStringLiteral("UsePort"), 1);
    const QString integration = store.text(kPrefs, QStringLiteral("Default_Integration_Type"));
    // Kept as text, but only if it reads as a number; otherwise type "2" applies.
    p.gDefaultIntegration = ParseStoreNumber(integration) ? integration.trimmed() : QStringLiteral("2");

    // Comes before the stored lists are read, so a set and output whose stored text yields no
    // field keeps its default list.
    DefaultFieldLists(p);
    p.gWbvExpPoints = 0;
    // Only the field lists, WBV_ExpPoints and the grouping depend on the version; paths, criteria
    // and uncertainties are read whatever version stored them.
    if (storedVersion == runningVersion) {
        p.gWbvExpPoints = Int16(store, kFields, QStringLiteral("WBV_ExpPoints"), 0) == 1 ? 1 : 0;
        for (int set = 0; set < kFieldSetCount; ++set)
            for (int output = 0; output < kFieldOutputCount; ++output) {
                const QString stored = store.text(kFields, FieldListKey(set, output));
                if (const auto list = ParseFieldList(stored, set))
                    p.gFieldIds[static_cast<size_t>(set)][static_cast<size_t>(output)] = *list;
            }
    } else {
        // A new program version starts from its own field lists once.
        p.gDefaultGroupBy = QStringLiteral("Tool");
    }

    p.gUse3D = store.flag(kPrefs, QStringLiteral("Use3D"), false);
    const QTime dayStart =
        QTime::fromString(store.text(kPrefs, QStringLiteral("WorkingDayStart")), QStringLiteral("HH:mm"));
    // Minutes after midnight: "07:30" gives 7 * 60 + 30 = 450. A missing or malformed time means
    // midnight.
    p.gWorkingDayStart = int16_t(dayStart.isValid() ? dayStart.hour() * 60 + dayStart.minute() : 0);
    p.gLineWidth = Int16(store, kPrefs, QStringLiteral("LineWidth"), 1);
    if (p.gLineWidth < kLineWidthMin || p.gLineWidth > kLineWidthMax)
        p.gLineWidth = 1;
    for (int k = 0; k < kCriteriaCount; ++k) {
        const auto idx = static_cast<size_t>(k);
        const auto criterion = [&](const char* name, double def) {
            // The default is scaled up by 100 because FromStored divides whatever comes back: 2.5
            // goes in as 250 and returns as 2.5.
            const double v = FromStored(store.number(kPrefs, QString::fromLatin1(name), def * 100));
            return CriterionInRange(v) ? v : def;
        };
        // Each value is checked alone first, yet a default can still clash with its stored
        // partner: an unreadable hand-arm action value becomes 2.5, and beside a stored limit of 2
        // the pair fails, so both end as 2.5 and 5.0.
        double action = criterion(kCriteriaActionNames[k], kCriteriaActionDefaults[k]);
        double limit = criterion(kCriteriaLimitNames[k], kCriteriaLimitDefaults[k]);
        // A pair out of order cannot tell which of the two is wrong.
        if (!CriteriaPairValid(action, limit)) {
            action = kCriteriaActionDefaults[k];
            limit = kCriteriaLimitDefaults[k];
        }
        p.gActionValue[idx] = action;
        p.gLimitValue[idx] = limit;
    }
    // Only 0, 1 and 2 are rules; any other stored number reads as 0.
    const int16_t rule = Int16(store, kPrefs, QStringLiteral("DecisionRule"), 0);
    p.gDecisionRule = rule >= 0 && rule <= 2 ? rule : 0;
    for (int k = 0; k < kUncertaintyCount; ++k) {
        const double v = store.number(kPrefs, QString::fromLatin1(kUncertaintyNames[k]), kUncertaintyDefaults[k]);
        p.gUncertainty[size_t(k)] = UncertaintyInRange(v) ? v : kUncertaintyDefaults[k];
    }
}

bool UncertaintyInRange(double percent) {
    return std::isfinite(percent) && percent >= 0 && percent <= 100;
}

// Both ends are excluded, so 0 and the ceiling itself are refused; NaN and infinity fail as well.
bool CriterionInRange(double value) {
    return std::isfinite(value) && value > 0 && value < kCriterionCeiling;
}

// Equal values do not pass: an action value of 5 needs a limit above 5.
bool CriteriaPairValid(double actionValue, double limitValue) {
    return CriterionInRange(actionValue) && CriterionInRange(limitValue) && actionValue < limitValue;
}

// Writes gPrefs without checking it; LoadPreferences does the checking on the way back.
// ContactLine and Default_Integration_Type are read there but not written here, so the store keeps
// what it holds for them.
void SavePreferences(SettingsStore& store) {
    const Preferences& p = gPrefs;
    store.setValue(kPrefs, QStringLiteral("GroupBy"), p.gDefaultGroupBy);
    store.setValue(kPrefs, QStringLiteral("DisplayUnits"), p.gDisplayUnits);
    store.setValue(kPrefs, QStringLiteral("dBReferenceValue"), p.gDbReference);
    store.setValue(kPrefs, QStringLiteral("Company"), p.gCompany);
    store.setValue(kPrefs, QStringLiteral("Logo"), p.gLogoFile);
    store.setValue(kPrefs, QStringLiteral("DataPath"), p.gDataPath);
    store.setValue(kPrefs, QStringLiteral("ImagePath"), p.gImagePath);
    store.setValue(kPrefs, QStringLiteral("UsePort"), QString::number(p.gSerialPort));
    store.setValue(kFields, QStringLiteral("WBV_ExpPoints"), QString::number(p.gWbvExpPoints));
    for (int set = 0; set < kFieldSetCount; ++set)
        for (int output = 0; output < kFieldOutputCount; ++output)
            store.setValue(kFields, FieldListKey(set, output),
                           FieldListText(p.gFieldIds[static_cast<size_t>(set)][static_cast<size_t>(output)]));
    store.setValue(kPrefs, QStringLiteral("LineWidth"), QString::number(p.gLineWidth));
    // 450 is written as "07:30". The minutes must lie in 0 to 1439, since QTime is invalid beyond
    // that and yields an empty text, which loads as midnight.
    store.setValue(kPrefs, QStringLiteral("WorkingDayStart"),
                   QTime(p.gWorkingDayStart / 60, p.gWorkingDayStart % 60).toString(QStringLiteral("HH:mm")));
    store.setValue(kPrefs, QStringLiteral("Use3D"), p.gUse3D ? QStringLiteral("True") : QStringLiteral("False"));
    for (int k = 0; k < kCriteriaCount; ++k) {
        const auto idx = static_cast<size_t>(k);
        // Criteria go out multiplied by 100, matching the division in LoadPreferences: 9.1 is
        // stored as 910.
        store.setValue(kPrefs, QString::fromLatin1(kCriteriaActionNames[k]), StoreNumberText(ToStored(p.gActionValue[idx])));
        store.setValue(kPrefs, QString::fromLatin1(kCriteriaLimitNames[k]), StoreNumberText(ToStored(p.gLimitValue[idx])));
    }
    store.setValue(kPrefs, QStringLiteral("DecisionRule"), QString::number(p.gDecisionRule));
    for (int k = 0; k < kUncertaintyCount; ++k)
        store.setValue(kPrefs, QString::fromLatin1(kUncertaintyNames[k]), StoreNumberText(p.gUncertainty[size_t(k)]));
    store.sync();
}

QString ProgramVersion() {
    // Empty until the application's version has been set, in which case "1.0.0" stands in and
    // ProgramVersionText gives "100".
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("1.0.0") : v;
}

QString ProgramVersionText() {
    // The version the program announces, digits only (1.0.0 gives "100").
    QString v = ProgramVersion();
    v.remove(QLatin1Char('.'));
    return v;
}

namespace {
const QString kSettings = QStringLiteral("Settings");
}

WindowGeometry ReadWindowGeometry(const SettingsStore& store, const QSizeF& screenTwips) {
    // A negative screen size counts as 0, which leaves only the slack as the permitted range.
    const double screenW = std::max(0.0, screenTwips.width()), screenH = std::max(0.0, screenTwips.height());
    const double slack = kGeometrySlackTwips;
    // Each value is judged alone, and one outside its bounds counts as missing. The slack lets a
    // window lie slightly off the screen, but a position far outside, perhaps from a larger
    // display, is not restored.
    const auto stored = [&](const char* name, double low, double high) -> std::optional<double> {
        const auto v = ParseStoreNumber(store.text(kSettings, QString::fromLatin1(name)));
        return v && *v >= low && *v <= high ? v : std::nullopt;
    };
    WindowGeometry g;
    g.left = stored("MainLeft", -slack, screenW + slack).value_or(1000);
    g.top = stored("MainTop", -slack, screenH + slack).value_or(1000);
    g.width = stored("MainWidth", 1, screenW + slack).value_or(6000);
    g.height = stored("MainHeight", 1, screenH + slack).value_or(6000);
    const auto splitter = stored("SplitterPosition", -slack, screenW + slack);
    g.splitterStored = splitter.has_value();
    // Needs left and width settled first: with both at their defaults the splitter falls at 1000 +
    // 6000 / 4 = 2500. splitterStored tells the caller whether the position was read or derived
    // like this.
    g.splitter = splitter.value_or(g.left + g.width / 4);
    return g;
}

void WriteWindowGeometry(SettingsStore& store, const WindowGeometry& g, bool minimised) {
    // A minimised window leaves the geometry stored earlier untouched.
    if (minimised)
        return;
    store.setValue(kSettings, QStringLiteral("MainLeft"), StoreNumberText(g.left));
    store.setValue(kSettings, QStringLiteral("MainTop"), StoreNumberText(g.top));
    store.setValue(kSettings, QStringLiteral("MainWidth"), StoreNumberText(g.width));
    store.setValue(kSettings, QStringLiteral("MainHeight"), StoreNumberText(g.height));
    store.setValue(kSettings, QStringLiteral("SplitterPosition"), StoreNumberText(g.splitter));
}

// Besides returning the toolbar state and stored version, this fills the gPrefs members that
// LoadPreferences leaves alone. It must run before WriteMainWindowSettings, which replaces the
// stored version with the running one.
MainWindowSettings ReadMainWindowSettings(const SettingsStore& store) {
    Preferences& p = gPrefs;
    p.gUseMeter = Int16(store, kPrefs, QStringLiteral("UseMeter"), 3);
    p.gOndrixLogPath = store.text(kPrefs, QStringLiteral("OndrixLogPath"));
    p.gOndrixSimPath = store.text(kPrefs, QStringLiteral("OndrixSimPath"));
    p.gSimulationMode = store.integer(kPrefs, QStringLiteral("SimulationMode"), 0);
    p.gLinkbridgeSleep = store.integer(kPrefs, QStringLiteral("LinkbridgeSleep"), 25);
    MainWindowSettings s;
    s.toolbar = store.flag(kPrefs, QStringLiteral("Toolbar"), true);
    s.storedVersion = store.text(kSettings, QStringLiteral("Version"));
    return s;
}

void WriteMainWindowSettings(SettingsStore& store, bool toolbarVisible) {
    // From here on the stored field lists count as belonging to the running version, so the next
    // LoadPreferences with this version accepts them.
    store.setValue(kSettings, QStringLiteral("Version"), ProgramVersionText());
    store.setValue(kPrefs, QStringLiteral("UseMeter"), QString::number(gPrefs.gUseMeter));
    store.setValue(kPrefs, QStringLiteral("Toolbar"), toolbarVisible ? QStringLiteral("True") : QStringLiteral("False"));
    store.sync();
}

QString ImageFolderPath() {
    QString path = gPrefs.gImagePath;
    // A leading backslash marks a path relative to DataPath. "\Images" with data path "C:/Data/"
    // becomes "/Images", loses its slash and gives "C:/Data/Images/"; with "C:/Data" the slash
    // stays and the result is the same.
    if (path.startsWith(QLatin1Char('\\'))) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The leading separator is dropped only when DataPath already ends with one.
        const QString& data = gPrefs.gDataPath;
        if (data.endsWith(QLatin1Char('/')) || data.endsWith(QLatin1Char('\\')))
            path.remove(0, 1);
        path = data + path;
    }
    // The result ends in a slash in either case, so a file name can be appended directly.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
