#pragma once
// The .cd3 (older) and .cd5 (newer) data files: pure conversion between bytes and
// folders, with no globals, tree or messages. FileManager puts the results into the
// folder table; tremora-cli, the benchmarks and the fuzzer use these directly.
//
// Files are Windows-1252 text, one value per line, lines ended by CR LF (LF alone is
// accepted when reading). A line is read either whole ("line") or as one comma-delimited
// item ("item": leading blanks and tabs skipped, ends at the first comma, trailing blanks
// removed, a leading double quote runs to the next double quote).
//
// Double quotes inside a text: the writer quotes an item that holds a comma, begins or
// ends with a blank or tab, or begins with a double quote, and doubles every double quote
// inside the quoted item (He said "hi", then -> "He said ""hi"", then"); the reader turns
// a doubled double quote inside a quoted item back into one. Any other text is written
// unchanged, so files of the earlier program read as before.

#include "model/Records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

// The last component of a path: the data file's own name. Tests of the form look only
// here, so that a folder called "survey.cd3" never decides how a file inside it is written.
QString DataFileNameOf(const QString& path);
// A file whose own name contains ".cd3" (any letter case) is in the older form
// ("x.cd3.bak" too); any other file is in the newer form.
bool IsOlderFormPath(const QString& path);

// The first line of a file: the folder count text and the grouping key.
struct DataFileHeader {
    QString sFolderCount; // as text: it is compared with "1" as text
    QString sGroupBy;
    // "2" or "10" mean several folders, "1" or "01" one (a text comparison).
    bool isMultiFolder() const { return QString::compare(sFolderCount, QStringLiteral("1")) > 0; }
};

struct DataFileContents {
    DataFileHeader header;
    std::vector<Folder> folders;
    // Messages that reading showed and went on after ("Error. Non-numeric value found in file").
    QStringList warnings;
};

struct DataFileError {
    QString description; // what went wrong, in the user's words
    int line = 0;        // 1-based line of the file where it went wrong
};

// Reads only the header line; false when the file has no line at all.
bool ParseDataFileHeader(std::string_view bytes, DataFileHeader& header);

// Reads every folder block. On failure returns false, fills error and leaves no folder in
// out (only the warnings met before the failure).
// Every folder gets the header's grouping key; positions go into iNo of measurements and
// readings and into iGroupNo of groups. The older form sets iUnits 2 and iIntegration 0.
bool ParseDataFile(std::string_view bytes, bool olderForm, DataFileContents& out, DataFileError& error);

// The bytes of one folder: header "1/" + sGroupBy and the folder block. Elements marked
// deleted ("D") are left out at every level and the counts say what was written.
QByteArray FormatDataFile(const Folder& folder, bool olderForm);

// Mode codes of the file: 1 HAV -> "1", 2 WBV -> "2", 3 Single -> "4", 4 Custom -> "5".
// Reading also takes "3" as WBV; any other text gives 0.
int16_t ModeFromFileCode(const QString& code);
QByteArray FileCodeFromMode(int16_t mode);
