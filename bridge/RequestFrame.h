#pragma once
// The 24-byte request frames of IComm::WriteBuffer and their diagnostic-log labels.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t kRequestFrameBytes = 24;

struct RequestFrame {
    std::array<uint8_t, kRequestFrameBytes> bytes{};
    const char* label = "";
};

// Builds the frame of an instruction (1..5). Returns an empty text on success, else why the
// request was refused (nothing may be sent then).
std::string BuildRequestFrame(int32_t instruction, std::u16string_view index, int32_t offset, RequestFrame* out);
