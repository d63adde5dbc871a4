// Version documents from a server are outside input: any bytes must give an outcome, and a
// loaded document must name the last model's texts.
#include "firmware/VersionDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const firmware::VersionDocument d = firmware::ParseVersionDocument(bytes);
    if (d.outcome == firmware::VersionDocument::Outcome::Loaded && d.models == 0)
        std::abort();
    if (d.outcome != firmware::VersionDocument::Outcome::Loaded && (!d.version.isEmpty() || !d.location.isEmpty()))
        std::abort();
    return 0;
}
