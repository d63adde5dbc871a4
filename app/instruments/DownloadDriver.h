#pragma once
// The Download command: tries the instrument types in the order learnt from the last
// success ("UseMeter") and reports a failure in one of two messages.

#include <QString>
#include <QVector>
#include <functional>

enum InstrumentType { InstrumentNone = 1, InstrumentUsb = 2, InstrumentSerial = 3 };

// Attempt order for a "UseMeter" value: 1 -> 1,3,2; 2 or 3 -> 3,2,1; otherwise none.
QVector<int> AttemptOrder(int useMeter);

// One attempt of a type; true on success. The serial attempt is built in; the USB one
// is installed by the USB instrument download (until then it fails without an answer).
// An attempt sets gApp.InstrumentResponded when its instrument answered (the USB one once
// its bridge object initialised, with the status bar text set to one blank), so that the
// driver tries no further type and shows the right message.
using DownloadAttempt = std::function<bool()>;
void SetUsbDownloadAttempt(DownloadAttempt attempt);
// Tests replace the serial attempt; an empty function restores the built-in one.
void SetSerialDownloadAttempt(DownloadAttempt attempt);

// The two final messages.
QString NoFilesMessage();
QString ConnectFailedMessage();

// The driver.
void RunDownload();
