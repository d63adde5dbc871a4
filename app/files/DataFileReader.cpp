// Reading the data file grammar: header, folder, location, reading, group, measurement
// (common and newer-form part) and octave blocks, in file order.
#include "files/DataFileFormat.h"
#include "files/DataFileLines.h"
#include "files/DataNumbers.h"
#include "files/TextCodec1252.h"

#include <string>

namespace {

// Thrown from any depth of the reading code and caught in one place, ParseDataFile, so the block
// readers carry no status of their own. It holds only the text; the line number is taken from the
// Reader when the failure is caught.
struct ReadFailure {
    QString description;
};

// The cut is made on bytes before decoding. That cannot split a character, because code page 1252
// uses one byte for each.
QString Quoted(std::string_view s) {
    constexpr size_t kMax = 40; // enough to recognise the value, short enough for a message box
    QString t = DecodeCp1252(s.substr(0, kMax));
    if (s.size() > kMax)
        t += QStringLiteral("...");
    return QStringLiteral("\"") + t + QStringLiteral("\"");
}

// Comma-delimited item of a line; scratch holds it only when doubled quotes had to be undone.
std::string_view ItemOf(std::string_view line, std::string& scratch) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // A quoted value keeps its commas and outer blanks. Without doubled quotes the result is a
    // view into the line itself. A missing closing quote makes the value run to the end of the
    // line.
    if (i < line.size() && line[i] == '"') {
        const size_t start = i + 1;
        size_t j = start;
        bool copied = false;
        while (j < line.size()) {
            if (line[j] == '"') {
                if (j + 1 < line.size() && line[j + 1] == '"') {
                    // The first doubled quote forces a copy: scratch takes everything since the
                    // opening quote, and later characters are then added one by one. For "a ""b"",
                    // c",x scratch starts as the a and its blank and ends as a "b", c.
                    if (!copied) {
                        scratch.assign(line.data() + start, j - start);
                        copied = true;
                    }
                    scratch.push_back('"');
                    j += 2;
                    continue;
                }
                break;
            }
            if (copied)
                scratch.push_back(line[j]);
            ++j;
        }
        // What follows the closing quote up to the next comma is discarded.
        return copied ? std::string_view(scratch) : line.substr(start, j - start);
    }
    // An unquoted value ends at the first comma and loses the blanks on both sides, so a line of
    // two blanks, ab, a blank and ,x gives ab. Quotes further inside are ordinary characters here.
    size_t end = i;
    while (end < line.size() && line[end] != ',')
        ++end;
    while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return line.substr(i, end - i);
}

class Reader {
public:
    Reader(DataFileLines& lines, bool olderForm) : lines_(lines), older_(olderForm) {}

    int line() const { return line_; }

    // Valid until the next call.
    std::string_view nextLine() {
        ++line_;
        std::string_view l;
        if (!lines_.next(l))
            throw ReadFailure{QStringLiteral("Input past end of file")};
        return l;
    }

    void skipLine() { nextLine(); }
    // Takes the line whole, with commas and quotes as they stand, as the counterpart of
    // Writer::line. item() is the counterpart of Writer::item, which quotes. Using one for the
    // other would cut a name at its first comma or leave quotes in a value.
    QString line_text() { return DecodeCp1252(nextLine()); }
    std::string_view itemView() { return ItemOf(nextLine(), scratch_); }
    QString item() { return DecodeCp1252(itemView()); }
    QString fixedItem(int n) { return FixedText(item(), n); }

    // Only a value outside the type's range fails. Text that does not start with a number, or an
    // empty line, reads as 0, and fractions round with halves to even: 2.5 gives 2, 3.5 gives 4,
    // and 32767.5 rounds to 32768 and is refused.
    int16_t integer() {
        const auto v = itemView();
        int16_t out = 0;
        if (datanum::ParseInt16(v, out) != datanum::Status::Ok)
            throw OutOfRange(v);
        return out;
    }
    int32_t longInt() {
        const auto v = itemView();
        int32_t out = 0;
        if (datanum::ParseInt32(v, out) != datanum::Status::Ok)
            throw OutOfRange(v);
        return out;
    }
    float single() {
        const auto v = itemView();
        float out = 0;
        if (datanum::ParseSingle(v, out) != datanum::Status::Ok)
            throw OutOfRange(v);
        return out;
    }
    double dbl() { return doubleOf(itemView()); }
    // Separate from dbl() because the three VDV values share one line and are parsed from pieces
    // of it, not from a line each.
    static double doubleOf(std::string_view v) {
        double out = 0;
        if (datanum::ParseDouble(v, out) != datanum::Status::Ok)
            throw OutOfRange(v);
        return out;
    }
    // Loop bounds and the history size come from here, so a negative number must stop the read.
    // The int16_t range also caps each list at 32767 entries, which keeps the i + 1 numbering
    // within its type.
    int16_t count() {
        const auto v = itemView();
        int16_t n = 0;
        if (datanum::ParseInt16(v, n) != datanum::Status::Ok)
            throw OutOfRange(v);
        if (n < 0)
            throw ReadFailure{QStringLiteral("Negative count ") + Quoted(v)};
        return n;
    }

    // Public and static because ParseDataFile also needs it for the folder count. Quoted makes its
    // own copy of the text, so the failure stays usable after the line's view is gone.
    static ReadFailure OutOfRange(std::string_view v) {
        return ReadFailure{QStringLiteral("Number out of range ") + Quoted(v)};
    }

    Folder folder(const QString& groupBy, QStringList& warnings);

private:
    SurveyLocation location();
    LocationReading reading();
    MeasurementGroup group(QStringList& warnings);
    Measurement measurement(MeasurementGroup& group, QStringList& warnings);
    void newerPart(Measurement& m, MeasurementGroup& group);
    void history(Measurement& m, int16_t n);
    OctaveSnapshot octave();

    DataFileLines& lines_;
    bool older_;
    int line_ = 0;
    // Shared by the item methods. A view from itemView() may point in here and is overwritten by
    // the next item with doubled quotes, so it must be used or decoded before another line is
    // read.
    std::string scratch_;
};

// The lines carry no field names, so the order of the calls is the format and must stay in step
// with Writer::folder. One call too many or too few shifts every later value. groupBy comes from
// the header line and is the same for each folder of the file.
Folder Reader::folder(const QString& groupBy, QStringList& warnings) {
    Folder f;
    f.sGroupBy = groupBy;
    f.sName = item();
    // The second spare stands before the first in the file, and the writer keeps the same order.
    f.sSpare2 = item();
    f.sSpare1 = item();
    f.iSpare1 = integer();
    f.iSpare2 = integer();
    f.iSpare3 = integer();
    f.iSpare4 = integer();
    f.lSpare1 = longInt();
    f.lSpare2 = longInt();
    for (int i = 0, n = count(); i < n; ++i)
        f.aLocations.append(location());
    for (int i = 0, n = count(); i < n; ++i) {
        f.aGroups.append(group(warnings));
        // Replaces the number that group() read from the file with the group's position, starting
        // at 1.
        f.aGroups.at(f.aGroups.count()).iGroupNo = f.aGroups.count();
    }
    for (int i = 0, n = count(); i < n; ++i)
        f.aOctaves.append(octave());
    return f;
}

SurveyLocation Reader::location() {
    SurveyLocation loc;
    loc.sName = line_text();
    loc.iLocationNo = integer();
    loc.sNote = line_text();
    const int n = count();
    skipLine(); // "NA"
    for (int i = 0; i < n; ++i) {
        LocationReading r = reading();
        // Readings have no number in the file; they get their position, starting at 1.
        r.iNo = static_cast<int16_t>(i + 1);
        loc.aReadings.append(std::move(r));
    }
    return loc;
}

LocationReading Reader::reading() {
    LocationReading r;
    r.lHour = longInt();
    r.lMinute = longInt();
    r.iDay = integer();
    r.iMonth = integer();
    r.iYear = integer();
    r.sngValue = single();
    r.sDetector = item();
    r.sFilter = item();
    r.sQuantity = item();
    r.sSpare = fixedItem(1);
    r.sReadingType = fixedItem(3);
    r.sInclude = item();
    skipLine(); // "NA"
    skipLine(); // "NA"
    return r;
}

MeasurementGroup Reader::group(QStringList& warnings) {
    MeasurementGroup g;
    g.sName = line_text();
    g.iGroupNo = integer();
    g.sSpare = line_text();
    const int n = count();
    // The code follows the measurement count. The view is still valid for the message below
    // because no line is read in between.
    const auto code = itemView();
    g.iMode = ModeFromFileCode(DecodeCp1252(code));
    if (g.iMode == 0) // a group without a mode would have no place in the tree
        throw ReadFailure{QStringLiteral("Unknown measurement mode code ") + Quoted(code)};
    g.aMeasurements.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The group is passed along because newerPart() also stores a value in it.
        Measurement m = measurement(g, warnings);
        m.iNo = static_cast<int16_t>(i + 1);
        g.aMeasurements.append(std::move(m));
    }
    return g;
}

Measurement Reader::measurement(MeasurementGroup& group, QStringList& warnings) {
    Measurement m;
    m.sInclude = fixedItem(1);
    skipLine(); // the log's number; its position counts instead
    m.iStartHour = integer();
    m.iStartMinute = integer();
    m.iStartDay = integer();
    m.iStartMonth = integer();
    m.iStartYear = integer();
    m.dX = dbl();
    m.sOverloadX = fixedItem(1);
    m.dY = dbl();
    m.sOverloadY = fixedItem(1);
    m.dZ = dbl();
    m.sOverloadZ = fixedItem(1);
    m.lExpHours = longInt();
    m.lExpMinutes = longInt();

    const auto dur = itemView();
    // Six characters are two each for hours, minutes and seconds: 013015 gives 1, 30 and 15. Any
    // other length leaves the three fields at their initial values without an error.
    if (dur.size() == 6) {
        int16_t* parts[3] = {&m.iDurHours, &m.iDurMinutes, &m.iDurSeconds};
        for (size_t k = 0; k < 3; ++k)
            if (!datanum::ParseWholeInt16(dur.substr(k * 2, 2), *parts[k]))
                throw ReadFailure{QStringLiteral("Duration is not numeric ") + Quoted(dur)};
    }

    // Kept as read. The number of history samples comes from the count in newerPart(), not from
    // this value.
    m.lHistoryBytes = longInt();

    const QString vdvItem = item();
    const QStringList vdv = vdvItem.split(QLatin1Char('/'));
    // One item holds the three axes, so 0.5/1.25/2 gives X 0.5, Y 1.25 and Z 2. With fewer than
    // three parts the values keep their initial state. A first part that is not a number only adds
    // a warning, and reading goes on, since the line has been consumed either way.
    if (vdv.size() >= 3) {
        // The byte array needs a name: the string_view made from it owns nothing and must not
        // outlive it.
        const QByteArray first = vdv[0].toLatin1();
        if (datanum::IsNumeric(std::string_view(first.constData(), static_cast<size_t>(first.size())))) {
            double* dst[3] = {&m.dVdvX, &m.dVdvY, &m.dVdvZ};
            for (int k = 0; k < 3; ++k) {
                const QByteArray part = vdv[k].toLatin1();
                *dst[k] = doubleOf(std::string_view(part.constData(), static_cast<size_t>(part.size())));
            }
        } else {
            warnings << QStringLiteral("Error. Non-numeric value found in file");
        }
    }

    m.sNote = line_text();

    // An older file goes straight from the note to the next measurement, so these two fields are
    // set here instead of read. Calling newerPart() would consume the lines of the following
    // blocks.
    if (older_) {
        m.iUnits = 2;
        m.iIntegration = 0;
    } else {
        newerPart(m, group);
    }
    return m;
}

void Reader::newerPart(Measurement& m, MeasurementGroup& group) {
    m.sSerialNo = item();
    m.sCalDue = item();
    m.sLogLabel = item();
    m.sRecord = item();
    m.sEmployee = item();
    m.sTool = item();
    m.sLocation = item();
    m.iRange = integer();
    m.iUnits = integer();
    m.iIntegration = integer();
    // The group block has no line for this, so the group takes it from its measurements, and the
    // last one read decides.
    group.iIntegration = m.iIntegration;
    for (auto& w : m.aiWeighting)
        w = integer();
    for (auto& f : m.aiFilter)
        f = integer();
    m.iSensitivity = integer();
    m.iStartSecond = integer();
    m.iSpare1 = integer();
    m.iStopHour = integer();
    m.iStopMinute = integer();
    m.iStopSecond = integer();
    m.iSpare2 = integer();
    m.iStopDay = integer();
    m.iStopMonth = integer();
    m.iStopYear = integer();
    m.iSpare3 = integer();
    m.iHistoryInterval = integer();
    m.iSpare4 = integer();
    for (auto& v : m.adSecondA)
        v = dbl();
    for (auto& v : m.adAxisOriginal)
        v = dbl();
    for (auto& v : m.adSecondB)
        v = dbl();
    // The count line stands directly before the nine history lines and is read first, as the
    // argument.
    history(m, count());
    m.sVersion = item();
    m.sInstrument = item();
    m.iHistoryKind = integer();
    m.sPicture = item();
    // The placeholder stands for no picture and is not kept as a name.
    if (m.sPicture == QLatin1String("TBA"))
        m.sPicture.clear();
    m.dExtra = dbl();
    m.sApplication = item();
    for (int k = 0; k < 4; ++k)
        skipLine(); // "TBA"
}

// Nine lines, one parameter of one axis each: X p1, Y p1, Z p1, X p2, ... Values are
// joined by "/" (a decimal comma inside is read as a point) or, in old files, by ",".
void Reader::history(Measurement& m, int16_t n) {
    // An empty history still occupies nine lines, which must be consumed or the version and all
    // that follows would be read from the wrong lines.
    if (n == 0) {
        for (int k = 0; k < 9; ++k)
            skipLine(); // "TBA"
        return;
    }
    m.aHistory.resize(static_cast<size_t>(n));
    // Declared outside the loop because l may be a view into it while the values are parsed.
    std::string fixed;
    for (int k = 0; k < 9; ++k) {
        std::string_view l = nextLine();
        // Axis changes fastest: k = 5 gives axis 2 and parameter 1, the second parameter of Z.
        const int axis = k % 3;
        const int param = k / 3;
        char sep = ',';
        // A slash anywhere decides the separator for the whole line. 1,5/2,5 becomes 1.5/2.5 and
        // gives two values, while 1.5,2.5 has no slash and is split at the comma.
        if (l.find('/') != std::string_view::npos) {
            sep = '/';
            if (l.find(',') != std::string_view::npos) {
                fixed.assign(l);
                for (char& c : fixed)
                    if (c == ',')
                        c = '.';
                l = fixed;
            }
        }
        size_t pos = 0;
        for (int i = 0; i < n; ++i) {
            // After the last value pos is one past the size, so a further value fails: 1/2/3 with
            // four expected stops at i = 3. After a trailing separator pos equals the size, and
            // the empty text reads as 0. An empty line needs its own test because pos is still 0
            // there. Values beyond n are ignored.
            if (pos > l.size() || l.empty())
                throw ReadFailure{QStringLiteral("Time history line has %1 values where %2 are expected")
                                      .arg(i)
                                      .arg(n)};
            size_t stop = l.find(sep, pos);
            if (stop == std::string_view::npos)
                stop = l.size();
            float v = 0;
            const auto text = l.substr(pos, stop - pos);
            if (datanum::ParseSingle(text, v) != datanum::Status::Ok)
                throw OutOfRange(text);
            m.aHistory[static_cast<size_t>(i)].at(axis, param) = v;
            pos = stop + 1;
        }
    }
}

OctaveSnapshot Reader::octave() {
    OctaveSnapshot o;
    o.sName = line_text();
    o.iDay = integer();
    o.iMonth = integer();
    o.iYear = integer();
    o.lHour = longInt();
    o.lMinute = longInt();
    for (auto& b : o.asngBand)
        b = single();
    // These texts are whole lines, not items, matching Writer::octave; the quantity is brought to
    // three characters afterwards.
    o.sQuantity = FixedText(line_text(), 3);
    o.sFilter = line_text();
    o.sRange = line_text();
    o.sNote = line_text();
    return o;
}

void ParseHeaderItem(const QString& headerItem, DataFileHeader& header) {
    // Splits at the first slash only: 2/A/B gives the count 2 and the grouping A/B. The count
    // stays text here, and ParseDataFile converts and checks it.
    const qsizetype slash = headerItem.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        header.sFolderCount = headerItem.left(slash);
        header.sGroupBy = headerItem.mid(slash + 1);
    } else {
        header.sFolderCount = headerItem;
        header.sGroupBy = QStringLiteral("Employee");
    }
}

} // namespace

// Without a slash lastIndexOf gives -1, so mid starts at 0 and returns the whole path.
QString DataFileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

bool IsOlderFormPath(const QString& path) {
    // Only the file name is tested, so a directory with .cd3 in its name does not count. The match
    // may be anywhere in the name: a.CD3.bak is older form too.
    return DataFileNameOf(path).contains(QLatin1String(".cd3"), Qt::CaseInsensitive);
}

int16_t ModeFromFileCode(const QString& code) {
    if (code == QLatin1String("1"))
        return ModeHAV;
    // Two codes share this mode, and FileCodeFromMode writes it back as 2, so a 3 does not survive
    // a save.
    if (code == QLatin1String("2") || code == QLatin1String("3"))
        return ModeWBV;
    if (code == QLatin1String("4"))
        return ModeSingle;
    if (code == QLatin1String("5"))
        return ModeCustom;
    return 0;
}

// Reads just the first line and does not check the folder count. It returns false only when there
// is no line at all, and header is then left as it was.
bool ParseDataFileHeader(DataFileLines& lines, DataFileHeader& header) {
    std::string scratch;
    std::string_view first;
    if (!lines.next(first))
        return false;
    ParseHeaderItem(DecodeCp1252(ItemOf(first, scratch)), header);
    return true;
}

bool ParseDataFileHeader(std::string_view bytes, DataFileHeader& header) {
    MemoryLines lines(bytes);
    return ParseDataFileHeader(lines, header);
}

bool ParseDataFile(std::string_view bytes, bool olderForm, DataFileContents& out, DataFileError& error) {
    MemoryLines lines(bytes);
    return ParseDataFile(lines, olderForm, out, error);
}

bool ParseDataFile(DataFileLines& lines, bool olderForm, DataFileContents& out, DataFileError& error) {
    out = DataFileContents{};
    // Declared before the try so that the handler can still ask it for the line number.
    Reader r(lines, olderForm);
    try {
        ParseHeaderItem(r.item(), out.header);
        int16_t folders = 0;
        const QByteArray countText = out.header.sFolderCount.toLatin1();
        // Text without a number parses as 0 here and is then refused by the test for at least one
        // folder.
        if (datanum::ParseInt16(std::string_view(countText.constData(), static_cast<size_t>(countText.size())),
                                folders) != datanum::Status::Ok)
            throw Reader::OutOfRange(std::string_view(countText.constData(), static_cast<size_t>(countText.size())));
        // An open that reads nothing would look like success with nothing to show.
        if (folders < 1)
            throw ReadFailure{QStringLiteral("The file holds no folder")};
        // At most 32767 folders: room for them all at once, not a chain of ever larger copies
        // that a file of many folders would leave behind in memory.
        out.folders.reserve(static_cast<size_t>(folders));
        // Each folder begins on the line after the previous one ends. Lines after the last counted
        // folder are not read.
        for (int i = 0; i < folders; ++i)
            out.folders.push_back(r.folder(out.header.sGroupBy, out.warnings));
    } catch (const ReadFailure& f) {
        error.description = f.description;
        error.line = r.line();
        // Messages shown before the failure were shown; keep them for the caller.
        QStringList warnings = std::move(out.warnings);
        // The result is all or nothing: folders already read and the header are dropped, and only
        // the warnings survive.
        out = DataFileContents{};
        out.warnings = std::move(warnings);
        return false;
    }
    return true;
}
