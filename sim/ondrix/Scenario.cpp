// Scenario file reader.
#include "Scenario.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The parser accepts just these names, and the instrument looks them up by the same literals. A
// new fault must be added here, or scenarios that use it fail to load.
const std::set<std::string> kFaults = {"never-ready", "garbage-code", "non-numeric", "few-items",
                                       "bad-date",    "no-marker",    "silent"};
// The call names that a "fail" line may give; they become the keys of the fails map.
const std::set<std::string> kCalls = {"SPI_GetNumDevices", "SPI_GetDeviceNameLocID", "SPI_OpenEx",
                                      "SPI_GetClock",      "SPI_InitDevice",         "SPI_Close",
                                      "SPI_Write",         "SPI_Read"};

// Carriage returns count as blanks because scenario files are opened in binary mode, so CRLF line
// ends would otherwise stay in the values. Blanks inside the text are kept.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return std::string(s.substr(b, e - b));
}

// The whole string must be a number, so "12x" fails. strtoll clamps an overflowing value to the
// limits of long long, which lie outside the ranges used in this file, so the range test rejects
// it. The output is written on success alone.
bool Int(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool Float(const std::string& s, float* out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // isfinite turns away "nan" and "inf" as well as numbers too large for a float, such as 1e50.
    if (*end || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;)
        w.push_back(x);
    return w;
}

// Takes exactly N words, with N deduced from the target array, and each must fit 16 bits. A
// failure at a later word leaves the earlier elements written; the parser then discards its whole
// working scenario.
template <size_t N, typename T> bool Ints(const std::string& s, std::array<T, N>* out) {
    const auto w = Words(s);
    if (w.size() != N)
        return false;
    for (size_t i = 0; i < N; ++i) {
        long long v;
        if (!Int(w[i], -32768, 32767, &v))
            return false;
        (*out)[i] = static_cast<T>(v);
    }
    return true;
}

// Same contract as Ints, including the partial write on failure.
template <size_t N> bool Floats(const std::string& s, std::array<float, N>* out) {
    const auto w = Words(s);
    if (w.size() != N)
        return false;
    for (size_t i = 0; i < N; ++i)
        if (!Float(w[i], &(*out)[i]))
            return false;
    return true;
}

// "yyyy-mm-dd hh:mm:ss"
bool Clock(const std::string& s, OndrixClock* c) {
    int y, mo, d, h, mi, se;
    char tail;
    // The extra %c catches trailing text: a clean match stops at six conversions, while
    // "2009-03-05 09:12:30x" gives seven and is refused.
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
        return false;
    // Days are checked against 31 whatever the month, so 2009-02-31 passes. The century is used
    // for this check and then dropped: 2009 is stored as 9.
    if (y < 1900 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59 || h < 0 ||
        mi < 0 || se < 0)
        return false;
    *c = {se, mi, h, d, mo, y % 100};
    return true;
}

} // namespace

// Builds the result in a local scenario and moves it to the output at the very end, so a failed
// parse leaves the caller's scenario unchanged. Parsing stops at the first bad line. The error
// pointer may be null.
bool ParseOndrixScenario(std::string_view text, OndrixScenario* out, std::string* error) {
    OndrixScenario sc;
    // Points at the log that log settings apply to, and is null until the first "log" line.
    OndrixLog* log = nullptr;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = Trim(line);
        // A # starts a comment just at the beginning of a line; later in the line it is part of
        // the value.
        if (t.empty() || t[0] == '#')
            continue;
        // The key ends at the first blank and the rest is the value, inner blanks included, so
        // "tool Pump P4" gives "Pump P4". A key alone gives an empty value, which text settings
        // accept.
        const size_t sp = t.find_first_of(" \t");
        const std::string key = t.substr(0, sp);
        const std::string val = sp == std::string::npos ? std::string() : Trim(t.substr(sp));
        long long n = 0;
        // Converter and instrument settings.
        if (key == "devices") {
            if (!Int(val, 0, 16, &n))
                return fail("devices needs a count 0..16");
            sc.devices = uint32_t(n);
        } else if (key == "instrument-device") {
            if (!Int(val, 0, 15, &n))
                return fail("instrument-device needs an index 0..15");
            sc.instrumentDevice = int(n);
        } else if (key == "fail") {
            const auto w = Words(val);
            long long status = 0, after = 0;
            // The size test comes first so that w[0] and w[1] exist when they are read. "fail
            // SPI_Read 4 after 10" stores status 4 and count 10; without "after" the count is 0. A
            // second line for the same call replaces the first.
            if (w.size() < 2 || !kCalls.count(w[0]) || !Int(w[1], 1, 1000, &status) ||
                (w.size() != 2 && (w.size() != 4 || w[2] != "after" || !Int(w[3], 0, 1000000, &after))))
                return fail("fail needs: <SPI call> <status> [after <calls>]");
            sc.fails[w[0]] = {uint32_t(status), uint32_t(after)};
        } else if (key == "short-read") {
            sc.shortRead = true;
        } else if (key == "serial") {
            sc.serial = val;
        } else if (key == "caldue") {
            sc.calDue = val;
        } else if (key == "version") {
            sc.version = val;
        } else if (key == "lead") {
            if (val == "none")
                sc.lead = OndrixLead::None;
            else if (val == "AA")
                sc.lead = OndrixLead::AA;
            else if (val == "02")
                sc.lead = OndrixLead::STX;
            else
                return fail("lead must be none, AA or 02");
        } else if (key == "ready") {
            if (val == "AC")
                sc.ready = OndrixReady::AC;
            else if (val == "AB")
                sc.ready = OndrixReady::AB;
            else if (val == "alternate")
                sc.ready = OndrixReady::Alternate;
            else
                return fail("ready must be AC, AB or alternate");
        } else if (key == "busy") {
            if (!Int(val, 0, 100000, &n))
                return fail("busy needs a count of polls");
            sc.busy = uint32_t(n);
        } else if (key == "stall-after") {
            if (!Int(val, 0, 100000000, &n))
                return fail("stall-after needs a byte count");
            sc.stallAfter = n;
        } else if (key == "fault") {
            if (!kFaults.count(val))
                return fail("unknown fault \"" + val + "\"");
            sc.faults.insert(val);
        } else if (key == "log") {
            // FindLog compares four bytes of the label, so a shorter one would be read past its
            // text.
            if (val.size() < 4)
                return fail("a log label has at least 4 characters");
            sc.logs.emplace_back();
            // Taken anew for each log, because growing the vector may move the logs and leave an
            // older pointer dangling.
            log = &sc.logs.back();
            log->label = val;
            // The default record number is the log's position counted from 1; a "record" line can
            // replace it.
            log->record = std::to_string(sc.logs.size());
        } else if (!log) {
            // The order of the chain matters: branches below this one use log without a check, so
            // a new log setting belongs after it and a converter or instrument setting before it.
            return fail("unknown setting \"" + key + "\" (log settings follow a log line)");
        } else if (key == "record") {
            log->record = val;
        } else if (key == "employee") {
            log->employee = val;
        } else if (key == "tool") {
            log->tool = val;
        } else if (key == "location") {
            log->location = val;
        } else if (key == "time") {
            log->time = val;
        } else if (key == "date") {
            log->date = val;
        } else if (key == "header") {
            // A "header" line without text still sets the optional, and so asks for an empty
            // header rather than the built one.
            log->rawHeader = val;
        } else if (key == "mode") {
            if (!Int(val, 0, 3, &n))
                return fail("mode must be 0..3");
            // The sample size is worked out from the mode when it is needed, so a mode line after
            // the samples still changes how many bytes each one counts for.
            log->mode = int(n);
        } else if (key == "range" || key == "integration" || key == "units" || key == "overload" ||
                   key == "sensitivity" || key == "spare3" || key == "spare4" || key == "historykind") {
            if (!Int(val, -32768, 32767, &n))
                return fail(key + " needs a 16-bit number");
            // The last choice, historyKind, has no test of its own, so a key added to the
            // condition above needs its own arm here too.
            int16_t* f = key == "range"         ? &log->range
                         : key == "integration" ? &log->integration
                         : key == "units"       ? &log->units
                         : key == "overload"    ? &log->overload
                         : key == "sensitivity" ? &log->sensitivity
                         : key == "spare3"      ? &log->spare3
                         : key == "spare4"      ? &log->spare4
                                                : &log->historyKind;
            *f = int16_t(n);
        } else if (key == "historybytes") {
            if (!Int(val, 0, 0xFFFFFFFFll, &n))
                return fail("historybytes needs a byte count");
            // A value of 0 counts as set and overrides the size computed from the samples.
            log->claimedHistoryBytes = uint32_t(n);
        } else if (key == "interval") {
            if (!Int(val, 0, 0xFFFFFFFFll, &n))
                return fail("interval needs a count of seconds");
            log->interval = uint32_t(n);
        } else if (key == "weighting") {
            if (!Ints(val, &log->weighting))
                return fail("weighting needs three numbers");
        } else if (key == "duration") {
            if (!Ints(val, &log->duration))
                return fail("duration needs hours, minutes and seconds");
        } else if (key == "exposure") {
            // Hours and minutes are separate fields of the log, so the pair is read into a local
            // array first.
            std::array<int16_t, 2> e{};
            if (!Ints(val, &e))
                return fail("exposure needs hours and minutes");
            log->expHours = e[0];
            log->expMinutes = e[1];
        } else if (key == "filter" || key == "axis" || key == "seta" || key == "setb" || key == "vdv") {
            std::array<float, 3>* f = key == "filter" ? &log->filter
                                      : key == "axis" ? &log->axis
                                      : key == "seta" ? &log->setA
                                      : key == "setb" ? &log->setB
                                                      : &log->vdv;
            if (!Floats(val, f))
                return fail(key + " needs three numbers");
        } else if (key == "start" || key == "stop") {
            if (!Clock(val, key == "start" ? &log->start : &log->stop))
                return fail(key + " needs yyyy-mm-dd hh:mm:ss");
        } else if (key == "sample") {
            const auto w = Words(val);
            // Starts at zero, so a three-number sample leaves the other six values at 0. Three or
            // nine are accepted whatever the mode is.
            std::array<float, 9> s{};
            if (w.size() != 3 && w.size() != 9)
                return fail("sample needs 3 or 9 numbers");
            for (size_t i = 0; i < w.size(); ++i)
                if (!Float(w[i], &s[i]))
                    return fail("sample needs numbers");
            log->samples.push_back(s);
        } else if (key == "samples") {
            if (!Int(val, 0, 32767, &n))
                return fail("samples needs a count 0..32767");
            // Makes a predictable ramp, appended to samples already there: sample 2 starts with
            // 0.02 + 0.1 = 0.12, and its next value is 0.22. The ramp starts over after 1000
            // samples. The limit on n holds per line, not per log.
            for (long long k = 0; k < n; ++k) {
                std::array<float, 9> s{};
                for (int j = 0; j < 9; ++j)
                    s[size_t(j)] = float(k % 1000) * 0.01f + float(j + 1) * 0.1f;
                log->samples.push_back(s);
            }
        } else {
            return fail("unknown setting \"" + key + "\"");
        }
    }
    // Checked after the loop because the two settings may come in either order. With 2 devices,
    // index 2 is refused; the default -1 passes, and with no devices the test is skipped. The
    // message carries the number of the last line read.
    if (sc.instrumentDevice >= int(sc.devices) && sc.devices > 0)
        return fail("instrument-device is not below devices");
    *out = std::move(sc);
    return true;
}

// Reads the whole file and leaves the syntax to ParseOndrixScenario. An empty file is valid and
// gives the default settings with no logs.
bool LoadOndrixScenario(const std::string& path, OndrixScenario* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string e;
    if (!ParseOndrixScenario(text.str(), out, &e)) {
        if (error)
            *error = path + ": " + e;
        return false;
    }
    return true;
}

OndrixScenario DefaultOndrixScenario() {
    // The demonstration goes through the same parser as a scenario file, so it must follow the
    // same rules. The newline right after the opening bracket is skipped as a blank line. Its
    // three logs use modes 0, 1 and 2, so both sample sizes occur.
    static const char* kDemo = R"(
log 0001
record 7
employee J Smith
tool Breaker
location North yard
time 09:12:30
date 05/03/2009
mode 0
range 1
integration 2
weighting 1 1 1
filter 1 1 1
sensitivity 100
start 2009-03-05 09:12:30
stop 2009-03-05 09:42:30
duration 0 30 0
interval 60
axis 2.5 3.25 1.75
seta 2.4 3.1 1.7
setb 2.6 3.4 1.8
exposure 2 30
vdv 4.5 5.25 3.75
samples 30
log 0002
record 12
employee A Jones
tool Dumper
location Quarry
time 13:05:00
date 06.03.2009
mode 1
integration 2
weighting 2 2 3
start 2009-03-06 13:05:00
stop 2009-03-06 14:05:00
duration 1 0 0
interval 60
axis 0.45 0.52 0.61
vdv 6.1 7.2 8.4
samples 60
log 0003
record 3
employee
tool Pump P4
location Plant room
time 08:00:00
date 07/03/2009
mode 2
integration 0
units 0
start 2009-03-07 08:00:00
stop 2009-03-07 08:25:00
duration 0 25 0
interval 60
axis 4.1 0 0
samples 25
)";
    OndrixScenario sc;
    // The result is not checked: a mistake in the text above would leave sc at its defaults, with
    // no logs and no message. Load the text with an error string after editing it.
    ParseOndrixScenario(kDemo, &sc, nullptr);
    return sc;
}
