/*
 * Builds a row of two date boxes and a mode box under the given parent and hands back plain
 * pointers to them. The caller fills the mode box, connects the signals and puts the row into its
 * own layout; setDates and text then work on the same boxes through those pointers.
 */
#include "worker/ui/PeriodChoice.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {
QDateEdit* DateBox(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
} // namespace

void PeriodChoice::setDates(const QDate& first, const QDate& last) const {
    // The blockers last until the function returns, so neither setDate reaches a dateChanged slot;
    // otherwise a proposed period would count as one the user picked.
    const QSignalBlocker a(from), b(to);
    from->setDate(first);
    to->setDate(last);
}

QString PeriodChoice::text() const {
    return from->date().toString(Qt::ISODate) + QStringLiteral(" to ") + to->date().toString(Qt::ISODate);
}

PeriodChoice MakePeriodChoice(QWidget* parent, const QString& prefix) {
    PeriodChoice p;
    p.from = DateBox(parent, QStringLiteral("dt%1From").arg(prefix));
    p.to = DateBox(parent, QStringLiteral("dt%1To").arg(prefix));
    p.mode = new QComboBox(parent);
    p.mode->setObjectName(QStringLiteral("cb%1Mode").arg(prefix));
    p.row = new QHBoxLayout;
    p.row->addWidget(new QLabel(QObject::tr("From:"), parent));
    p.row->addWidget(p.from);
    p.row->addWidget(new QLabel(QObject::tr("To:"), parent));
    p.row->addWidget(p.to);
    p.row->addSpacing(12);
    p.row->addWidget(p.mode);
    p.row->addStretch(1);
    return p;
}
