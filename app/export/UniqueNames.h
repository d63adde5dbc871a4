#pragma once
// Names of sheets in a workbook and of files in a folder: characters the target cannot
// hold replaced, cut to its length, and made unique (ignoring letter case, as both a
// spreadsheet and many file systems do) with " (2)", " (3)", ... in front of the cut.

#include <QSet>
#include <QString>
#include <QStringList>

class UniqueNames {
public:
    struct Rules {
        QString forbidden;       // characters replaced by '_'
        int maxLength = 31;      // in UTF-16 units, never splitting a character
        QStringList reserved;    // names the target refuses (compared ignoring case)
        bool trimQuotes = false; // no apostrophe at either end
        QString fallback;        // the name of an empty wish
    };
    explicit UniqueNames(Rules rules) : rules_(std::move(rules)) {}

    // A workbook's sheets: 31 characters, none of []:*?/\ , not "History".
    static Rules SheetRules();
    // CSV files in a folder: no path separators or characters other systems refuse.
    static Rules FileRules();

    // The cleaned name, not yet unique.
    QString clean(const QString& wish) const;
    // A unique name for the wish; taken from then on.
    QString take(const QString& wish);
    // Claims a name as it is (already unique and clean); false when it is taken.
    bool claim(const QString& name);

private:
    static QString Cut(const QString& s, int length);
    Rules rules_;
    QSet<QString> taken_; // case-folded
};
