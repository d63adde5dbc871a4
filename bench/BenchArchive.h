#pragma once
// Filling the benchmarks' archives through the archive's own import.

#include "archive/Archive.h"

#include <cstdio>

// Adds one folder as a source of the archive; false (the reason on stderr) when it fails.
inline bool AddToArchive(Archive& a, const QString& source, const Folder& f) {
    ArchiveAddCounts n;
    QString error;
    if (a.addFolders(source, {f}, n, error))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}
