#pragma once
// Data files in pieces, so that a large file never stands whole in memory: the reader takes
// its lines from bytes in memory or from the file itself read in blocks, and the writer
// hands its bytes on a block at a time.

#include "files/DataFileFormat.h"

#include <QFile>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

// A line comes without its line end (CR LF, or LF alone); its view stays valid until the
// next call.
class DataFileLines {
public:
    virtual ~DataFileLines() = default;
    // The next line; false when the data has no more.
    virtual bool next(std::string_view& line) = 0;
};

class MemoryLines final : public DataFileLines {
public:
    explicit MemoryLines(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool next(std::string_view& line) override;

private:
    const char* p_;
    const char* end_;
};

class FileLines final : public DataFileLines {
public:
    // path must name a regular file; check opened() before reading.
    explicit FileLines(const QString& path);
    bool opened() const { return opened_; }
    bool next(std::string_view& line) override;
    // Why the file could not be opened or read to its end; empty when it could.
    QString errorString() const { return error_; }

private:
    bool fill(); // reads one more block behind what is left; false at the end or on an error

    QFile file_;
    bool opened_ = false;
    bool atEnd_ = false;
    QString error_;
    std::vector<char> buf_; // [start_, filled_) is read and not yet handed out
    size_t start_ = 0;
    size_t filled_ = 0;
};

// Reads only the header line; false when there is no line at all.
bool ParseDataFileHeader(DataFileLines& lines, DataFileHeader& header);
// ParseDataFile over lines read as they are needed.
bool ParseDataFile(DataFileLines& lines, bool olderForm, DataFileContents& out, DataFileError& error);

// The bytes of FormatDataFile handed to sink a block at a time, as they are formatted;
// false as soon as the sink returns false (nothing more is handed on).
using DataFileSink = std::function<bool(const char* data, qsizetype size)>;
bool FormatDataFile(const Folder& folder, bool olderForm, const DataFileSink& sink);
