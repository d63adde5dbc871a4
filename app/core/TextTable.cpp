/*
 * Serves texts by id from one table that is filled from the built-in resource on first use.
 * LoadTextTable and ResetTextTable replace the contents of that same table, so a later GetResText
 * sees the new texts at once. A lookup first swaps the id for its edition variant, then finds the
 * text, fills in the placeholders and strips outer blanks.
 */
#include "core/TextTable.h"

#include "core/Identity.h"

#include <QFile>
#include <QTextStream>

#include <array>
#include <utility>

// Kept outside the unnamed namespace because Q_INIT_RESOURCE does not work inside one.
static void InitTremoraResources() {
    // The resources live in a static library: without this call the linker drops them.
    Q_INIT_RESOURCE(tremora);
}

namespace {

// Pairs of asked id and served id. The mapping is applied once and not chained: 1118 gives 1121.
constexpr std::array<std::pair<int, int>, 15> kEditionVariants = {{
    {1014, 10000},
    {1016, 1019},
    {1017, 10001},
    {1030, 10002},
    {1032, 10003},
    {1067, 10004},
    {1072, 10005},
    {1114, 10006},
    {1118, 1121},
    {1221, 1223},
    {5002, 5020},
    {5006, 5040},
    {5008, 5050},
    {9001, 10007},
    {9003, 10008},
}};

const QString kBuiltInTable = QStringLiteral(":/tremora/texts.txt");

bool ParseTable(const QString& path, QHash<int, QString>& out, QString* errorText) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (errorText)
            *errorText = QStringLiteral("cannot read ") + path;
        return false;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QHash<int, QString> table;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // A line with no tab, or with the tab first, gets id 0 and is rejected below like a
        // non-numeric id.
        const int id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok || id <= 0) {
            if (errorText)
                *errorText = QStringLiteral("%1: line %2 has no id").arg(path).arg(lineNo);
            return false;
        }
        // When an id occurs twice, the later line wins.
        table.insert(id, line.mid(tab + 1));
    }
    // The result is handed over only after every line has parsed, so a failure leaves the old
    // table whole.
    out = std::move(table);
    return true;
}

QHash<int, QString>& Table() {
    static QHash<int, QString> table = [] {
        InitTremoraResources();
        QHash<int, QString> t;
        // A failure here goes unreported: the table stays empty and GetResText then answers with
        // numbers.
        ParseTable(kBuiltInTable, t, nullptr);
        return t;
    }();
    return table;
}

} // namespace

const QHash<int, QString>& TextTable() { return Table(); }

int EditionTextId(int id) {
    for (const auto& [asked, served] : kEditionVariants)
        if (asked == id)
            return served;
    return id;
}

QString GetResText(int id) {
    const int served = EditionTextId(id);
    const auto& table = Table();
    const auto it = table.constFind(served);
    // The number shown is the served id: asking for 1014 without a text gives "10000".
    if (it == table.constEnd())
        return QString::number(served);
    QString text = *it;
    text.replace(QLatin1Char('~'), QStringLiteral("\r\n"));
    // The title goes in after the line breaks, so a "~" within the title itself stays as it is.
    text.replace(QLatin1Char('$'), gAppTitle);
    // Blanks only: a text ending in "~" keeps its line break.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool LoadTextTable(const QString& path, QString* errorText) { return ParseTable(path, Table(), errorText); }

void ResetTextTable() {
    InitTremoraResources();
    ParseTable(kBuiltInTable, Table(), nullptr);
}

// Text "0" and text that is no number both give 0; a negative number is returned as it is.
int TextIdOf(const QString& s) {
    bool ok = false;
    const int id = s.trimmed().toInt(&ok);
    return ok ? id : 0;
}
