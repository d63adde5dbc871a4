// The simulated instrument's request parser and replies.
#include "Instrument.h"

#include <cstdio>
#include <cstring>

namespace {

// Stores the low byte first. The cast to uint16_t gives a negative value its two's complement
// pattern before the shift, so -2 is stored as FE FF. The buffer must already reach at + 1, since
// nothing here grows it.
void Put16(std::vector<uint8_t>& b, size_t at, int16_t v) {
    b[at] = uint8_t(uint16_t(v) & 0xFF);
    b[at + 1] = uint8_t(uint16_t(v) >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Copies the float's bit pattern into an integer, so that Put32 sets the byte order: 1.0f becomes
// 00 00 80 3F.
void PutFloat(std::vector<uint8_t>& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}

// Packs two decimal digits into one byte, tens in the high half: 59 gives 0x59. Hundreds are
// dropped.
uint8_t Bcd(int v) { return uint8_t(((v / 10) % 10) << 4 | (v % 10)); }

// Each field takes one BCD byte at its own offset. The bytes between them, such as at + 6, keep
// what the buffer held, which is zero in RecordReply.
void PutClock(std::vector<uint8_t>& b, size_t at, const OndrixClock& c) {
    b[at + 0] = Bcd(c.second);
    b[at + 2] = Bcd(c.minute);
    b[at + 4] = Bcd(c.hour);
    b[at + 8] = Bcd(c.day);
    b[at + 10] = Bcd(c.month);
    b[at + 12] = Bcd(c.year);
}

// Pads with zeros, so 7 at width 4 gives 0007. A longer number keeps just its leading digits
// (10000 would read 1000), which is why CountReply caps its count first.
void Digits(std::vector<uint8_t>& b, unsigned v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*u", width, v);
    b.insert(b.end(), buf, buf + width);
}

// Parses "   7" or "0007" style indices: blanks in front, then decimal digits.
bool ParseIndex(const uint8_t* p, size_t n, unsigned* out) {
    size_t i = 0;
    while (i < n && p[i] == ' ')
        ++i;
    if (i == n)
        return false;
    unsigned v = 0;
    for (; i < n; ++i) {
        // A blank after the first digit fails here as well. Write passes four characters, so the
        // value stays at 9999 or below and cannot overflow.
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + unsigned(p[i] - '0');
    }
    *out = v;
    return true;
}

constexpr size_t kRecordBytes = 342;
constexpr uint8_t kPad = 0xAA, kEtx = 0x03, kStx = 0x02;

} // namespace

// The scenario can put one extra byte ahead of the count, length, header and record replies, which
// shifts the rest by one. Nak and BlockReply do not use it.
std::vector<uint8_t> OndrixInstrument::Lead() const {
    switch (m_sc.lead) {
    case OndrixLead::AA: return {0xAA};
    case OndrixLead::STX: return {0x02};
    default: return {};
    }
}

std::vector<uint8_t> OndrixInstrument::Nak() const { return {0x15, kStx, '?', '?', '?', '?', kEtx}; }

std::string OndrixInstrument::HeaderText(size_t i) const {
    const OndrixLog& l = m_sc.logs.at(i);
    // A raw header is returned as given, so neither the faults nor the length cut below touch it.
    if (l.rawHeader)
        return *l.rawHeader;
    std::vector<std::string> items = {m_sc.serial, m_sc.calDue, m_sc.version, l.label,
                                      l.record,    l.employee,  l.tool,       l.location,
                                      l.time,      m_sc.Fault("bad-date") ? "99/99/9999" : l.date,
                                      std::to_string(l.mode), "0", std::to_string(l.ClaimedHistoryBytes())};
    // Drops the last two of the 13 items, the constant "0" and the history size.
    if (m_sc.Fault("few-items"))
        items.resize(11);
    std::string text;
    for (size_t k = 0; k < items.size(); ++k)
        text += (k ? "," : "") + items[k];
    if (text.size() > 9996)
        text.resize(9996); // the length reply has four digits
    return text;
}

std::vector<uint8_t> OndrixInstrument::CountReply() const {
    std::vector<uint8_t> r = Lead();
    // The fault sends the code of a length reply in place of the count code.
    r.push_back(m_sc.Fault("garbage-code") ? 0x11 : 0x10);
    r.push_back(kStx);
    if (m_sc.Fault("non-numeric"))
        r.insert(r.end(), {'0', '?', '1', '2'});
    else
        Digits(r, unsigned(std::min<size_t>(m_sc.logs.size(), 9999)), 4);
    r.push_back(kEtx);
    return r;
}

// The announced length covers the text plus code, STX and ETX, but not a lead byte: 120 characters
// give 0123. HeaderReply builds its text with the same HeaderText call, so the two agree.
std::vector<uint8_t> OndrixInstrument::LengthReply(size_t log) const {
    std::vector<uint8_t> r = Lead();
    r.push_back(0x11);
    r.push_back(kStx);
    if (m_sc.Fault("non-numeric"))
        r.insert(r.end(), {'0', '?', '1', '2'});
    else
        Digits(r, unsigned(HeaderText(log).size() + 3), 4);
    r.push_back(kEtx);
    return r;
}

std::vector<uint8_t> OndrixInstrument::HeaderReply(size_t log) const {
    std::vector<uint8_t> r = Lead();
    r.push_back(0x12);
    r.push_back(kStx);
    const std::string text = HeaderText(log);
    r.insert(r.end(), text.begin(), text.end());
    r.push_back(kEtx);
    return r;
}

std::vector<uint8_t> OndrixInstrument::RecordReply(size_t log) const {
    const OndrixLog& l = m_sc.logs.at(log);
    // Fields are written at fixed offsets into a zeroed body, so whatever is not set below goes
    // out as zero.
    std::vector<uint8_t> d(kRecordBytes, 0);
    Put32(d, 0, l.ClaimedHistoryBytes());
    Put16(d, 88, l.range);
    Put16(d, 90, l.integration);
    Put16(d, 92, l.units);
    Put16(d, 94, l.overload);
    // The index steps through three-element arrays: element 1 of weighting lands at 98 and element
    // 1 of filter at 106.
    for (size_t a = 0; a < 3; ++a) {
        Put16(d, 96 + 2 * a, l.weighting[a]);
        PutFloat(d, 102 + 4 * a, l.filter[a]);
        PutFloat(d, 226 + 4 * a, l.axis[a]);
        PutFloat(d, 238 + 4 * a, l.setA[a]);
        PutFloat(d, 262 + 4 * a, l.setB[a]);
        PutFloat(d, 318 + 4 * a, l.vdv[a]);
        Put16(d, 188 + 2 * a, l.duration[a]);
    }
    Put16(d, 114, l.sensitivity);
    PutClock(d, 116, l.start);
    PutClock(d, 152, l.stop);
    Put16(d, 196, l.spare3);
    Put32(d, 198, l.interval);
    Put16(d, 202, l.spare4);
    Put16(d, 208, l.historyKind);
    Put16(d, 310, l.expHours);
    Put16(d, 312, l.expMinutes);

    std::vector<uint8_t> r = Lead();
    r.push_back(0x13);
    r.push_back(kStx);
    r.insert(r.end(), d.begin(), d.end());
    r.push_back(kEtx);
    // Code, STX, body and ETX make 345 bytes, or 346 with a lead byte; zeros fill the rest up to
    // the fixed read size.
    r.resize(kRecordReadBytes, 0);
    // Blanks each 0x13 among the first 11 bytes, so besides the code it also clears a body byte
    // there that happens to have that value.
    if (m_sc.Fault("no-marker"))
        for (size_t i = 0; i <= 10; ++i)
            if (r[i] == 0x13)
                r[i] = 0x00;
    return r;
}

std::vector<uint8_t> OndrixInstrument::BlockReply(size_t log, uint32_t offset) const {
    // Blocks never carry a lead byte: the program reads their samples from byte 2 on.
    const OndrixLog& l = m_sc.logs.at(log);
    const uint64_t s = uint64_t(l.SampleSize());
    std::vector<uint8_t> r = {0x14, kStx};
    // Counting in 64 bits keeps offset + 128 from wrapping near the top of the 32-bit range.
    for (uint64_t b = offset; b < uint64_t(offset) + 128; ++b) {
        uint8_t v = 0;
        // The bound is the real sample size, not the claimed one; bytes past it go out as zero, so
        // a block keeps its 131 bytes. With 36-byte samples, byte 128 is byte 20 of sample 3.
        // Single-axis logs send just the first three floats of a sample.
        if (b < l.HistoryBytes())
            std::memcpy(&v, reinterpret_cast<const uint8_t*>(l.samples[size_t(b / s)].data()) + b % s, 1);
        r.push_back(v);
    }
    r.push_back(kEtx);
    return r;
}

// Compares four characters, so labels must have at least four, which the scenario parser enforces.
// If labels share those four, the first log wins. Callers subtract the start of the vector from
// the result to get an index.
const OndrixLog* OndrixInstrument::FindLog(const uint8_t* label) const {
    for (const OndrixLog& l : m_sc.logs)
        if (std::memcmp(l.label.data(), label, 4) == 0)
            return &l;
    return nullptr;
}

// A new reply replaces whatever was left unread of the old one and withdraws an outstanding ready
// status, so the next Read is a poll.
void OndrixInstrument::Reply(std::vector<uint8_t> bytes) {
    m_reply = std::move(bytes);
    m_pos = 0;
    m_readyGiven = false;
    m_busyLeft = m_sc.busy;
}

void OndrixInstrument::Write(const uint8_t* f, size_t n) {
    // A request frame is 24 bytes: the meaningful ones, then 0xAA to the end.
    auto padded = [&](size_t from) {
        for (size_t i = from; i < n; ++i)
            if (f[i] != kPad)
                return false;
        return true;
    };
    // Must come first: the code below indexes up to f[15] without further checks.
    if (n != kFrameBytes) {
        Reply(Nak());
        return;
    }
    if (f[0] == 0x06 && padded(1)) {
        // Acknowledgement of a header length: the header text follows.
        if (m_lengthLog >= 0)
            Reply(HeaderReply(size_t(m_lengthLog)));
        // One length request allows one header. An acknowledgement with none pending leaves the
        // current reply as it is.
        m_lengthLog = -1;
        return;
    }
    m_lengthLog = -1;
    if (f[0] != 0x05) {
        Reply(Nak());
        return;
    }
    unsigned index = 0;
    switch (f[1]) {
    case 0x10:
        Reply(padded(2) ? CountReply() : Nak());
        return;
    case 0x11:
        // This request selects a log by its zero-based position; the record and history requests
        // below use the label instead.
        if (f[2] == kStx && f[7] == kEtx && padded(8) && ParseIndex(f + 3, 4, &index) && index < m_sc.logs.size()) {
            m_lengthLog = int(index);
            Reply(LengthReply(index));
        } else {
            Reply(Nak());
        }
        return;
    case 0x13:
        if (const OndrixLog* l = FindLog(f + 3); l && f[2] == kStx && f[7] == kEtx && padded(8))
            Reply(RecordReply(size_t(l - m_sc.logs.data())));
        else
            Reply(Nak());
        return;
    case 0x14: {
        const OndrixLog* l = FindLog(f + 3);
        unsigned offset = 0;
        bool digits = true;
        // Eight digits reach at most 99999999, which fits 32 bits. A non-digit still enters the
        // sum, but the flag then rejects the frame.
        for (size_t i = 7; i < 15; ++i) {
            digits = digits && f[i] >= '0' && f[i] <= '9';
            offset = offset * 10 + unsigned(f[i] - '0');
        }
        if (l && digits && f[2] == kStx && f[15] == kEtx && padded(16))
            Reply(BlockReply(size_t(l - m_sc.logs.data()), offset));
        else
            Reply(Nak());
        return;
    }
    default:
        Reply(Nak());
    }
}

void OndrixInstrument::Read(uint8_t* out, size_t n) {
    if (n == 0)
        return;
    if (m_sc.Fault("silent")) {
        // Ready at every poll, but only zero bytes behind it: the program retries and gives up.
        std::memset(out, 0, n);
        if (!m_readyGiven)
            out[0] = kReady;
        m_readyGiven = !m_readyGiven;
        return;
    }
    if (!m_readyGiven) {
        // A status poll.
        std::memset(out, kNotReady, n);
        // The count runs across replies and is tested at polls, so a data read already granted
        // finishes even if it passes the limit.
        const bool stalled = m_sc.stallAfter >= 0 && m_servedBytes >= uint64_t(m_sc.stallAfter);
        if (m_pos >= m_reply.size() || m_sc.Fault("never-ready") || stalled)
            return;
        if (m_busyLeft > 0) {
            --m_busyLeft;
            return;
        }
        bool drop = m_sc.ready == OndrixReady::AB;
        // The first ready status is plain, the second announces a drop byte, and so on in turn.
        if (m_sc.ready == OndrixReady::Alternate) {
            drop = m_alternate;
            m_alternate = !m_alternate;
        }
        out[0] = drop ? kReadyDrop : kReady;
        m_dropNext = drop;
        m_readyGiven = true;
        return;
    }
    size_t k = 0;
    // The drop byte uses up one of the n bytes, so this read carries n - 1 bytes of the reply.
    if (m_dropNext)
        out[k++] = kDropByte;
    for (; k < n; ++k) {
        out[k] = m_pos < m_reply.size() ? m_reply[m_pos] : 0x00;
        ++m_pos;
        ++m_servedBytes;
    }
    // One ready status covers one data read. A reply taken in pieces continues at m_pos, but needs
    // a new poll, with its busy count, before the next piece.
    m_readyGiven = false;
    m_dropNext = false;
    m_busyLeft = m_sc.busy;
}
