/*
 * Passes each text to the installed sink, which replaces the default output; without one, texts
 * reach stderr only while BURNKIT_DEBUG is set and not empty.
 */
#include "Diagnostics.h"

#include <cstdio>
#include <cstdlib>

namespace burnkit {
namespace {
DiagSink gSink = nullptr;
void* gContext = nullptr;
}  // namespace

void SetDiagSink(DiagSink sink, void* context) {
    gSink = sink;
    gContext = context;
}

void Diag(const char* text) {
    if (gSink) {
        gSink(gContext, text);
        return;
    }
    const char* on = std::getenv("BURNKIT_DEBUG");
    if (on && *on)
        std::fprintf(stderr, "Burnkit: %s\n", text);
}

}  // namespace burnkit
