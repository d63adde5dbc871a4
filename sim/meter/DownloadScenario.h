// What a simulated serial meter holds for the download protocol: its identity, its logs and
// the faults it shows, read from a small scenario file. Plain C++.
//
// Scenario file: "key = value" lines, "#" comments. Lines before the first "[log]" describe
// the meter; each "[log]" starts a log.
//   model = 1            firmware = 150 (version x 100)      serial = 4711
//   fault = silent | short-identify | short-header | stop-after:N | zero-logs   (default none)
//   [log]
//   model = 1  serial = 4711  firmware = 150  units = 0  range = 0  integration = 0
//   weighting = 0  application = 0  start = 05/03/09 10:20:30  end = 05/03/09 11:20:30
//   duration = 3600  x = 1.5  y = 2.5  z = 3.5  b = 1 2 3  a = 4 5 6  extra = 1.2
//   overload = 0 1 0  name = GRINDER  caldue = 01/06/10  length = 188
// "length" is the meter's log length: the body runs from offset 52 to it (default 188,
// i.e. the 136-byte data record); bytes past the data record are a repeating pattern.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tremora::sim {

struct SimClock {
    uint8_t second = 0, minute = 0, hour = 0, day = 1, month = 1, year = 9;
};

struct SimLog {
    int32_t model = 1;
    int32_t serial = 4711;
    int32_t firmware = 150;
    int32_t units = 0;
    int32_t range = 0;
    int32_t integration = 0;
    int32_t weighting = 0;
    int32_t application = 0;
    SimClock start;
    SimClock end;
    uint32_t duration = 0;
    std::array<double, 3> result{};
    std::array<double, 3> setB{};
    std::array<double, 3> setA{};
    double extra = 0;
    std::array<int32_t, 3> overload{};
    std::string name;
    uint8_t calDay = 1, calMonth = 1, calYear = 10;
    int32_t length = 52 + 136;
};

enum class DownloadFault { None, Silent, ShortIdentify, ShortHeader, StopAfter, ZeroLogs };

struct DownloadScenario {
    int32_t model = 1;
    int32_t firmware = 150;
    int32_t serial = 4711;
    DownloadFault fault = DownloadFault::None;
    int faultArg = 0; // replies sent before "stop-after" falls silent
    std::vector<SimLog> logs;
};

// False with a message naming the line for anything it cannot read.
bool ParseDownloadScenario(std::string_view text, DownloadScenario& out, std::string& error);
bool LoadDownloadScenario(const std::string& path, DownloadScenario& out, std::string& error);

// The meter's memory image of a log: 52 header bytes (the 56-byte header record cut at
// 52), then the body from offset 52 up to the log's length.
std::vector<uint8_t> LogImage(const SimLog& log);
// The 56-byte header record of a log.
std::vector<uint8_t> LogHeaderBytes(const SimLog& log);

// A scenario with n logs of the given length, for benchmarks and demos.
DownloadScenario GeneratedScenario(int logCount, int32_t logLength);

}  // namespace tremora::sim
