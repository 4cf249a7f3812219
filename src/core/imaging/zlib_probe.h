#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ambrelo::imaging {

// A library file that may be zlib, and the kind the reader records for it.
struct ZlibCandidate {
    const char* fileName;
    int kind;
};

// The names tried on this platform, preferred first: the versioned runtime
// name (kind 2) before the plain one (kind 1).
std::span<const ZlibCandidate> PlatformZlibNames();

enum class CallingConvention { Unknown, Cdecl, Stdcall };

// Decides the convention from the machine code of a 32-bit x86 routine that
// takes 12 bytes of arguments, scanning from its first byte: "ret 12"
// (C2 0C 00) is stdcall, a plain "ret" (C3) not preceded by 0x33 is cdecl.
// Unknown when the buffer ends first.
CallingConvention ScanCallingConvention(std::span<const std::uint8_t> code);

struct ZlibProbeResult {
    std::string libraryName;
    int kind = 0;            // 0: none found
    bool cdecl = false;      // left as given when the scan is skipped
    bool hasCompress2 = false;
};

// Looks for a zlib library among `candidates`, in order: the first that
// loads and exports "crc32" wins. Keeps nothing loaded. Returns kind != 0.
bool ZlibProbe(ZlibProbeResult& out, bool skipScan = false,
               std::span<const ZlibCandidate> candidates = PlatformZlibNames());

}  // namespace ambrelo::imaging
