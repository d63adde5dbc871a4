/*
 * Turns scenario text into a DownloadScenario, and its logs into the byte records a meter would
 * send. Parsing goes line by line: a key is routed to the meter's fields or, after a [log] line,
 * to the newest log's, and small converters refuse what they cannot read whole. The result grows
 * in a local object and is handed over only after the last line, so a failed parse leaves the
 * caller's scenario as it was. The encoders place a SimLog's fields at fixed offsets, low byte
 * first.
 */
#include "DownloadScenario.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tremora::sim {

namespace {

// Carriage returns count as blanks, so files with CRLF line ends parse like those with LF.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return std::string(s.substr(b, e - b));
}

bool ToInt(const std::string& v, int32_t& out) {
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    // The end check refuses trailing text such as 12x. strtoll clamps a number too big for long
    // long to its limit, so the 32-bit range check refuses that too.
    if (v.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        return false;
    out = static_cast<int32_t>(n);
    return true;
}

bool ToDoubles(const std::string& v, double* out, int count) {
    std::istringstream in(v);
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            return false;
    // Anything left after count numbers is an error: with a count of 3, both "1 2" and "1 2 3 4"
    // fail. Numbers read before a failure are already stored, which does no harm as the parser
    // then drops its working copy.
    std::string rest;
    return !(in >> rest);
}

// "dd/mm/yy hh:mm:ss"
bool ToClock(const std::string& v, SimClock& c) {
    unsigned d, mo, y, h, mi, s;
    char tail;
    // The %c catches trailing text by making sscanf return 7 instead of 6. Below, only the byte
    // range is checked, not the calendar, so 99/99/99 passes as a date.
    if (std::sscanf(v.c_str(), "%u/%u/%u %u:%u:%u %c", &d, &mo, &y, &h, &mi, &s, &tail) != 6)
        return false;
    if (d > 255 || mo > 255 || y > 255 || h > 255 || mi > 255 || s > 255)
        return false;
    c = {uint8_t(s), uint8_t(mi), uint8_t(h), uint8_t(d), uint8_t(mo), uint8_t(y)};
    return true;
}

// Needs four bytes of room from at on; the vector is not grown. 4711, which is 0x1267, becomes 67
// 12 00 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

void PutDouble(std::vector<uint8_t>& b, size_t at, double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

bool SetLogField(SimLog& log, const std::string& key, const std::string& v) {
    int32_t n = 0;
    if (key == "model")
        return ToInt(v, log.model);
    if (key == "serial")
        return ToInt(v, log.serial);
    if (key == "firmware")
        return ToInt(v, log.firmware);
    if (key == "units")
        return ToInt(v, log.units);
    if (key == "range")
        return ToInt(v, log.range);
    if (key == "integration")
        return ToInt(v, log.integration);
    if (key == "weighting")
        return ToInt(v, log.weighting);
    if (key == "application")
        return ToInt(v, log.application);
    if (key == "length")
        return ToInt(v, log.length);
    if (key == "duration") {
        if (!ToInt(v, n) || n < 0)
            return false;
        log.duration = uint32_t(n);
        return true;
    }
    if (key == "start")
        return ToClock(v, log.start);
    if (key == "end")
        return ToClock(v, log.end);
    if (key == "x")
        return ToDoubles(v, &log.result[0], 1);
    if (key == "y")
        return ToDoubles(v, &log.result[1], 1);
    if (key == "z")
        return ToDoubles(v, &log.result[2], 1);
    if (key == "b")
        return ToDoubles(v, log.setB.data(), 3);
    if (key == "a")
        return ToDoubles(v, log.setA.data(), 3);
    if (key == "extra")
        return ToDoubles(v, &log.extra, 1);
    if (key == "overload") {
        double f[3];
        if (!ToDoubles(v, f, 3))
            return false;
        for (int i = 0; i < 3; ++i)
            log.overload[size_t(i)] = int32_t(f[i]);
        return true;
    }
    if (key == "name") {
        // The data record has eight bytes for the name, so a longer one is refused here rather
        // than cut later.
        if (v.size() > 8)
            return false;
        log.name = v;
        return true;
    }
    if (key == "caldue") {
        unsigned d, m, y;
        char tail;
        if (std::sscanf(v.c_str(), "%u/%u/%u %c", &d, &m, &y, &tail) != 3 || d > 255 || m > 255 || y > 255)
            return false;
        log.calDay = uint8_t(d);
        log.calMonth = uint8_t(m);
        log.calYear = uint8_t(y);
        return true;
    }
    // Unknown keys end here and get the same message as a bad value. Meter-only keys such as fault
    // therefore fail after the first [log].
    return false;
}

bool SetMeterField(DownloadScenario& s, const std::string& key, const std::string& v) {
    if (key == "model")
        return ToInt(v, s.model);
    if (key == "serial")
        return ToInt(v, s.serial);
    if (key == "firmware")
        return ToInt(v, s.firmware);
    if (key == "fault") {
        // Reset first, so that a later fault line does not keep the count of an earlier
        // stop-after.
        s.faultArg = 0;
        if (v == "none")
            s.fault = DownloadFault::None;
        else if (v == "silent")
            s.fault = DownloadFault::Silent;
        else if (v == "short-identify")
            s.fault = DownloadFault::ShortIdentify;
        else if (v == "short-header")
            s.fault = DownloadFault::ShortHeader;
        else if (v == "zero-logs")
            s.fault = DownloadFault::ZeroLogs;
        else if (v.rfind("stop-after:", 0) == 0) {
            s.fault = DownloadFault::StopAfter;
            // The prefix has 11 characters, so stop-after:3 leaves "3". A missing or negative
            // number fails the line.
            return ToInt(v.substr(11), s.faultArg) && s.faultArg >= 0;
        } else
            return false;
        return true;
    }
    return false;
}

} // namespace

bool ParseDownloadScenario(std::string_view text, DownloadScenario& out, std::string& error) {
    DownloadScenario s;
    SimLog* log = nullptr;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string line = Trim(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        // Without a further newline, size + 1 ends the loop, so a last line needs no terminator.
        // Empty text counts as one blank line and gives a scenario of defaults.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // A # counts only at the start of a line; after a value it is read as part of the value.
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "[log]") {
            s.logs.emplace_back();
            // Taken anew after each emplace_back, since a growing vector may move its logs and
            // leave the old pointer dangling.
            log = &s.logs.back();
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = "line " + std::to_string(lineNo) + ": expected key = value";
            return false;
        }
        const std::string key = Trim(std::string_view(line).substr(0, eq));
        const std::string value = Trim(std::string_view(line).substr(eq + 1));
        const bool ok = log ? SetLogField(*log, key, value) : SetMeterField(s, key, value);
        if (!ok) {
            error = "line " + std::to_string(lineNo) + ": bad value for '" + key + "'";
            return false;
        }
    }
    out = std::move(s);
    return true;
}

bool LoadDownloadScenario(const std::string& path, DownloadScenario& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseDownloadScenario(ss.str(), out, error);
}

std::vector<uint8_t> LogHeaderBytes(const SimLog& log) {
    std::vector<uint8_t> h(56, 0);
    Put32(h, 0, uint32_t(log.length));
    Put32(h, 4, uint32_t(log.firmware));
    Put32(h, 8, uint32_t(log.model));
    Put32(h, 12, uint32_t(log.serial));
    Put32(h, 16, uint32_t(log.range));
    Put32(h, 20, uint32_t(log.integration));
    Put32(h, 24, uint32_t(log.weighting));
    Put32(h, 28, uint32_t(log.application));
    Put32(h, 32, uint32_t(log.units));
    const uint8_t clock[6] = {log.start.second, log.start.minute, log.start.hour,
                              log.start.day,    log.start.month,  log.start.year};
    std::memcpy(&h[36], clock, 6);
    // Bytes 42 to 44 and 48 to 55 are not written and stay zero.
    h[45] = log.calDay;
    h[46] = log.calMonth;
    h[47] = log.calYear;
    return h;
}

std::vector<uint8_t> LogImage(const SimLog& log) {
    // Compared as signed before the cast, so a length of 52 or less, even a negative one, gives
    // the header part alone.
    const size_t size = log.length > 52 ? size_t(log.length) : 52;
    // The buffer holds the whole data record even for a short log, so the fixed-offset writes
    // below stay inside it; the final resize cuts it back. A length of 100 is built in 188 bytes
    // and returned as 100.
    std::vector<uint8_t> img(std::max<size_t>(size, 52 + 136), 0);
    const std::vector<uint8_t> header = LogHeaderBytes(log);
    std::memcpy(img.data(), header.data(), 52);
    const size_t b = 52;
    const uint8_t clock[6] = {log.end.second, log.end.minute, log.end.hour, log.end.day, log.end.month, log.end.year};
    std::memcpy(&img[b], clock, 6);
    Put32(img, b + 8, log.duration);
    for (size_t a = 0; a < 3; ++a) {
        PutDouble(img, b + 16 + 8 * a, log.result[a]);
        PutDouble(img, b + 40 + 8 * a, log.setB[a]);
        PutDouble(img, b + 64 + 8 * a, log.setA[a]);
        Put32(img, b + 112 + 4 * a, uint32_t(log.overload[a]));
    }
    PutDouble(img, b + 104, log.extra);
    // A shorter name is followed by zeros; one of eight characters fills the field without a
    // terminator. The limit also covers logs that did not come from the parser.
    std::memcpy(&img[b + 124], log.name.data(), std::min<size_t>(log.name.size(), 8));
    for (size_t i = b + 136; i < img.size(); ++i)
        img[i] = uint8_t(i * 7 + 3); // stands for the time history
    img.resize(size);
    return img;
}

DownloadScenario GeneratedScenario(int logCount, int32_t logLength) {
    DownloadScenario s;
    for (int k = 0; k < logCount; ++k) {
        SimLog log;
        log.length = logLength;
        // The remainders keep each part in range however many logs are asked for: k = 41 starts at
        // 09:11:41 on day 14.
        log.start = {uint8_t(k % 60), uint8_t(10 + k % 40), 9, uint8_t(1 + k % 28), 3, 24};
        log.end = log.start;
        log.end.hour = 10;
        log.duration = 3600;
        log.result = {1.0 + k, 2.0 + k, 3.0 + k};
        log.name = "LOG" + std::to_string(k + 1);
        s.logs.push_back(log);
    }
    return s;
}

}  // namespace tremora::sim
