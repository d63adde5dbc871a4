#include "firmware/UpdateFirmwareCommand.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "firmware/FirmwareRules.h"
#include "instruments/DownloadUi.h"
#include "instruments/Quivra.h"

#include <QDir>
#include <QStandardPaths>

QString NoInstrumentText() { return QStringLiteral("No instrument or wrong model connected"); }

std::optional<IdentifiedMeter> IdentifyMeterForUpdate(SerialPort& port) {
    gApp.CancelRequested = false;
    bool identified = false;
    {
        Quivra quivra(port);
        QString message; // the command decides by the outcome, not by the text
        identified = quivra.StartPortUseAndGetMeterInfo(message);
    }
    downloadUi().unloadProgress();
    // A failed search can leave a port open on something that answered wrongly: its labels
    // are not this meter's, so that counts as no meter too.
    if (!identified || !port.isOpen()) {
        port.close();
        return std::nullopt;
    }
    IdentifiedMeter meter;
    meter.record.model = gMeterLabels.DeviceModel;
    meter.record.serialNumber = gMeterLabels.DeviceSerialNumber;
    meter.record.firmwareVersion = gMeterLabels.FirmwareVersion;
    meter.portNumber = port.portNumber();
    gApp.InstrumentResponded = false;
    port.close(); // the programming library opens the port itself, exclusively
    return meter;
}

void UpdateFirmwareCommand(const std::function<void(const IdentifiedMeter&)>& showDialog) {
    const auto meter = IdentifyMeterForUpdate(MainSerialPort());
    if (!meter) {
        ShowMessage(NoInstrumentText());
        return;
    }
    if (showDialog)
        showDialog(*meter);
}

QString FirmwareServerBase(const SettingsStore& store) {
    const QString base = store.text(QStringLiteral("Preferences"), QStringLiteral("FirmwareServer")).trimmed();
    return base.isEmpty() ? QString::fromLatin1(firmware::kDefaultServerBase) : base;
}

QString FirmwareDownloadPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("firmware_update"));
}

FirmwareUpdateFlow::Setup FirmwareSetupFor(const IdentifiedMeter& meter, const QString& serverBase) {
    FirmwareUpdateFlow::Setup s;
    s.serverBase = serverBase;
    s.destination = FirmwareDownloadPath();
    s.port = QString::number(meter.portNumber);
    return s;
}
