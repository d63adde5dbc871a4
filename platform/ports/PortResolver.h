// Maps COM port numbers onto Linux serial devices; shared by the program and Burnkit.
//
// $XDG_CONFIG_HOME/Tremora/ports.conf (default ~/.config/Tremora/ports.conf), plain text:
//   COM3=/dev/ttyUSB0     a number pinned to a device (ptys only ever get a number this way)
//   auto=no               unlisted numbers name no device (default: yes)
//   # comment             "#" starts a comment anywhere on a line
// Any other line is reported (once per process, on stderr and to the problem listener)
// with its line number, and ignored.
// Unlisted numbers 1..255, ascending, take the machine's real serial devices that are not
// listed, in a stable order: ttyUSB*, ttyACM*, then ttyS* that have a UART.
#pragma once

#include <string>
#include <string_view>
#include <map>
#include <vector>

namespace tremora::ports {

inline constexpr int kMaxPortNumber = 255;

struct PortEntry {
    int number = 0;
    std::string path;
    bool operator==(const PortEntry&) const = default;
};

struct PortTable {
    std::map<int, std::string> listed;
    bool autoMap = true;
};

// The ports.conf location; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string ConfigFilePath();

// Reads the table; a missing or unreadable file gives an empty table with autoMap on.
PortTable ReadPortsConf(const std::string& path);
// problems, when given, receives one "line N: ..." text per bad line.
PortTable ParsePortsConf(std::string_view text, std::vector<std::string>* problems = nullptr);

// Also told of each bad line reported (Burnkit passes it to its diagnostic texts).
using ProblemListener = void (*)(const std::string& report);
void SetProblemListener(ProblemListener listener);

// Real serial devices under devDir, in the stable order above. sysTtyDir tells which
// ttyS* have a UART (their "type" is not 0).
std::vector<std::string> MachineSerialDevices(const std::string& devDir = "/dev",
                                              const std::string& sysTtyDir = "/sys/class/tty");

// Pure: numbers and paths from a table and a device list, sorted by number.
std::vector<PortEntry> AssignPorts(const PortTable& table, const std::vector<std::string>& devices);

// Everything this machine offers now, from the user's ports.conf and the devices.
std::vector<PortEntry> ListPorts();

// The device path of COM<number>, or an empty string when that number names no device.
std::string ResolvePort(int number);

// A port number written as plain decimal digits (0..255); anything else is not a port.
bool ParsePortNumber(std::string_view text, int& number);

}  // namespace tremora::ports
