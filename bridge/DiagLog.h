#pragma once
// The optional diagnostic log: a text file opened for appending; writes are dropped while it
// is closed. Each write is flushed so that a crash or a reader sees everything.
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

class DiagLog {
public:
    DiagLog() = default;
    DiagLog(const DiagLog&) = delete;
    DiagLog& operator=(const DiagLog&) = delete;
    ~DiagLog() { Close(); }

    // An empty or unusable path leaves the log closed.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    void Write(std::string_view text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // what, " ", the date line.
    void Stamp(std::string_view what);

private:
    FILE* m_file = nullptr;
};

// The C library's fixed 24-character date form plus a line end: "Thu Nov 22 19:34:47 2007\n".
std::string DateLine(std::time_t when);
