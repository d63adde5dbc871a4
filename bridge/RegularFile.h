// Opening the files a user names for the bridge (its diagnostic log, the recording to play
// back or append to) without ever blocking: a FIFO or a device is refused, not waited on.
#pragma once

#include <cstdio>
#include <string>

// fopen for a regular file (mode "a", "ab" or "rb"); null, with errno set, for anything else.
std::FILE* OpenRegularFile(const std::string& path, const char* mode);
