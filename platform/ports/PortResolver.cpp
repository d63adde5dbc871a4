/*
 * Turns COM-style port numbers into device paths. ListPorts reads the user's configuration, scans
 * the device directory only if automatic mapping is on, and merges both in AssignPorts;
 * ResolvePort searches that result. Nothing is cached, so every lookup reads the file again and an
 * unlisted device's number can change as others come and go. The state kept between calls is the
 * set of problems already reported and the listener that hears of them.
 */
#include "PortResolver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace tremora::ports {
namespace {

// The result points into the caller's text and lives no longer than it. The casts matter because
// isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "ttyUSB12" with prefix "ttyUSB" gives 12; -1 when the rest is not a number.
long Suffix(const std::string& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    long v = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The limit is tested before multiplying, so v stays near ten million at most and cannot
        // overflow a 32-bit long.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || v > 1000000)
            return -1;
        v = v * 10 + (name[i] - '0');
    }
    return v;
}

// A missing or unreadable type file counts as no UART, the same as type 0.
bool HasUart(const std::string& sysTtyDir, const std::string& name) {
    std::ifstream in(sysTtyDir + "/" + name + "/type");
    int type = 0;
    return in && (in >> type) && type != 0;
}

}  // namespace

std::string ConfigFilePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME. With neither usable the path is
    // empty, which ReadPortsConf takes as no configuration.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        base = std::string(home) + "/.config";
    }
    return base + "/Tremora/ports.conf";
}

bool ParsePortNumber(std::string_view text, int& number) {
    // Three digits at most keep v below 1000, so it cannot overflow. Leading zeros pass ("007" is
    // 7), and number is left untouched on failure.
    if (text.empty() || text.size() > 3)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > kMaxPortNumber)
        return false;
    number = v;
    return true;
}

PortTable ParsePortsConf(std::string_view text, std::vector<std::string>* problems) {
    PortTable table;
    int number = 0;
    while (!text.empty()) {
        ++number;
        size_t eol = text.find('\n');
        std::string_view raw = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        // The comment is cut at the first '#', so a device path cannot contain one. Trim also
        // drops the '\r' of files with CRLF line ends.
        std::string_view line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        auto bad = [&] {
            if (problems)
                problems->push_back("line " + std::to_string(number) + ": \"" + std::string(Trim(raw)) +
                                    "\" is not COM<n>=<device path> (n 0..255) or auto=yes|no; ignored");
        };
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            bad();
            continue;
        }
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        int n = 0;
        // "COM" without digits fails here and ends up as a bad line. Later lines win:
        // COM3=/dev/ttyUSB0 followed by an empty COM3= leaves number 3 unlisted.
        if (key.size() > 3 && EqualsNoCase(key.substr(0, 3), "COM") && ParsePortNumber(key.substr(3), n)) {
            if (value.empty())
                table.listed.erase(n);
            else
                table.listed[n] = std::string(value);
        } else if (EqualsNoCase(key, "auto")) {
            bool on = false;
            for (std::string_view yes : {"yes", "on", "true", "1"})
                on = on || EqualsNoCase(value, yes);
            bool off = false;
            for (std::string_view no : {"no", "off", "false", "0"})
                off = off || EqualsNoCase(value, no);
            // An unrecognised value keeps the setting reached so far.
            if (on || off)
                table.autoMap = on;
            else
                bad();
        } else {
            bad();
        }
    }
    return table;
}

namespace {
ProblemListener gListener = nullptr;

// The resolver runs for every port number of a scan: say each bad line once per process,
// not 255 times.
void Report(const std::string& path, const std::vector<std::string>& problems) {
    static std::mutex mutex;
    static std::set<std::string> told;
    // Held while the listener runs, so a listener must not read a faulty configuration itself:
    // that would lock this mutex again.
    std::lock_guard lock(mutex);
    for (const std::string& p : problems) {
        const std::string report = path + ", " + p;
        // The key includes path and line number, so a bad line that moves is told again.
        if (!told.insert(report).second)
            continue;
        std::fprintf(stderr, "%s\n", report.c_str());
        if (gListener)
            gListener(report);
    }
}
}  // namespace

// Null turns the listener off; stderr still gets the reports.
void SetProblemListener(ProblemListener listener) { gListener = listener; }

PortTable ReadPortsConf(const std::string& path) {
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is no error and gives the default table.
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    PortTable table = ParsePortsConf(text.str(), &problems);
    if (!problems.empty())
        Report(path, problems);
    return table;
}

std::vector<std::string> MachineSerialDevices(const std::string& devDir, const std::string& sysTtyDir) {
    // The order of kinds decides who gets the lower automatic numbers: USB converters, then ACM
    // devices, then built-in ports.
    static constexpr std::string_view kKinds[] = {"ttyUSB", "ttyACM", "ttyS"};
    std::vector<std::pair<long, std::string>> found[3];
    if (DIR* d = opendir(devDir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            for (int k = 0; k < 3; ++k) {
                long n = Suffix(name, kKinds[k]);
                if (n < 0)
                    continue;
                // Every machine has ttyS0..31 nodes; only those with a UART behind them count.
                if (k == 2 && !HasUart(sysTtyDir, name))
                    break;
                found[k].emplace_back(n, name);
                break;
            }
        }
        closedir(d);
    }
    std::vector<std::string> out;
    for (auto& kind : found) {
        // Pairs sort by number first, so ttyUSB2 comes before ttyUSB10, which sorting by name
        // would reverse.
        std::sort(kind.begin(), kind.end());
        for (auto& [n, name] : kind)
            out.push_back(devDir + "/" + name);
    }
    return out;
}

// Listed ports keep their numbers and the remaining devices fill the gaps from 1 up. With
// COM2=/dev/ttyUSB0 listed and ttyUSB0, ttyUSB1 and ttyACM0 present, ttyUSB1 becomes 1 and ttyACM0
// becomes 3. Number 0 is only ever given by listing it.
std::vector<PortEntry> AssignPorts(const PortTable& table, const std::vector<std::string>& devices) {
    std::map<int, std::string> all = table.listed;
    if (table.autoMap) {
        std::set<std::string> taken;
        for (auto& [n, path] : table.listed)
            taken.insert(path);
        int next = 1;
        for (const std::string& dev : devices) {
            // Paths are compared as text, so a device listed through a symbolic link also gets an
            // automatic number.
            if (taken.count(dev))
                continue;  // already reachable under its listed number
            while (next <= kMaxPortNumber && all.count(next))
                ++next;
            // All numbers are used up; the remaining devices stay without one.
            if (next > kMaxPortNumber)
                break;
            all[next] = dev;
        }
    }
    std::vector<PortEntry> out;
    // The map iterates by key, so entries come out in ascending port number.
    for (auto& [n, path] : all)
        out.push_back({n, path});
    return out;
}

std::vector<PortEntry> ListPorts() {
    PortTable table = ReadPortsConf(ConfigFilePath());
    return AssignPorts(table, table.autoMap ? MachineSerialDevices() : std::vector<std::string>{});
}

// An empty string means that no device has this number. A listed path is returned without checking
// that it exists.
std::string ResolvePort(int number) {
    for (const PortEntry& e : ListPorts())
        if (e.number == number)
            return e.path;
    return {};
}

}  // namespace tremora::ports
