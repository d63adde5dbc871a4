// One sink for every diagnostic text: stderr when BURNKIT_DEBUG is set, or a test's sink.
#pragma once

#include <string>

namespace burnkit {

using DiagSink = void (*)(void* context, const char* text);

void Diag(const char* text);
inline void Diag(const std::string& text) { Diag(text.c_str()); }

// Replaces the default sink (nullptr restores it). For tests of the internal routines.
void SetDiagSink(DiagSink sink, void* context);

}  // namespace burnkit
