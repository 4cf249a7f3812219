#include "core/imaging/zlib_probe.h"

#include "core/imaging/dynamic_library.h"

namespace ambrelo::imaging {

namespace {

#if defined(_WIN32)
constexpr ZlibCandidate kPlatformNames[] = {{"zlib1.dll", 2}, {"zlib.dll", 1}};
#elif defined(__APPLE__)
constexpr ZlibCandidate kPlatformNames[] = {{"libz.1.dylib", 2}, {"libz.dylib", 1}};
#else
constexpr ZlibCandidate kPlatformNames[] = {{"libz.so.1", 2}, {"libz.so", 1}};
#endif

// Only 32-bit x86 has two conventions for exported C functions; everywhere
// else the C convention is the only one, and the scan has nothing to decide.
constexpr bool kSingleConvention =
#if defined(_M_IX86) || defined(__i386__)
    false;
#else
    true;
#endif

}  // namespace

std::span<const ZlibCandidate> PlatformZlibNames()
{
    return kPlatformNames;
}

CallingConvention ScanCallingConvention(std::span<const std::uint8_t> code)
{
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == 0xC2 && i + 2 < code.size() && code[i + 1] == 12 && code[i + 2] == 0)
            return CallingConvention::Stdcall;
        if (code[i] == 0xC3 && (i == 0 || code[i - 1] != 0x33))
            return CallingConvention::Cdecl;
    }
    return CallingConvention::Unknown;
}

bool ZlibProbe(ZlibProbeResult& out, bool skipScan, std::span<const ZlibCandidate> candidates)
{
    out.kind = 0;
    out.libraryName.clear();
    out.hasCompress2 = false;
    for (const ZlibCandidate& candidate : candidates) {
        DynamicLibrary library(candidate.fileName);
        if (!library.loaded())
            continue;
        const bool hasCompress2 = library.find("compress2") != nullptr;
        if (library.find("crc32") == nullptr)
            continue;
        out.libraryName = candidate.fileName;
        out.kind = candidate.kind;
        out.hasCompress2 = hasCompress2;
        // Reading a routine's code as data needs its length, which an export
        // does not give; a 32-bit x86 build would scan here.
        if (!skipScan && kSingleConvention)
            out.cdecl = true;
        break;
    }
    return out.kind != 0;
}

}  // namespace ambrelo::imaging
