#pragma once
// The pure rules of the firmware update: version checks, the download percentage, the
// server addresses and the texts for the programming library's results.

#include <QString>
#include <QUrl>
#include <cstdint>

namespace firmware {

// Where the version document lives on every firmware server.
inline constexpr const char* kVersionDocumentPath = "/Vibration/Quivra/version.xml";
// The maker's server, used when the preferences name none.
inline constexpr const char* kDefaultServerBase = "https://www.norvane.example";

// The numeric value of a version text as the dialog reads it: the leading number, 0 when
// the text does not start with one.
qint64 VersionValue(const QString& text);
// Meters below 116 (firmware 1.15 and older) cannot be updated this way.
bool IsTooOldForUpdate(const QString& meterVersion);
// Whether the server's version is newer than the meter's. Two whole numbers compare as
// numbers (so "1000" is newer than "999"); anything else compares as text, code by code.
bool IsNewerVersion(const QString& meterVersion, const QString& serverVersion);

// The nearest whole percentage of received / total; a half goes to the even neighbour.
// At most 100.
int DownloadPercent(qint64 received, qint64 total);

// The version document's address on a server given by its base URL ("https://host" or
// "http://host:port/prefix"). Invalid when the base is not an http or https address;
// why then says what is wrong.
QUrl VersionDocumentUrl(const QString& serverBase, QString* why = nullptr);
// The firmware file's address from the document's location text, resolved against the
// document's own address when relative. Only http and https are fetched, and from a
// document read over https only https (as redirects are).
QUrl FirmwareFileUrl(const QString& location, const QUrl& documentUrl, QString* why = nullptr);

// Text that came from a server, fit to print: control and format characters (escape
// sequences, line breaks, direction overrides) become '?', and a long text is cut with "...".
QString ServerText(const QString& text, int maxLength = 80);
QString ServerText(const QByteArray& utf8, int maxLength = 80);
// A version the server may offer: a whole number of at most 9 digits.
bool IsVersionNumber(const QString& text);

// Whether a 206 reply's Content-Range covers the whole file from byte 0 ("bytes 0-N/N+1"
// or "bytes 0-N/*"); total is the complete length when the range gives it.
bool IsWholeFileRange(const QByteArray& contentRange, qint64 bodyLength = -1);

// The result line for a ProgFirmware result; empty for a code without a text.
QString ProgFirmwareResultText(int32_t result);
// Whether the meter may have been erased by a run that ended with result: the negative
// codes come after the erase command went out.
bool MayHaveErasedMeter(int32_t result);
// Added to the result line then: the meter cannot be used until programmed again, from the
// kept file at keptFile.
QString ErasedMeterText(const QString& keptFile);

} // namespace firmware
