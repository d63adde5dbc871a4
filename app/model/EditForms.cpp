/*
 * Supplies the forms that the edit commands ask through, falling back on a set that cancels each
 * question until one is installed, and converts typed exposure times.
 */
#include "model/EditForms.h"

namespace {
class CancellingForms : public EditForms {
public:
    std::optional<QString> exposureTime(int, int) override { return std::nullopt; }
    std::optional<LogDetails> logDetails(const LogDetails&) override { return std::nullopt; }
    void showPicture(const QString&) override {}
};

CancellingForms gCancelling;
EditForms* gForms = nullptr;

// Digits only: blanks and letters are skipped, so an unfilled or mistyped place never
// makes a sign or a non-number.
int DigitsValue(const QString& part) {
    int value = 0;
    for (QChar c : part)
        if (c.isDigit() && c.unicode() < 128)
            value = value * 10 + c.digitValue();
    return value;
}
} // namespace

EditForms& editForms() { return gForms ? *gForms : gCancelling; }
// Only the pointer is kept, so the forms must outlive their use; null brings the cancelling set
// back.
void setEditForms(EditForms* forms) { gForms = forms; }

void ExposureFromText(const QString& text, int& hours, int& minutes) {
    const int colon = static_cast<int>(text.indexOf(QLatin1Char(':')));
    // Without a colon the first two characters are hours: "0130" gives 1 and 30.
    const QString h = colon >= 0 ? text.left(colon) : text.left(2);
    const QString m = colon >= 0 ? text.mid(colon + 1) : text.mid(2);
    hours = DigitsValue(h.left(2));
    minutes = DigitsValue(m.right(2));
    // "1:75" becomes 2 hours 15 minutes.
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
}
