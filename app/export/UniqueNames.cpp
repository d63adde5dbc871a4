/*
 * Makes wished names fit a workbook or a folder and keeps them apart. take() cleans the wish by
 * the rules, then tries the result and its numbered forms until claim() accepts one. The claimed
 * names are kept per object, so names that must differ have to come from the same object.
 */
#include "export/UniqueNames.h"

UniqueNames::Rules UniqueNames::SheetRules() {
    Rules r;
    r.forbidden = QStringLiteral("[]:*?/\\");
    r.maxLength = 31;
    r.reserved = {QStringLiteral("History")}; // the spreadsheet keeps this name for itself
    r.trimQuotes = true;
    r.fallback = QStringLiteral("Sheet");
    return r;
}

UniqueNames::Rules UniqueNames::FileRules() {
    Rules r;
    r.forbidden = QStringLiteral("/\\:*?\"<>|");
    r.maxLength = 120;
    r.fallback = QStringLiteral("Table");
    return r;
}

QString UniqueNames::Cut(const QString& s, int length) {
    if (s.size() <= length)
        return s;
    QString cut = s.left(length);
    // A cut between the two halves of a surrogate pair drops the first half too, so the result may
    // be one unit shorter than asked.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

QString UniqueNames::clean(const QString& wish) const {
    QString s;
    s.reserve(wish.size());
    for (QChar c : wish)
        s += (c.unicode() < 0x20 || c.unicode() == 0x7f || rules_.forbidden.contains(c)) ? QLatin1Char('_')
                                                                                         : c;
    s = s.trimmed();
    if (rules_.trimQuotes)
        while (s.startsWith(QLatin1Char('\'')) || s.endsWith(QLatin1Char('\'')))
            s = (s.startsWith(QLatin1Char('\'')) ? s.mid(1) : s.chopped(1)).trimmed();
    // A file name of dots only, or starting with one, would be hidden or mean a folder.
    if (!rules_.trimQuotes)
        while (s.startsWith(QLatin1Char('.')))
            s.remove(0, 1);
    // Cutting can bring a space or an apostrophe to the end, so both are trimmed once more. The
    // fallback and the reserved names come after this, when the text is final.
    s = Cut(s, rules_.maxLength).trimmed();
    while (rules_.trimQuotes && s.endsWith(QLatin1Char('\'')))
        s = s.chopped(1).trimmed();
    if (s.isEmpty())
        s = rules_.fallback;
    for (const QString& r : rules_.reserved)
        if (s.compare(r, Qt::CaseInsensitive) == 0)
            s = Cut(s + QStringLiteral(" 1"), rules_.maxLength);
    return s;
}

QString UniqueNames::take(const QString& wish) {
    const QString base = clean(wish);
    if (claim(base))
        return base;
    for (int n = 2;; ++n) {
        // The base gives way to the suffix: with 31 units allowed, " (2)" takes 4 and leaves 27
        // for the base.
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        const QString name = Cut(base, rules_.maxLength - static_cast<int>(suffix.size())).trimmed() + suffix;
        if (claim(name))
            return name;
    }
}

bool UniqueNames::claim(const QString& name) {
    const QString key = name.toCaseFolded();
    if (taken_.contains(key))
        return false;
    taken_.insert(key);
    return true;
}
