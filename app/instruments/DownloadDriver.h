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
// (OndrixDownloadAttempt) is installed by the program's Download command and by tremora-cli,
// so that tests of the serial path never reach for the bridge.
// An attempt sets gApp.InstrumentResponded when its instrument answered (the USB one once
// its bridge object initialised, with the status bar text set to one blank), so that the
// driver tries no further type and shows the right message.
using DownloadAttempt = std::function<bool()>;
void SetUsbDownloadAttempt(DownloadAttempt attempt);
// Tests replace the serial attempt; an empty function restores the built-in one.
void SetSerialDownloadAttempt(DownloadAttempt attempt);

// The serial attempt on a port: Quivra's download; its last result ("0", an error reply or
// empty) and permission hint come back. A port that is not open clears InstrumentResponded.
class SerialPort;
bool SerialDownloadAttempt(SerialPort& port, QString* result, QString* permissionHint);

// Runs the attempts in this order until one succeeds, an instrument answered or Cancel was
// pressed; on success "UseMeter" becomes the type and the status bar text one blank.
// Returns the type that succeeded, or 0.
int RunDownloadAttempts(const QVector<int>& order);

// How a run whose instrument answered ended without logs, so that the driver's last
// message fits: the instrument holds none (the no-files message, the default), the run
// already said why in a message box (nothing more), or the link failed on the way (a
// time-out, a stall, a bridge error: its status-bar cause and what to check).
enum class AnsweredFailure { NoLogs, AlreadyTold, LinkFault };
void NoteAnsweredFailure(AnsweredFailure kind, const QString& cause = QString());

// The final messages.
QString NoFilesMessage();
QString ConnectFailedMessage();
QString LinkFaultMessage(const QString& cause);

// The driver.
void RunDownload();
