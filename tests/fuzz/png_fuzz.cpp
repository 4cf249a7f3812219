// Feeds arbitrary bytes to the PNG loading of cBitmap32, on both of the
// reader's roads: with zlib (CRCs checked, so mostly the chunk walk) and with
// the own inflater (no CRC, so mutations reach the decoder itself).
//
// The core must carry coverage instrumentation too, or the fuzzer sees only
// this file:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DAMBRELO_FUZZ=ON -DAMBRELO_GUI=OFF \
//     -DAMBRELO_SANITIZE=address,undefined \
//     -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
//   cmake --build build-fuzz --target fuzz_png
//   build-fuzz/tests/fuzz/fuzz_png corpus/ tests/data/pngsuite -max_total_time=600
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/imaging/bitmap32.h"
#include "core/imaging/png_reader.h"

namespace {

using ambrelo::imaging::cBitmap32;
using ambrelo::imaging::cPngReader;
using ambrelo::imaging::ZlibCandidate;

const ZlibCandidate kNoZlib[] = {{"libambrelo-no-such-zlib.so", 2}};

// Every stored pixel must be premultiplied: no colour above its alpha.
void checkPixels(const cBitmap32& b)
{
    const std::uint8_t* p = b.BitsPointer();
    if (p == nullptr)
        return;
    const std::size_t n = std::size_t(b.Width()) * std::size_t(b.Height());
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    {
        cBitmap32 bitmap;
        bitmap.LoadFromBytes(bytes);
        checkPixels(bitmap);
    }
    {
        cBitmap32 bitmap;
        cPngReader reader(kNoZlib);
        reader.LoadStream(bytes, bitmap, 0, size);
        checkPixels(bitmap);
    }
    return 0;
}
