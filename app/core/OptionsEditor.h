#pragma once
// The settings dialog's working state and rules, without widgets: the field-list editor
// (working lists per set and output, the two list boxes as shown, their selections), the
// criteria in their display unit, and OK writing the preferences. The dialog mirrors the
// list boxes and criteria boxes from here, so every rule is testable headless.

#include "core/Preferences.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

constexpr int kCriteriaBoxCount = 2 * kCriteriaCount;

// The texts of the two unit choices, as listed (the metric entry carries a trailing blank).
extern const char* const kDisplayUnitEntries[4];   // "Metric ", "Imperial", "dB", "g"
extern const char* const kDbReferenceEntries[2];   // "e*10 -6", "e*10 -5"
extern const char* const kGroupByEntries[5];       // "Record", "Employee", "Tool", "Location", "Date"

// The entry of a list equal to a value, compared without outer blanks and ignoring case; -1.
int MatchingEntry(const char* const* entries, int count, const QString& value);

// A metric criterion shown in a display unit (entry text of the unit and reference lists).
double CriterionInUnit(double metric, const QString& unit, const QString& reference);
// A criterion as its box shows it: in the unit, rounded to two decimals, in the user's locale.
QString CriterionText(double metric, const QString& unit, const QString& reference);
// A typed box text back to metric; nullopt when it is not a number. An empty box is 0.
std::optional<double> CriterionFromText(const QString& text, const QString& unit, const QString& reference);
// A box text on its way to a number ("", "-", "1e"): no message while typing, but not a value.
bool CriterionTextUnfinished(const QString& text);
// The criterion a box holds, for messages: "Hand Arm Vibration Action Value", ...
QString CriterionBoxName(int box);

class OptionsEditor {
public:
    using NameLists = std::array<std::array<QStringList, kFieldOutputCount>, kFieldSetCount>;

    NameLists current;   // working lists: shown field names in order, by set and output
    NameLists available; // hidden field names in order
    bool listsChanged = false;

    // The two list boxes as the dialog shows them, with their selections (-1: none).
    QStringList boxAvailable, boxCurrent;
    int selAvailable = -1;
    int selCurrent = -1;
    int mode = 0;   // shown field-list set
    int output = 0; // shown output

    std::array<double, kCriteriaBoxCount> criteria{}; // working criteria, metric

    // Builds the working lists and criteria from the preferences and shows the lists of
    // gOptionsMode and gOptionsOutput.
    void load(const Preferences& prefs);
    // Fills the boxes from the working lists of a set and output; remembers the choice in
    // gOptionsMode and gOptionsOutput.
    void showLists(int set, int out);
    // The user chose another set or output: keeps edited boxes, then shows the new lists.
    void choose(int set, int out);

    // The editor's buttons. Each returns the message to show, empty when none.
    QString add();
    QString remove();
    QString moveUp();
    QString moveDown();

    // Copies the boxes back into the working lists of the shown set and output when edited.
    void keepBoxes();
    // The field ids of every set and output rebuilt from the working lists.
    void writeFieldIds(Preferences& prefs) const;

    // A criterion box was typed into: stores its value and returns the message to show.
    QString setCriterionText(int box, const QString& text, const QString& unit, const QString& reference);
    // What OK must refuse, given the boxes' texts: a text that is not a number, a criterion
    // outside CriterionInRange or an action value not below its limit value. Returns the
    // message and sets box to the box to correct; empty when every criterion may be kept.
    QString checkCriteria(const std::array<QString, kCriteriaBoxCount>& texts, const QString& unit,
                          const QString& reference, int& box) const;
};

// What the dialog's other controls hold when OK is pressed.
struct OptionsValues {
    QString groupBy;
    QString company, logoFile, dataPath, imagePath;
    std::optional<int16_t> serialPort; // item data of the selected entry; none selected keeps it
    int16_t wbvExpPoints = 0;
    int16_t lineWidth = 1;
    int16_t workingDayStart = 0;       // minutes after midnight
    QString displayUnits, dbReference; // selected entries' texts
    // Unset ones keep what the preferences hold.
    std::optional<int16_t> decisionRule;                                // 0 simple, 1 protect, 2 prove
    std::optional<std::array<double, kUncertaintyCount>> uncertainty; // percent, as gUncertainty
};

// OK: writes the dialog's values and the editor's lists and criteria into prefs.
void ApplyOptions(OptionsEditor& editor, const OptionsValues& values, Preferences& prefs);
