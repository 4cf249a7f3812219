#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/imaging/cdecl_call.h"
#include "core/imaging/zlib_probe.h"

namespace ambrelo::imaging {

// The two zlib functions the PNG reader uses, found at run time. With no
// zlib (ZlibKind 0) every call fails: CRCs read as mismatches and
// uncompress as failed, and the reader does without.
class ZlibBinding {
public:
    explicit ZlibBinding(std::span<const ZlibCandidate> candidates = PlatformZlibNames());

    int ZlibKind() const { return m_zlibKind; }
    bool present() const { return m_zlibKind != 0; }

    // CRC-32 of `data`; 0 means "no usable CRC" and counts as a mismatch.
    std::uint32_t crc32(std::span<const std::uint8_t> data);
    // Inflates a whole zlib stream into `out`; the size written, or -1.
    long long uncompress(std::span<std::uint8_t> out, std::span<const std::uint8_t> in);

private:
    int m_zlibKind = 0;
    std::unique_ptr<cCdeclCall> m_zlibCaller;
};

}  // namespace ambrelo::imaging
