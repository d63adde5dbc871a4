#pragma once
// The period and mode line of the Exposure page's tabs: "From: [date] To: [date] [mode]",
// dates year first with a calendar to pick from.

#include <QDate>
#include <QString>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QWidget;

struct PeriodChoice {
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
    QComboBox* mode = nullptr;
    QHBoxLayout* row = nullptr;

    // Sets both dates without announcing the change.
    void setDates(const QDate& first, const QDate& last) const;
    // "2025-04-01 to 2026-03-31".
    QString text() const;
};

// The widgets are named dtFrom, dtTo and cbMode after the prefix ("dtSurvFrom", ...).
PeriodChoice MakePeriodChoice(QWidget* parent, const QString& prefix = {});
