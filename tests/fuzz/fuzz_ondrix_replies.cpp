// The USB instrument's reply decoding over fuzzed receive arrays: count/length digits, header
// text and its list row, the record (marker search, fields, extent) and time-history blocks.
#include "instruments/OndrixReply.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ondrix;
    // The program reads into an array of fixed room; the fuzzed bytes fill its start.
    std::vector<uint8_t> r(kReceiveRoom, 0);
    for (size_t i = 0; i < size && i < r.size(); ++i)
        r[i] = data[i];
    const int lead = LeadOffset(r.data());
    int n = 0;
    QString digits;
    ReplyNumber(r.data(), lead, &n, &digits);
    const int length = size > 2 ? 3 + int((r[0] | (r[1] << 8)) % (kReceiveRoom - 3)) : 3;
    Header h;
    if (ParseHeaderText(HeaderText(r.data(), lead, length), QString::fromLatin1("Record"), &h).isEmpty()) {
        HeaderRowTexts(h, {QString::fromLatin1(">Record"), QString::fromLatin1("Date"), QString::fromLatin1("Mode")});
        const int d = RecordStart(r.data());
        if (d >= 0) {
            const RecordExtent e = ReadRecordExtent(r.data(), d);
            const Measurement m = MeasurementFromRecord(r.data(), d, h);
            const int s = SampleSize(h.iMode);
            if (e.historyBytes / uint32_t(s) < uint32_t(kSampleCapacity)) {
                std::vector<TimeHistorySample> history((e.historyBytes + uint32_t(s) - 1) / uint32_t(s));
                for (uint32_t b = 0; b < e.historyBytes && b < 4096; b += kBlockBytes)
                    CopyBlock(r.data() + (b % 512), b, e.historyBytes, s, history);
            }
            (void)m;
        }
    }
    return 0;
}
