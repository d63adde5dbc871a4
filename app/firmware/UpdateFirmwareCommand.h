#pragma once
// The "Update Instrument" command up to the dialog: identify the meter, then free its port
// for the programming library. Also where the firmware file is kept and which server is asked.

#include "firmware/FirmwareUpdateFlow.h"

#include <QString>
#include <functional>
#include <optional>

class SerialPort;
class SettingsStore;

struct IdentifiedMeter {
    InstrumentRecord record;
    int portNumber = 0;
};

// Steps 1 to 4 of the command without the dialog: identifies the meter (showing and then
// unloading the progress box), and on success closes the port and returns the meter;
// nothing when no meter answered on an open port.
std::optional<IdentifiedMeter> IdentifyMeterForUpdate(SerialPort& port);

// The whole command: on failure the message "No instrument or wrong model connected";
// otherwise showDialog runs with the meter (modally, in the program).
void UpdateFirmwareCommand(const std::function<void(const IdentifiedMeter&)>& showDialog);

QString NoInstrumentText();

// The firmware server's base URL: "FirmwareServer" in the "Preferences" section, or the
// maker's server when it is missing or empty.
QString FirmwareServerBase(const SettingsStore& store);
// Where the downloaded firmware is kept: firmware_update in the user's cache folder (the
// program's own folder is not writable).
QString FirmwareDownloadPath();

// The flow's set-up for an identified meter.
FirmwareUpdateFlow::Setup FirmwareSetupFor(const IdentifiedMeter& meter, const QString& serverBase);
