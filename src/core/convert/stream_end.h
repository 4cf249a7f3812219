#pragma once

#include <cstddef>

namespace ambrelo::convert {

// True when `data` is a JPEG, PNG or GIF file whose stream stops before its
// end marker (JPEG's end-of-image, PNG's IEND chunk, GIF's trailer): a
// download cut short, a card pulled out while writing. The lenient decoders
// then fill the missing lower part. False for a complete stream and for any
// other kind of data.
bool StreamEndsEarly(const unsigned char* data, std::size_t size);

}  // namespace ambrelo::convert
