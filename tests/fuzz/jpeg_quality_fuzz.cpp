// Any bytes given as the head of a JPEG file: the quality estimate must stay
// in range and never read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/convert/image_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int quality = ambrelo::convert::ImageEngine::JpegQualityOf(data, size);
    if (quality != -1 && (quality < 1 || quality > 100)) std::abort();
    return 0;
}
