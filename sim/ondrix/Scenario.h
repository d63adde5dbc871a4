#pragma once
// What the simulated USB instrument holds and how it misbehaves, read from a scenario file
// (format in README.md). Plain C++: used by the simulated FTCSPI library and by the fuzz target.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct OndrixClock {
    int second = 0, minute = 0, hour = 0, day = 1, month = 1, year = 0; // two-digit year
};

struct OndrixLog {
    std::string label; // the index text of the record and history requests
    std::string record, employee, tool, location;
    std::string time = "10:00:00";
    std::string date = "01/01/2009";
    int mode = 0; // 0 HAV, 1 WBV, 2 single axis, 3 custom
    std::optional<std::string> rawHeader; // replaces the built header text exactly

    int16_t range = 0, integration = 2, units = 0, overload = 0;
    std::array<int16_t, 3> weighting{};
    std::array<float, 3> filter{};
    int16_t sensitivity = 100;
    OndrixClock start, stop;
    std::array<int16_t, 3> duration{};
    int16_t spare3 = 0, spare4 = 0, historyKind = 0;
    uint32_t interval = 1;
    std::array<float, 3> axis{}, setA{}, setB{}, vdv{};
    int16_t expHours = 8, expMinutes = 0;
    std::vector<std::array<float, 9>> samples;

    std::optional<uint32_t> claimedHistoryBytes; // a size field that disagrees with the samples

    // Bytes per time-history sample: 12 for single-axis logs, else 36.
    int SampleSize() const { return mode == 2 ? 12 : 36; }
    uint32_t HistoryBytes() const { return static_cast<uint32_t>(samples.size()) * uint32_t(SampleSize()); }
    // The size the header and the record give.
    uint32_t ClaimedHistoryBytes() const { return claimedHistoryBytes ? *claimedHistoryBytes : HistoryBytes(); }
};

enum class OndrixLead { None, AA, STX };
enum class OndrixReady { AC, AB, Alternate };

struct OndrixScenario {
    // Converter side.
    uint32_t devices = 1;
    int instrumentDevice = -1; // -1: the last converter
    std::map<std::string, std::pair<uint32_t, uint32_t>> fails; // call -> (status, calls that succeed first)
    bool shortRead = false;

    // Instrument side.
    std::string serial = "OX10417";
    std::string calDue = "01/06/2010";
    std::string version = "2.05";
    OndrixLead lead = OndrixLead::None;
    OndrixReady ready = OndrixReady::AC;
    uint32_t busy = 0;         // not-ready polls before each ready status
    int64_t stallAfter = -1;   // stop signalling ready after this many reply bytes
    std::set<std::string> faults;
    std::vector<OndrixLog> logs;

    bool Fault(const char* name) const { return faults.count(name) != 0; }
};

// Known fault names: never-ready, garbage-code, non-numeric, few-items, bad-date, no-marker,
// silent.
bool ParseOndrixScenario(std::string_view text, OndrixScenario* out, std::string* error);
bool LoadOndrixScenario(const std::string& path, OndrixScenario* out, std::string* error);
// The built-in demonstration instrument used when no scenario is given.
OndrixScenario DefaultOndrixScenario();
