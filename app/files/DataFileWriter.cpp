// Writing one folder in the data file grammar; see DataFileFormat.h for the quoting rule.
#include "files/DataFileFormat.h"
#include "files/DataNumbers.h"
#include "files/TextCodec1252.h"

#include <vector>

namespace {

bool IsDeleted(const QString& sDeleted) { return sDeleted == QLatin1String("D"); }

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// A line break inside a text would split the value over two lines and shift every later
// line of the file, so it is written as a blank.
QString OneLine(const QString& s) {
    if (!s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')))
        return s;
    QString t = s;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

bool NeedsQuotes(const QString& s) {
    if (s.isEmpty())
        return false;
    return s.contains(QLatin1Char(',')) || IsBlank(s.front()) || IsBlank(s.back()) || s.front() == QLatin1Char('"');
}

class Writer {
public:
    explicit Writer(bool olderForm) : older_(olderForm) {}
    QByteArray take() { return std::move(out_); }
    void reserve(qsizetype n) { out_.reserve(n); }

    void endLine() { out_.append("\r\n"); }
    void line(const QString& s) {
        AppendCp1252(out_, OneLine(s));
        endLine();
    }
    void item(const QString& s) {
        const QString t = OneLine(s);
        if (NeedsQuotes(t)) {
            QString q = t;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out_.append('"');
            AppendCp1252(out_, q);
            out_.append('"');
        } else {
            AppendCp1252(out_, t);
        }
        endLine();
    }
    // Trailing pad blanks come back on reading, so only the text before them decides quoting.
    void fixedItem(const QString& s, int n) {
        QString t = FixedText(OneLine(s), n);
        qsizetype end = t.size();
        while (end > 0 && t.at(end - 1) == QLatin1Char(' '))
            --end;
        const QString core = t.left(end);
        if (NeedsQuotes(core))
            item(t);
        else {
            AppendCp1252(out_, t);
            endLine();
        }
    }
    void raw(const char* s) {
        out_.append(s);
        endLine();
    }
    void integer(int64_t v) {
        datanum::AppendInteger(out_, v);
        endLine();
    }
    void single(float v) {
        datanum::AppendSingle(out_, v);
        endLine();
    }
    void dbl(double v) {
        datanum::AppendDouble(out_, v);
        endLine();
    }
    void bare(int64_t v) {
        datanum::AppendBare(out_, v);
        endLine();
    }

    void folder(const Folder& f);

private:
    void location(const SurveyLocation& loc);
    void reading(const LocationReading& r);
    void group(const MeasurementGroup& g);
    void measurement(const Measurement& m, int16_t number);
    void newerPart(const Measurement& m);
    void octave(const OctaveSnapshot& o);

    bool older_;
    QByteArray out_;
};

template <typename C> int16_t LiveCount(const C& items) {
    int16_t n = 0;
    for (const auto& x : items)
        if (!IsDeleted(x.sDeleted))
            ++n;
    return n;
}

void Writer::folder(const Folder& f) {
    item(QStringLiteral("1/") + f.sGroupBy);
    item(f.sName);
    item(f.sSpare2);
    item(f.sSpare1);
    integer(f.iSpare1);
    integer(f.iSpare2);
    integer(f.iSpare3);
    integer(f.iSpare4);
    integer(f.lSpare1);
    integer(f.lSpare2);
    integer(LiveCount(f.aLocations));
    for (const auto& loc : f.aLocations)
        if (!IsDeleted(loc.sDeleted))
            location(loc);
    integer(LiveCount(f.aGroups));
    for (const auto& g : f.aGroups)
        if (!IsDeleted(g.sDeleted))
            group(g);
    integer(LiveCount(f.aOctaves));
    for (const auto& o : f.aOctaves)
        if (!IsDeleted(o.sDeleted))
            octave(o);
}

void Writer::location(const SurveyLocation& loc) {
    line(loc.sName);
    integer(loc.iLocationNo);
    line(loc.sNote);
    integer(LiveCount(loc.aReadings));
    raw("NA");
    for (const auto& r : loc.aReadings)
        if (!IsDeleted(r.sDeleted))
            reading(r);
}

void Writer::reading(const LocationReading& r) {
    integer(r.lHour);
    integer(r.lMinute);
    integer(r.iDay);
    integer(r.iMonth);
    integer(r.iYear);
    single(r.sngValue);
    item(r.sDetector);
    item(r.sFilter);
    item(r.sQuantity);
    fixedItem(r.sSpare, 1);
    fixedItem(r.sReadingType, 3);
    item(r.sInclude);
    raw("NA");
    raw("NA");
}

void Writer::group(const MeasurementGroup& g) {
    line(g.sName);
    integer(g.iGroupNo);
    line(g.sSpare);
    integer(LiveCount(g.aMeasurements));
    out_.append(FileCodeFromMode(g.iMode));
    endLine();
    int16_t number = 0;
    for (const auto& m : g.aMeasurements)
        if (!IsDeleted(m.sDeleted))
            measurement(m, ++number);
}

void Writer::measurement(const Measurement& m, int16_t number) {
    fixedItem(m.sInclude, 1);
    integer(number);
    integer(m.iStartHour);
    integer(m.iStartMinute);
    integer(m.iStartDay);
    integer(m.iStartMonth);
    integer(m.iStartYear);
    dbl(m.dX);
    fixedItem(m.sOverloadX, 1);
    dbl(m.dY);
    fixedItem(m.sOverloadY, 1);
    dbl(m.dZ);
    fixedItem(m.sOverloadZ, 1);
    integer(m.lExpHours);
    integer(m.lExpMinutes);
    datanum::AppendTwoDigits(out_, m.iDurHours);
    datanum::AppendTwoDigits(out_, m.iDurMinutes);
    datanum::AppendTwoDigits(out_, m.iDurSeconds);
    endLine();
    bare(m.lHistoryBytes);
    datanum::AppendDouble(out_, m.dVdvX);
    out_.append('/');
    datanum::AppendDouble(out_, m.dVdvY);
    out_.append('/');
    datanum::AppendDouble(out_, m.dVdvZ);
    endLine();
    line(m.sNote);
    if (!older_)
        newerPart(m);
}

void Writer::newerPart(const Measurement& m) {
    item(m.sSerialNo);
    item(m.sCalDue);
    item(m.sLogLabel);
    item(m.sRecord);
    item(m.sEmployee);
    item(m.sTool);
    item(m.sLocation);
    integer(m.iRange);
    integer(m.iUnits);
    integer(m.iIntegration);
    for (auto w : m.aiWeighting)
        integer(w);
    for (auto f : m.aiFilter)
        integer(f);
    integer(m.iSensitivity);
    integer(m.iStartSecond);
    integer(m.iSpare1);
    integer(m.iStopHour);
    integer(m.iStopMinute);
    integer(m.iStopSecond);
    integer(m.iSpare2);
    integer(m.iStopDay);
    integer(m.iStopMonth);
    integer(m.iStopYear);
    integer(m.iSpare3);
    integer(m.iHistoryInterval);
    integer(m.iSpare4);
    for (auto v : m.adSecondA)
        dbl(v);
    for (auto v : m.adAxisOriginal)
        dbl(v);
    for (auto v : m.adSecondB)
        dbl(v);
    const int16_t n = m.iHistoryCount();
    integer(n);
    if (n == 0) {
        for (int k = 0; k < 9; ++k)
            raw("TBA");
    } else {
        // Built in a plain buffer: a large file is almost all history values.
        std::vector<char> buf(static_cast<size_t>(n) * (datanum::kMaxFourDecimals + 1));
        for (int k = 0; k < 9; ++k) {
            const int axis = k % 3;
            const int param = k / 3;
            char* p = buf.data();
            for (int16_t i = 0; i < n; ++i) {
                if (i > 0)
                    *p++ = '/';
                p = datanum::WriteFourDecimals(p, m.aHistory[static_cast<size_t>(i)].at(axis, param));
            }
            out_.append(buf.data(), p - buf.data());
            endLine();
        }
    }
    item(m.sVersion);
    item(m.sInstrument);
    bare(m.iHistoryKind);
    item(m.sPicture);
    dbl(m.dExtra);
    item(m.sApplication);
    for (int k = 0; k < 4; ++k)
        raw("TBA");
}

void Writer::octave(const OctaveSnapshot& o) {
    line(o.sName);
    integer(o.iDay);
    integer(o.iMonth);
    integer(o.iYear);
    integer(o.lHour);
    integer(o.lMinute);
    for (auto b : o.asngBand)
        single(b);
    line(FixedText(o.sQuantity, 3));
    line(o.sFilter);
    line(o.sRange);
    line(o.sNote);
}

} // namespace

QByteArray FileCodeFromMode(int16_t mode) {
    switch (mode) {
    case ModeHAV:
        return QByteArrayLiteral("1");
    case ModeWBV:
        return QByteArrayLiteral("2");
    case ModeSingle:
        return QByteArrayLiteral("4");
    case ModeCustom:
        return QByteArrayLiteral("5");
    default:
        return {};
    }
}

QByteArray FormatDataFile(const Folder& folder, bool olderForm) {
    Writer w(olderForm);
    if (!olderForm) { // room for the histories up front: they are nearly all of a large file
        qsizetype samples = 0;
        for (const auto& g : folder.aGroups)
            for (const auto& m : g.aMeasurements)
                samples += m.iHistoryCount();
        w.reserve(samples * 9 * 8 + 4096);
    }
    w.folder(folder);
    return w.take();
}
