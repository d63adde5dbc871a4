// Programs a firmware image through libBurnkit into the simulated meter, which paces every
// byte at 115200 baud both ways, and compares the time with the wire time of all frames.
//   bench_flasher [KiB of image, default 512]
#include "Bootloader.h"
#include "Burnkit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace tremora::sim;

namespace {

constexpr int kBaud = 115200;

// Writes the low n bytes of v from offset at, lowest first: PutLe(f, 42, 32, 2) stores hex 20 00.
// The vector must already reach to at + n.
void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// One segment from 0 to the image end: the first 4 KiB are the bootloader's and not sent.
std::vector<uint8_t> Elf(uint32_t imageBytes) {
    std::vector<uint8_t> f(52 + 32, 0);
    // The literal is in two parts because the E would otherwise be read as another digit of the
    // hex escape.
    std::memcpy(f.data(), "\x7f" "ELF\x01\x01\x01", 7);
    PutLe(f, 28, 52, 4);
    PutLe(f, 42, 32, 2);
    PutLe(f, 44, 1, 2);
    PutLe(f, 52, 1, 4);
    // The size is still 84 here, the two headers alone, which is where the image bytes start. It
    // has to be taken before they are appended.
    PutLe(f, 56, uint32_t(f.size()), 4);
    PutLe(f, 64, 0, 4);
    PutLe(f, 68, imageBytes, 4);
    // A fixed seed gives the same image on each run. The top byte is used because the low bits of
    // such a generator repeat soon.
    uint32_t x = 12345;
    for (uint32_t i = 0; i < imageBytes; ++i) {
        x = x * 1664525u + 1013904223u;
        f.push_back(uint8_t(x >> 24));
    }
    return f;
}

// Counts the calling thread only, so work done on other threads of this process is left out.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t kib = argc > 1 ? uint32_t(std::atoi(argv[1])) : 512;
    // Text gives 0 and fails the lower limit; a negative number wraps to a huge one and fails the
    // upper.
    if (kib < 8 || kib > 512) {
        std::fprintf(stderr, "usage: bench_flasher [8..512 KiB]\n");
        return 2;
    }
    char dir[] = "/tmp/bench_flasherXXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const std::string root = dir;
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    mkdir((root + "/Tremora").c_str(), 0700);

    PtyMeter meter;
    meter.keepRequests(false);
    meter.SetBaud(kBaud);
    Bootloader boot(meter);
    std::string error;
    if (!meter.Start(&error)) {
        std::fprintf(stderr, "meter: %s\n", error.c_str());
        return 1;
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // ProgFirmware is called for port 3.
    std::ofstream(root + "/Tremora/ports.conf") << "auto=no\nCOM3=" << meter.slavePath() << "\n";
    const uint32_t imageBytes = kib * 1024;
    const std::vector<uint8_t> elf = Elf(imageBytes);
    const std::string file = root + "/firmware_update";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(elf.data()), std::streamsize(elf.size()));

    const double cpu0 = ThreadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t result = ProgFirmware(file.c_str(), "3");
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = ThreadCpuSeconds() - cpu0;
    meter.Stop();

    // Erase 4 + 4 bytes; each block 140 out, 5 back; the checksum frame likewise.
    const uint64_t blocks = (imageBytes - 0x1000) / 128;
    // For 512 KiB: (524288 - 4096) / 128 = 4064 blocks, so 8 + 4065 * 145 = 589433 bytes, about
    // 51.17 s at ten bits a byte.
    const uint64_t wireBytes = 8 + (blocks + 1) * (140 + 5);
    const double wire = double(wireBytes) * 10 / kBaud;
    // A checksum that never arrived counts as wrong, and is tested for before it is read.
    const bool sumOk = boot.checksumWord() && *boot.checksumWord() == boot.expectedChecksum();

    std::printf("image %u KiB, %llu blocks, result %d, checksum %s\n", kib, (unsigned long long)blocks, result,
                sumOk ? "verified" : "WRONG");
    std::printf("wire time at %d baud   %8.3f s\n", kBaud, wire);
    std::printf("programming time        %8.3f s\n", elapsed);
    std::printf("ratio wire/actual       %8.1f %%   (target >= 90 %%)\n", 100 * wire / elapsed);
    std::printf("caller CPU while busy   %8.3f s   (%.1f %% of the time)\n", cpu, 100 * cpu / elapsed);
    // rmdir takes only empty directories, so the files go first and the inner directory before the
    // outer.
    std::remove(file.c_str());
    std::remove((root + "/Tremora/ports.conf").c_str());
    rmdir((root + "/Tremora").c_str());
    rmdir(dir);
    return result == 0 && sumOk ? 0 : 1;
}
