#include "files/DataFileLines.h"

#include <cstring>

namespace {
// Large enough that reading costs next to nothing per byte, small beside any data it feeds.
constexpr size_t kBlock = size_t(1) << 20;

std::string_view WithoutCr(const char* p, size_t n) {
    if (n > 0 && p[n - 1] == '\r')
        --n;
    return {p, n};
}
} // namespace

bool MemoryLines::next(std::string_view& line) {
    if (p_ >= end_)
        return false;
    const char* nl = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
    const char* stop = nl ? nl : end_;
    line = WithoutCr(p_, static_cast<size_t>(stop - p_));
    p_ = nl ? nl + 1 : end_;
    return true;
}

FileLines::FileLines(const QString& path) : file_(path) {
    // Unbuffered: the blocks below are the only buffer, so every byte is copied once.
    opened_ = file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!opened_)
        error_ = file_.errorString();
}

bool FileLines::fill() {
    if (atEnd_ || !opened_)
        return false;
    // What is left moves to the front; a line longer than the buffer makes it grow.
    if (start_ > 0) {
        std::memmove(buf_.data(), buf_.data() + start_, filled_ - start_);
        filled_ -= start_;
        start_ = 0;
    }
    if (buf_.size() - filled_ < kBlock / 2)
        buf_.resize(std::max(kBlock, buf_.size() * 2));
    const qint64 n = file_.read(buf_.data() + filled_, static_cast<qint64>(buf_.size() - filled_));
    if (n < 0) {
        error_ = file_.errorString();
        atEnd_ = true;
        return false;
    }
    if (n == 0) {
        atEnd_ = true;
        return false;
    }
    filled_ += static_cast<size_t>(n);
    return true;
}

bool FileLines::next(std::string_view& line) {
    size_t searched = start_;
    for (;;) {
        const char* base = buf_.data();
        const void* nl = filled_ > searched ? std::memchr(base + searched, '\n', filled_ - searched) : nullptr;
        if (nl) {
            const size_t stop = static_cast<size_t>(static_cast<const char*>(nl) - base);
            line = WithoutCr(base + start_, stop - start_);
            start_ = stop + 1;
            return true;
        }
        const size_t offset = filled_ - start_; // searched so far, relative to the line's start
        if (!fill()) {
            if (start_ >= filled_)
                return false;
            line = WithoutCr(buf_.data() + start_, filled_ - start_); // last line without a line end
            start_ = filled_;
            return true;
        }
        searched = start_ + offset;
    }
}
