// Any bytes given as a data file: reading must not fault, and whatever the writer makes
// of a folder that was read must read back, settling after one round (a value the file
// cannot hold, such as a duration beyond 99 hours, is dropped on the first round only).
#include "files/DataFileFormat.h"

#include <cstdint>
#include <cstdlib>

namespace {
std::string_view View(const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); }

void Check(bool ok) {
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the form, as the file name would.
    const bool older = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    DataFileHeader header;
    ParseDataFileHeader(bytes, header);

    DataFileContents contents;
    DataFileError error;
    if (!ParseDataFile(bytes, older, contents, error)) {
        Check(contents.folders.empty() && !error.description.isEmpty() && error.line >= 1);
        return 0;
    }
    for (const Folder& f : contents.folders) {
        const QByteArray first = FormatDataFile(f, older);
        DataFileContents again;
        Check(ParseDataFile(View(first), older, again, error) && again.folders.size() == 1);
        const QByteArray second = FormatDataFile(again.folders.front(), older);
        DataFileContents third;
        Check(ParseDataFile(View(second), older, third, error) && third.folders.size() == 1);
        Check(FormatDataFile(third.folders.front(), older) == second);
    }
    return 0;
}
