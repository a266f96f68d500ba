#pragma once

// Shared pieces of the fuzz targets. Each target defines the libFuzzer entry point
// LLVMFuzzerTestOneInput (and may define LLVMFuzzerInitialize); the same source builds into a
// libFuzzer program with the fuzz build and into a replay program with the ordinary build.

#include "platform/errorinfo.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace OrdwenFuzz {

/// The input as text, the way a caller hands over a string it read from somewhere.
inline QString inputText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// Runs `fn`; an automation error is a clean refusal of bad input and is dropped. Anything else
/// escapes and ends the run as a finding.
template<class Fn> bool refusedCleanly(Fn &&fn)
{
    try {
        fn();
        return false;
    } catch (const Ordwen::AutomationError &) {
        return true;
    }
}

/// A broken invariant: prints it and aborts, so that the fuzzer keeps the input.
[[noreturn]] inline void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz invariant broken: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace OrdwenFuzz
