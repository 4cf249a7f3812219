#pragma once

#include <cstddef>

namespace ambrelo::convert {

// True when `data` is a JPEG file (it starts with SOI) whose stream stops
// before its end-of-image marker: a download cut short, a card pulled out
// while writing. Decoders then fill the missing lower part with grey.
// False for a complete stream, or for data that is not JPEG at all.
bool JpegEndsEarly(const unsigned char* data, std::size_t size);

}  // namespace ambrelo::convert
