#pragma once
// The USB instrument behind the simulated converter: it takes 24-byte request frames (after the
// write command byte), signals readiness on status polls and hands out its reply in data reads
// (after the read command byte). Reply formats are those the program's download expects.
#include "Scenario.h"

class OndrixInstrument {
public:
    static constexpr uint8_t kReadyDrop = 0xAB;   // ready; the next read starts with a byte to drop
    static constexpr uint8_t kReady = 0xAC;       // ready
    static constexpr uint8_t kNotReady = 0x00;
    static constexpr uint8_t kDropByte = 0xEE;
    static constexpr size_t kFrameBytes = 24;
    static constexpr size_t kRecordReadBytes = 473;
    static constexpr size_t kBlockReadBytes = 131;

    explicit OndrixInstrument(const OndrixScenario& scenario) : m_sc(scenario) {}

    // A write transfer's data bytes (a request frame).
    void Write(const uint8_t* bytes, size_t n);
    // A read transfer: a status poll when no ready status is outstanding, else data.
    void Read(uint8_t* out, size_t n);

    // The replies, also used by tests to know what to expect.
    std::string HeaderText(size_t log) const;
    std::vector<uint8_t> CountReply() const;
    std::vector<uint8_t> LengthReply(size_t log) const;
    std::vector<uint8_t> HeaderReply(size_t log) const;
    std::vector<uint8_t> RecordReply(size_t log) const;
    std::vector<uint8_t> BlockReply(size_t log, uint32_t offset) const;

private:
    void Reply(std::vector<uint8_t> bytes);
    std::vector<uint8_t> Nak() const;
    std::vector<uint8_t> Lead() const;
    const OndrixLog* FindLog(const uint8_t* label) const;

    const OndrixScenario& m_sc;
    std::vector<uint8_t> m_reply;
    size_t m_pos = 0;
    uint64_t m_servedBytes = 0; // reply bytes handed out since the start (for stall-after)
    uint32_t m_busyLeft = 0;
    bool m_readyGiven = false;
    bool m_dropNext = false;
    bool m_alternate = false;
    int m_lengthLog = -1; // the log whose header length was asked last (for the acknowledgement)
};
