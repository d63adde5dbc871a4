/*
 * Appends text to an optional log file and drops it when none is open. The calls share one file
 * pointer, and its null value is the closed state, so callers can log without checking first.
 */
#include "DiagLog.h"

#include "RegularFile.h"

#include <cstdarg>

void DiagLog::Open(const std::string& path) {
    // Closing first lets a second Open switch files without leaking the earlier one.
    Close();
    if (!path.empty())
        m_file = OpenRegularFile(path, "a");
}

void DiagLog::Close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void DiagLog::Write(std::string_view text) {
    if (!m_file)
        return;
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
}

void DiagLog::Printf(const char* format, ...) {
    if (!m_file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_file, format, args);
    va_end(args);
    std::fflush(m_file);
}

void DiagLog::Stamp(std::string_view what) {
    if (!m_file)
        return;
    Write(what);
    Write(" ");
    Write(DateLine(std::time(nullptr)));
}

std::string DateLine(std::time_t when) {
    // English names whatever the locale, as the C library's own form has them.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    localtime_r(&when, &t);
    char buf[64];
    // The day is padded to three places, so the 5th gives "Jan  5" and the text stays 24
    // characters long for a four-digit year.
    std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return buf;
}
