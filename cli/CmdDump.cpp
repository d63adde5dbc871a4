// tremora-cli dump FILE: an outline of every folder of a data file, one item per line,
// in file order, for batch checks and for testing the reader from outside.
#include "CliCommand.h"

#include "core/Format.h"
#include "core/Identity.h"
#include "files/DataNumbers.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// Numbers as the data file writes them: independent of the machine's regional settings.
QString Num(double v) {
    QByteArray b;
    datanum::AppendDouble(b, v);
    return QString::fromLatin1(b);
}
QString Num(float v) {
    QByteArray b;
    datanum::AppendSingle(b, v);
    return QString::fromLatin1(b);
}

// Collects the whole outline in memory. Nothing reaches stdout until write() is called, so a
// caller that leaves earlier prints nothing.
class Out {
public:
    // Two spaces per depth: line(3, "measurement", "1") gives six spaces and then "measurement:
    // 1". The value is not escaped, so a line break inside a name would also break the outline's
    // line.
    void line(int depth, const QString& key, const QString& value) {
        text_ += QString(depth * 2, QLatin1Char(' ')) + key + QStringLiteral(": ") + value + QLatin1Char('\n');
    }
    void write() const {
        // Written as UTF-8 bytes with an explicit length, so names come out the same whatever the
        // machine's locale encoding is.
        const QByteArray utf8 = text_.toUtf8();
        std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    }

private:
    QString text_;
};

// The measurement's own line is at depth 3, one below its group's fields, and its values are at
// depth 4. Batch checks read these keys and their order, so a change here changes their input.
void DumpMeasurement(Out& o, const Measurement& m) {
    o.line(3, QStringLiteral("measurement"), QString::number(m.iNo));
    o.line(4, QStringLiteral("start"),
           FormatShortDate(m.iStartDay, m.iStartMonth, m.iStartYear) + QLatin1Char(' ') +
               FormatClock(m.iStartHour, m.iStartMinute, m.iStartSecond, true));
    o.line(4, QStringLiteral("include"), m.sInclude);
    o.line(4, QStringLiteral("x"), Num(m.dX));
    o.line(4, QStringLiteral("y"), Num(m.dY));
    o.line(4, QStringLiteral("z"), Num(m.dZ));
    o.line(4, QStringLiteral("exposure"), FormatHoursMinutes(m.lExpHours, m.lExpMinutes));
    o.line(4, QStringLiteral("record"), m.sRecord);
    o.line(4, QStringLiteral("employee"), m.sEmployee);
    o.line(4, QStringLiteral("tool"), m.sTool);
    o.line(4, QStringLiteral("location"), m.sLocation);
    o.line(4, QStringLiteral("instrument"), m.sInstrument);
    o.line(4, QStringLiteral("history samples"), QString::number(m.iHistoryCount()));
}

// Writes groups first, then survey locations, then octave snapshots. index is the folder's
// position as counted by the caller, starting at 1.
void DumpFolder(Out& o, int index, const Folder& f) {
    o.line(0, QStringLiteral("folder"), QString::number(index));
    o.line(1, QStringLiteral("name"), f.sName);
    o.line(1, QStringLiteral("grouped by"), f.sGroupBy);
    for (const auto& g : f.aGroups) {
        // Groups are shown with the number stored in them, while locations and snapshots below are
        // shown by their position.
        o.line(1, QStringLiteral("group"), QString::number(g.iGroupNo));
        o.line(2, QStringLiteral("mode"), ModeName(g.iMode));
        o.line(2, QStringLiteral("name"), g.sName);
        o.line(2, QStringLiteral("measurements"), QString::number(g.iMeasurementCount()));
        for (const auto& m : g.aMeasurements)
            DumpMeasurement(o, m);
    }
    // Locations are addressed from 1 up to and including the count. The stored location number
    // gets a line of its own, as it need not equal the position.
    for (int i = 1; i <= f.iLocationCount(); ++i) {
        const SurveyLocation& loc = f.aLocations.at(i);
        o.line(1, QStringLiteral("location"), QString::number(i));
        o.line(2, QStringLiteral("name"), loc.sName);
        o.line(2, QStringLiteral("number"), QString::number(loc.iLocationNo));
        o.line(2, QStringLiteral("readings"), QString::number(loc.iReadingCount()));
        for (const auto& r : loc.aReadings) {
            // A reading's heading is at the same depth as the location's fields, and its values
            // are one level deeper.
            o.line(2, QStringLiteral("reading"), QString::number(r.iNo));
            o.line(3, QStringLiteral("time"),
                   FormatShortDate(r.iDay, r.iMonth, r.iYear) + QLatin1Char(' ') + FormatHoursMinutes(r.lHour, r.lMinute));
            o.line(3, QStringLiteral("value"), Num(r.sngValue));
            o.line(3, QStringLiteral("detector"), r.sDetector);
            o.line(3, QStringLiteral("filter"), r.sFilter);
            o.line(3, QStringLiteral("quantity"), r.sQuantity);
            o.line(3, QStringLiteral("type"), r.sReadingType);
            o.line(3, QStringLiteral("include"), r.sInclude);
        }
    }
    // Runs parallel to asngBand: index 0 is 16Hz and index 9 is 8kHz. The labels, the loop limit
    // of 10 and the band array must stay the same length and order.
    static const char* const kBands[10] = {"16Hz", "31Hz", "63Hz", "125Hz", "250Hz",
                                           "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};
    // Snapshots are counted from 1, but the bands inside each one from 0.
    for (int i = 1; i <= f.iOctaveCount(); ++i) {
        const OctaveSnapshot& s = f.aOctaves.at(i);
        o.line(1, QStringLiteral("snapshot"), QString::number(i));
        o.line(2, QStringLiteral("name"), s.sName);
        o.line(2, QStringLiteral("time"),
               FormatShortDate(s.iDay, s.iMonth, s.iYear) + QLatin1Char(' ') + FormatHoursMinutes(s.lHour, s.lMinute));
        for (size_t b = 0; b < 10; ++b)
            o.line(2, QString::fromLatin1(kBands[b]), Num(s.asngBand[b]));
    }
}

int CmdDump(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tremora-cli dump FILE\n");
        return 2;
    }
    DataFileContents contents;
    // A file that cannot be loaded ends the command before any outline exists, so stdout stays
    // empty and the exit code is 1.
    if (!LoadDataFileForCli(args.front(), contents))
        return 1;
    Out o;
    // Only the file name is shown, without its directory, so the outline of the same file does not
    // depend on where it lies.
    o.line(0, QStringLiteral("file"), QFileInfo(args.front()).fileName());
    // The form is judged from the path, not from what the loader found in the file.
    o.line(0, QStringLiteral("form"), IsOlderFormPath(args.front()) ? QStringLiteral("older") : QStringLiteral("newer"));
    o.line(0, QStringLiteral("folders"), QString::number(contents.folders.size()));
    // Raised before each call, so the first folder is shown as 1.
    int index = 0;
    for (Folder& f : contents.folders) {
        // Logs are shown in the order the program shows them after opening the file.
        for (auto& g : f.aGroups)
            SortGroupByTime(g);
        DumpFolder(o, ++index, f);
    }
    // The single point of output, reached only after all folders have been sorted and described.
    o.write();
    return 0;
}

CliRegistrar reg({"dump", "dump FILE          outline of every folder of a .cd3/.cd5 data file", &CmdDump});

} // namespace
