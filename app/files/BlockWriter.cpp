#include "files/BlockWriter.h"

#include <QFileDevice>

#include <cstring>
#include <fcntl.h>

namespace {
constexpr size_t kQueued = 4;                       // blocks made ahead of the writing
constexpr qint64 kStartToDisk = qint64(8) << 20; // bytes written between starts
} // namespace

BlockWriter::BlockWriter(QIODevice& out) : out_(out) {
    if (auto* file = qobject_cast<QFileDevice*>(&out))
        fd_ = file->handle();
    thread_ = std::thread([this] { run(); });
}

BlockWriter::~BlockWriter() {
    finish();
}

bool BlockWriter::write(const char* data, qsizetype size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || queued_.size() < kQueued; });
    if (failed_)
        return false;
    QByteArray block;
    if (!spare_.empty()) {
        block = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    // Copied outside the lock, so the writer goes on meanwhile; resizing keeps a reused
    // block's memory.
    block.resize(size);
    std::memcpy(block.data(), data, size_t(size));
    lock.lock();
    queued_.push_back(std::move(block));
    changed_.notify_all();
    return true;
}

bool BlockWriter::finish() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    return !failed_;
}

void BlockWriter::run() {
    qint64 written = 0, started = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !queued_.empty(); });
        if (queued_.empty())
            return; // closing, all written
        QByteArray block = std::move(queued_.front());
        queued_.pop_front();
        const bool failed = failed_;
        lock.unlock();
        bool ok = failed || out_.write(block) == block.size();
        if (!failed && ok) {
            written += block.size();
            if (fd_ >= 0 && written - started >= kStartToDisk) {
                // Only a hint to begin writing back; the save still flushes everything
                // before the rename, so nothing here is relied on.
                ok = qobject_cast<QFileDevice*>(&out_)->flush();
                ::sync_file_range(fd_, started, written - started, SYNC_FILE_RANGE_WRITE);
                started = written;
            }
        }
        lock.lock();
        if (!ok)
            failed_ = true;
        spare_.push_back(std::move(block));
        changed_.notify_all();
    }
}
