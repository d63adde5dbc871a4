/*
 * Holds the settings dialog's edits apart from the stored preferences until OK. load turns each
 * stored id list into two lists of names, and showLists copies the lists of one set and output
 * into the two boxes. The buttons change only those boxes; keepBoxes files them back under mode
 * and output, so it has to run before another pair is shown or the ids are written. Criteria stay
 * metric throughout and are converted only for display and typing. ApplyOptions ends the path by
 * writing everything into the Preferences it is given.
 */
#include "core/OptionsEditor.h"

#include "core/AppState.h"
#include "core/FieldCatalogue.h"
#include "core/Format.h"

#include <QLocale>

#include <cmath>

const char* const kDisplayUnitEntries[4] = {"Metric ", "Imperial", "dB", "g"};
const char* const kDbReferenceEntries[2] = {"e*10 -6", "e*10 -5"};
const char* const kGroupByEntries[5] = {"Record", "Employee", "Tool", "Location", "Date"};

namespace {
const QString kExposurePoints = QStringLiteral("Exposure Points");
const QString kNote = QStringLiteral("Note");
constexpr double kFeetPerMetre = 3.280839895;
constexpr double kGravity = 9.807;

// Blanks are trimmed on both sides, so the stored text "Metric" matches the listed entry "Metric
// ".
bool Is(const QString& text, const char* entry) {
    return text.trimmed().compare(QLatin1String(entry).trimmed(), Qt::CaseInsensitive) == 0;
}

// Any text other than "e*10 -5", an empty one included, selects 1e-6.
double Reference(const QString& reference) { return Is(reference, "e*10 -5") ? 1e-5 : 1e-6; }

// The entry now at a removed entry's place, or the last one; -1 for an empty list.
int SameOrLast(int index, const QStringList& list) {
    // The index is the place that was just vacated: taking entry 2 out of three leaves two entries
    // and selects 1, while taking entry 0 selects the new entry 0.
    if (list.isEmpty())
        return -1;
    return index < list.size() ? index : list.size() - 1;
}

bool ValidIndex(int i, const QStringList& list) {
    return i >= 0 && i < list.size();
}

// A number in the user's locale, or with "." as typed on any keyboard.
std::optional<double> ParseNumber(const QString& t) {
    bool ok = false;
    // The user's locale goes first, so a text that both readings accept gets the locale's value.
    double x = QLocale().toDouble(t, &ok);
    if (!ok)
        x = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(x) : std::nullopt;
}
} // namespace

int MatchingEntry(const char* const* entries, int count, const QString& value) {
    for (int i = 0; i < count; ++i)
        if (Is(value, entries[i]))
            return i;
    return -1;
}

// With 2.5 metric: Imperial gives about 8.20, g about 0.255, dB about 127.96 with "e*10 -6" and
// 107.96 with "e*10 -5". An unknown unit passes the value through as metric.
double CriterionInUnit(double v, const QString& unit, const QString& reference) {
    if (Is(unit, "Imperial"))
        return v * kFeetPerMetre;
    if (Is(unit, "g"))
        return v / kGravity;
    // Log10Safe turns a criterion of 0 into 0 dB instead of minus infinity.
    if (Is(unit, "dB"))
        return 20 * Log10Safe(v / Reference(reference));
    return v;
}

QString CriterionText(double metric, const QString& unit, const QString& reference) {
    const double shown = std::round(CriterionInUnit(metric, unit, reference) * 100) / 100;
    QLocale locale;
    // Without group separators the text stays plain digits and a decimal sign, which suits a box
    // that is edited and parsed again.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(shown == 0 ? 0.0 : shown, 'g', 15); // no "-0"
}

// Inverse of CriterionInUnit, but not of the rounded text: 2.5 shows as 127.96 dB with "e*10 -6",
// and that text reads back as about 2.5003.
std::optional<double> CriterionFromText(const QString& text, const QString& unit, const QString& reference) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0; // an emptied box while typing is 0, not an error
    const auto parsed = ParseNumber(t);
    if (!parsed || !std::isfinite(*parsed))
        return std::nullopt;
    const double x = *parsed;
    if (Is(unit, "Imperial"))
        return x / kFeetPerMetre;
    if (Is(unit, "g"))
        return x * kGravity;
    if (Is(unit, "dB")) {
        // A large level overflows the power: 7000 dB would be 10 to the 350th, which is infinite
        // and therefore counts as no number.
        const double v = std::pow(10.0, x / 20) * Reference(reference);
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    return x;
}

// "-" passes because "-0" is a number; "abc" fails even with the digit added, so it is wrong
// rather than unfinished.
bool CriterionTextUnfinished(const QString& text) {
    const QString t = text.trimmed();
    // Unfinished when it is no number yet but one more digit makes it one.
    return t.isEmpty() || (!ParseNumber(t) && ParseNumber(t + QLatin1Char('0')));
}

QString CriterionBoxName(int box) {
    static const char* const kFrames[kCriteriaCount] = {"Hand Arm Vibration", "Whole Body Vibration RMS",
                                                        "Whole Body Vibration VDV", "Custom RMS",
                                                        "Custom VDV"};
    // Boxes run in pairs, action value then limit value. Box 5 gives frame 5 / 2 = 2 and an odd
    // remainder: "Whole Body Vibration VDV Limit Value".
    if (box < 0 || box >= kCriteriaBoxCount)
        return {};
    return QString::fromLatin1(kFrames[box / 2]) +
           (box % 2 == 0 ? QStringLiteral(" Action Value") : QStringLiteral(" Limit Value"));
}

void OptionsEditor::load(const Preferences& prefs) {
    for (int set = 0; set < kFieldSetCount; ++set)
        for (int out = 0; out < kFieldOutputCount; ++out) {
            QStringList& cur = current[size_t(set)][size_t(out)];
            QStringList& avail = available[size_t(set)][size_t(out)];
            cur.clear();
            avail.clear();
            for (int16_t id : prefs.gFieldIds[size_t(set)][size_t(out)]) {
                // The sign only says shown or hidden; the size minus 1 is the catalogue slot. Id
                // -5 becomes the name in slot 4 and goes to the available list.
                const QString name = FieldName(set, (id < 0 ? -id : id) - 1);
                if (id == 0 || name.isEmpty())
                    continue;
                (id > 0 ? cur : avail) << name;
            }
        }
    // Cleared because the boxes still hold the lists from before this load; with the flag set, a
    // later keepBoxes could file stale names over the rebuilt lists.
    listsChanged = false;
    for (int k = 0; k < kCriteriaCount; ++k) {
        criteria[size_t(2 * k)] = prefs.gActionValue[size_t(k)];
        criteria[size_t(2 * k + 1)] = prefs.gLimitValue[size_t(k)];
    }
    showLists(gApp.gOptionsMode, gApp.gOptionsOutput);
}

// Overwrites the boxes without keeping them, so edits are lost unless keepBoxes ran first; choose
// takes care of that.
void OptionsEditor::showLists(int set, int out) {
    set = qBound(0, set, kFieldSetCount - 1);
    out = qBound(0, out, kFieldOutputCount - 1);
    boxAvailable = available[size_t(set)][size_t(out)];
    boxCurrent = current[size_t(set)][size_t(out)];
    selAvailable = selCurrent = -1;
    mode = set;
    output = out;
    gApp.gOptionsMode = static_cast<int16_t>(set);
    gApp.gOptionsOutput = static_cast<int16_t>(out);
}

void OptionsEditor::choose(int set, int out) {
    // Choosing the pair already shown must not refill the boxes, since that would drop unsaved
    // edits and the selections.
    if (set == mode && out == output)
        return;
    // mode and output still name the old pair here; after showLists the edits would be filed under
    // the new one.
    keepBoxes();
    showLists(set, out);
}

void OptionsEditor::keepBoxes() {
    if (!listsChanged)
        return;
    current[size_t(mode)][size_t(output)] = boxCurrent;
    available[size_t(mode)][size_t(output)] = boxAvailable;
    listsChanged = false;
}

QString OptionsEditor::add() {
    if (boxAvailable.isEmpty())
        return {};
    if (!ValidIndex(selAvailable, boxAvailable))
        return QStringLiteral("Please select an item to Add from the Available Fields list.");
    const QString name = boxAvailable.takeAt(selAvailable);
    // New fields go in front of a closing Exposure Points, whatever the output: adding B to [A,
    // Exposure Points] gives at = 2 - 1 = 1 and [A, B, Exposure Points].
    int at = boxCurrent.size();
    if (!boxCurrent.isEmpty() && boxCurrent.last() == kExposurePoints)
        --at;
    boxCurrent.insert(at, name);
    selCurrent = at;
    // The selection moves to the entry that slid into the gap, so pressing Add repeatedly works
    // down the list.
    selAvailable = SameOrLast(selAvailable, boxAvailable);
    listsChanged = true;
    return {};
}

QString OptionsEditor::remove() {
    if (boxCurrent.isEmpty())
        return {};
    if (!ValidIndex(selCurrent, boxCurrent))
        return QStringLiteral("Please select an item to Remove from the Current Fields list.");
    // Only the screen list insists on this field; the clipboard and print lists may drop it.
    if (boxCurrent.at(selCurrent) == kExposurePoints && output == OutputScreen)
        return QStringLiteral("Exposure Points must be selected in Current Fields and cannot be removed.");
    const QString name = boxCurrent.takeAt(selCurrent);
    // The removed field lands at the selected place in the available list, or at its end when
    // nothing is selected there.
    const int at = ValidIndex(selAvailable, boxAvailable) ? selAvailable : boxAvailable.size();
    boxAvailable.insert(at, name);
    selAvailable = at;
    selCurrent = SameOrLast(selCurrent, boxCurrent);
    listsChanged = true;
    return {};
}

QString OptionsEditor::moveUp() {
    if (!ValidIndex(selCurrent, boxCurrent))
        return QStringLiteral("Please select an item from Current Fields to Move Up.");
    if (selCurrent == 0)
        return QStringLiteral("The first item in Current Fields cannot be moved higher.");
    const QString name = boxCurrent.at(selCurrent);
    if (name == kExposurePoints && output == OutputScreen)
        return QStringLiteral("Exposure Points must be the last item in Current Fields and is not moveable.");
    // From index 1 one more step up would make Note the first printed field.
    if (name == kNote && output == OutputPrint && selCurrent == 1)
        return QStringLiteral("Note cannot be printed first and therefore not advanced any higher in Current Fields.");
    boxCurrent.swapItemsAt(selCurrent, selCurrent - 1);
    --selCurrent;
    listsChanged = true;
    return {};
}

QString OptionsEditor::moveDown() {
    if (!ValidIndex(selCurrent, boxCurrent))
        return QStringLiteral("Please select an item from Current Fields to Move Down.");
    const int last = boxCurrent.size() - 1;
    if (selCurrent == last)
        return {};
    // The field just above the last would swap places with Exposure Points. Exposure Points
    // itself, when last, has already returned without a message.
    if (selCurrent == last - 1 && boxCurrent.at(last) == kExposurePoints && output == OutputScreen)
        return QStringLiteral("The selection will not move further, Exposure Points must be the last item.");
    boxCurrent.swapItemsAt(selCurrent, selCurrent + 1);
    ++selCurrent;
    listsChanged = true;
    return {};
}

// Reverse of load: the field in slot 2 is written as 3 when shown and -3 when hidden, and unused
// places stay 0. It reads the working lists only, so pending box edits need keepBoxes first.
void OptionsEditor::writeFieldIds(Preferences& prefs) const {
    for (int set = 0; set < kFieldSetCount; ++set)
        for (int out = 0; out < kFieldOutputCount; ++out) {
            FieldIdList ids{};
            size_t slot = 0;
            auto put = [&](const QStringList& names, int sign) {
                for (const QString& name : names) {
                    const int n = FieldSlot(set, name);
                    if (n >= 0 && slot < ids.size()) // a name not in the catalogue is dropped
                        ids[slot++] = static_cast<int16_t>(sign * (n + 1));
                }
            };
            // Shown fields must come first, because a table reads a list only up to its first
            // non-positive entry. Should the places run out, hidden fields are lost before shown
            // ones.
            put(current[size_t(set)][size_t(out)], 1);
            put(available[size_t(set)][size_t(out)], -1);
            prefs.gFieldIds[size_t(set)][size_t(out)] = ids;
        }
}

QString OptionsEditor::setCriterionText(int box, const QString& text, const QString& unit, const QString& reference) {
    if (box < 0 || box >= kCriteriaBoxCount)
        return {};
    const auto v = CriterionFromText(text, unit, reference);
    // Unreadable text replaces the earlier value with 0, which CriterionInRange refuses.
    criteria[size_t(box)] = v.value_or(0.0);
    // A sign or an emptied box is how typing a new value starts: OK judges it.
    return v || CriterionTextUnfinished(text) ? QString()
                                              : QStringLiteral("Error. Invalid character entered");
}

// The loops use box itself as the counter, so an early return leaves it on the box to correct. The
// texts are only tested for being numbers; ranges and pairs are judged on the stored criteria, so
// setCriterionText must have seen the same texts.
QString OptionsEditor::checkCriteria(const std::array<QString, kCriteriaBoxCount>& texts, const QString& unit,
                                     const QString& reference, int& box) const {
    for (box = 0; box < kCriteriaBoxCount; ++box)
        if (texts[size_t(box)].trimmed().isEmpty() || !CriterionFromText(texts[size_t(box)], unit, reference))
            return QStringLiteral("Error. Invalid character entered");
    for (box = 0; box < kCriteriaBoxCount; ++box)
        if (!CriterionInRange(criteria[size_t(box)]))
            return QStringLiteral("Error. %1 must be greater than 0 and less than %2.")
                .arg(CriterionBoxName(box), CriterionText(kCriterionCeiling, unit, reference));
    // Steps by two, so a pair in the wrong order points at its action value box.
    for (box = 0; box < kCriteriaBoxCount; box += 2)
        if (!CriteriaPairValid(criteria[size_t(box)], criteria[size_t(box + 1)]))
            return QStringLiteral("Error. %1 must be less than the %2.")
                .arg(CriterionBoxName(box), CriterionBoxName(box + 1));
    box = -1;
    return {};
}

void ApplyOptions(OptionsEditor& editor, const OptionsValues& values, Preferences& prefs) {
    // The listed spelling is stored, not the typed one, because LoadPreferences compares this text
    // exactly and would replace "tool" with its default.
    if (const int g = MatchingEntry(kGroupByEntries, 5, values.groupBy); g >= 0 && !values.groupBy.isEmpty())
        prefs.gDefaultGroupBy = QString::fromLatin1(kGroupByEntries[g]);
    prefs.gCompany = values.company;
    prefs.gLogoFile = values.logoFile;
    prefs.gDataPath = values.dataPath;
    prefs.gImagePath = values.imagePath;
    if (values.serialPort)
        prefs.gSerialPort = *values.serialPort;
    // Must come before writeFieldIds, which would otherwise miss changes still held in the boxes.
    editor.keepBoxes();
    prefs.gWbvExpPoints = values.wbvExpPoints ? 1 : 0;
    editor.writeFieldIds(prefs);
    prefs.gUse3D = false;
    prefs.gLineWidth = values.lineWidth;
    if (values.workingDayStart >= 0 && values.workingDayStart < 24 * 60)
        prefs.gWorkingDayStart = values.workingDayStart;
    if (!values.displayUnits.isEmpty()) // no entry selected: the stored text stays
        prefs.gDisplayUnits = values.displayUnits;
    if (!values.dbReference.isEmpty())
        prefs.gDbReference = values.dbReference;
    // Copied unchecked: range and order are tested in checkCriteria, which has to pass before this
    // call.
    for (int k = 0; k < kCriteriaCount; ++k) {
        prefs.gActionValue[size_t(k)] = editor.criteria[size_t(2 * k)];
        prefs.gLimitValue[size_t(k)] = editor.criteria[size_t(2 * k + 1)];
    }
    if (values.decisionRule && *values.decisionRule >= 0 && *values.decisionRule <= 2)
        prefs.gDecisionRule = *values.decisionRule;
    // Each percentage is judged alone; one out of range keeps its previous value while the others
    // are taken.
    if (values.uncertainty)
        for (int k = 0; k < kUncertaintyCount; ++k)
            if (UncertaintyInRange((*values.uncertainty)[size_t(k)]))
                prefs.gUncertainty[size_t(k)] = (*values.uncertainty)[size_t(k)];
}
