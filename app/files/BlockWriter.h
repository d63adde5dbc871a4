#pragma once
// Writes a large file's blocks on a thread of its own: making the next block then overlaps
// with copying the last one into the file and with the disk taking it, so a save of a large
// file costs little more than formatting it. Blocks are started on their way to the disk as
// they come, which leaves the final flush only the tail to wait for.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

class BlockWriter {
public:
    explicit BlockWriter(QIODevice& out);
    ~BlockWriter(); // waits for the thread, as finish() does
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Copies the block and queues it; false once any write has failed (nothing more is written).
    bool write(const char* data, qsizetype size);
    // Waits until every queued block is written; false when any write failed.
    bool finish();

private:
    void run();

    QIODevice& out_;
    int fd_ = -1; // the file's descriptor when it has one, for the early start to disk
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> queued_;
    std::vector<QByteArray> spare_; // written blocks kept for reuse: no fresh pages per block
    bool closing_ = false;
    bool failed_ = false;
    std::thread thread_;
};
