#pragma once
// The USB instrument's replies as pure functions over the receive array: lead byte, count and
// length replies, the header text and its list row, the measurement record and time-history
// blocks. No bridge here: Ondrix does the exchanges and calls these right after each read.

#include "model/Records.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ondrix {

constexpr int kReceiveRoom = 10000; // a header length can be up to 9,999 bytes
constexpr int kNumberRead = 7;      // count and length replies
constexpr int kRecordRead = 473;
constexpr int kBlockRead = 131;
constexpr int kBlockBytes = 128;
constexpr int kMaxHeaderText = 1000;
constexpr int kHeaderItems = 12;       // items 0..11 at least
constexpr int kSampleCapacity = 32767; // samples one measurement can hold

// 1 when the reply starts with 0xAA or 0x02 (its fields start one byte later), else 0.
int LeadOffset(const uint8_t* r);
// Each byte one character.
QString ByteTextAt(const uint8_t* r, int start, int count);
// High nibble x 10 + low nibble.
int BcdToNumber(uint8_t b);

// The four characters at offset + 2 of a count or length reply as a number; false when they
// do not form one.
bool ReplyNumber(const uint8_t* r, int offset, int* number, QString* digits);

// The header text of a header read of `headerLength` bytes: header length - 3 characters
// (at most 1,000) from offset + 2 on.
QString HeaderText(const uint8_t* r, int offset, int headerLength);

struct Header {
    QStringList items;
    QString sDate; // item 9 with "/" for "." or ":" at its 3rd and 6th character
    QDate date;
    int16_t iMode = 0; // group mode 1..4 (item 10 + 1)
    QString sGroupKey;
    QString label() const { return items.value(3); }
};

// Splits and checks a header text; on failure returns the message to show.
QString ParseHeaderText(const QString& text, const QString& groupBy, Header* out);
// "Record" right-aligned in 16 characters, blanks in front.
QString RecordKey(const QString& record);
// "HARM", "WBV", "Single", "Custom" for modes 1..4.
QString ModeText(int mode);
// The list row: column 0 the group key; every other column by the word its title contains.
QStringList HeaderRowTexts(const Header& h, const QStringList& columnTitles);

// Position of the record's first field: two bytes after the first 0x13 among bytes 0..10;
// -1 when there is none.
int RecordStart(const uint8_t* r);

// The record's fields that need checking before they become measurement fields.
struct RecordExtent {
    uint32_t historyBytes = 0;
    uint32_t interval = 0;
};
RecordExtent ReadRecordExtent(const uint8_t* r, int start);
// The measurement of a record at `start` with its header's items (history not yet read);
// the record's interval must fit 16 bits.
Measurement MeasurementFromRecord(const uint8_t* r, int start, const Header& h);
// Group integration code of the record's integration code 0, 2, 4 -> 2, 1, 0.
int16_t MapIntegration(int16_t code);

// Bytes per sample: 12 for mode Single, else 36.
int SampleSize(int mode);
// Samples for a history size, to the nearest whole number.
int SampleCount(uint32_t historyBytes, int sampleSize);
// Copies the 128 sample bytes of a block read at byte offset `blockOffset` into the history
// (sized to hold every byte below historyBytes).
void CopyBlock(const uint8_t* block, uint32_t blockOffset, uint32_t historyBytes, int sampleSize,
               std::vector<TimeHistorySample>& history);

} // namespace ondrix
