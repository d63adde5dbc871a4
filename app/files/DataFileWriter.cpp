// Writing one folder in the data file grammar; see DataFileFormat.h for the quoting rule.
#include "files/DataFileFormat.h"
#include "files/DataFileLines.h"
#include "files/DataNumbers.h"
#include "files/TextCodec1252.h"

#include <algorithm>
#include <cstring>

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

// Formats into one buffer that is reused: with a sink, every full block goes on to it (a
// large file never stands whole in memory); without one the buffer grows to the whole file.
class Writer {
public:
    Writer(bool olderForm, DataFileSink sink) : older_(olderForm), sink_(std::move(sink)) {}
    // Without a sink: the whole file.
    QByteArray take() {
        buf_.truncate(static_cast<qsizetype>(used_));
        return std::move(buf_);
    }
    // With a sink: hands on the rest; false when the sink refused any block.
    bool finish() {
        flush();
        return !failed_;
    }
    void reserve(qsizetype n) { buf_.resize(std::max(buf_.size(), n)); }

    void endLine() {
        char* p = room(2);
        p[0] = '\r';
        p[1] = '\n';
        used_ += 2;
    }
    void text(const QString& s) { wrote(WriteCp1252(room(static_cast<size_t>(s.size())), s)); }
    void line(const QString& s) {
        text(OneLine(s));
        endLine();
    }
    void item(const QString& s) {
        const QString t = OneLine(s);
        if (NeedsQuotes(t)) {
            QString q = t;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            text(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            text(t);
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
            text(t);
            endLine();
        }
    }
    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    void raw(const char* s) {
        const size_t n = std::strlen(s);
        std::memcpy(room(n), s, n);
        used_ += n;
        endLine();
    }
    // A number through one of the datanum Write functions, straight into the buffer.
    template <typename Write, typename V> void numberText(Write write, V v) { wrote(write(room(kNumber), v)); }
    void integer(int64_t v) {
        numberText(datanum::WriteInteger, v);
        endLine();
    }
    void single(float v) {
        numberText(datanum::WriteSingle, v);
        endLine();
    }
    void dbl(double v) {
        numberText(datanum::WriteDouble, v);
        endLine();
    }
    void bare(int64_t v) {
        numberText(datanum::WriteBare, v);
        endLine();
    }

    void folder(const Folder& f);

private:
    static constexpr size_t kNumber = datanum::kMaxNumberText;
    static constexpr size_t kBlock = size_t(1) << 20; // what goes on to a sink at a time

    // Room for n more bytes at the end of what is written.
    char* room(size_t n) {
        if (static_cast<size_t>(buf_.size()) - used_ < n)
            grow(n);
        return buf_.data() + used_;
    }
    void wrote(char* end) { used_ = static_cast<size_t>(end - buf_.data()); }
    void grow(size_t n) {
        if (sink_ && used_ >= kBlock)
            flush();
        const size_t need = used_ + n;
        if (static_cast<size_t>(buf_.size()) < need)
            buf_.resize(static_cast<qsizetype>(std::max({need, 2 * static_cast<size_t>(buf_.size()), kBlock + n})));
    }
    void flush() {
        if (!sink_ || used_ == 0)
            return;
        if (!failed_ && !sink_(buf_.constData(), static_cast<qsizetype>(used_)))
            failed_ = true; // the rest is formatted for nothing, but stays valid
        used_ = 0;
    }

    void location(const SurveyLocation& loc);
    void reading(const LocationReading& r);
    void group(const MeasurementGroup& g);
    void measurement(const Measurement& m, int16_t number);
    void newerPart(const Measurement& m);
    void history(const Measurement& m);
    void octave(const OctaveSnapshot& o);

    bool older_;
    DataFileSink sink_;
    QByteArray buf_; // [0, used_) is written; the rest is room
    size_t used_ = 0;
    bool failed_ = false;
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
    raw(FileCodeFromMode(g.iMode).constData());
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
    numberText(datanum::WriteTwoDigits, m.iDurHours);
    numberText(datanum::WriteTwoDigits, m.iDurMinutes);
    numberText(datanum::WriteTwoDigits, m.iDurSeconds);
    endLine();
    bare(m.lHistoryBytes);
    const double vdv[3] = {m.dVdvX, m.dVdvY, m.dVdvZ};
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            put('/');
        numberText(datanum::WriteDouble, vdv[k]);
    }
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
    integer(m.iHistoryCount());
    history(m);
    item(m.sVersion);
    item(m.sInstrument);
    bare(m.iHistoryKind);
    item(m.sPicture);
    dbl(m.dExtra);
    item(m.sApplication);
    for (int k = 0; k < 4; ++k)
        raw("TBA");
}

// Nine lines of values joined by "/"; a large file is almost all of these.
void Writer::history(const Measurement& m) {
    const qsizetype n = m.aHistory.size();
    if (n == 0) {
        for (int k = 0; k < 9; ++k)
            raw("TBA");
        return;
    }
    const TimeHistorySample* samples = m.aHistory.constData();
    for (int k = 0; k < 9; ++k) {
        const int axis = k % 3;
        const int param = k / 3;
        // Room for a whole line at once: one check per line instead of one per value.
        char* p = room(static_cast<size_t>(n) * (kNumber + 1));
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0)
                *p++ = '/';
            p = datanum::WriteFourDecimals(p, samples[i].at(axis, param));
        }
        wrote(p);
        endLine();
    }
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
    Writer w(olderForm, {});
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

bool FormatDataFile(const Folder& folder, bool olderForm, const DataFileSink& sink) {
    Writer w(olderForm, sink);
    w.folder(folder);
    return w.finish();
}
