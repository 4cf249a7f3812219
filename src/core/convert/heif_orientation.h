#pragma once

#include <cstddef>

namespace ambrelo::convert {

// HEIF (and AVIF) pictures are turned by boxes of their own, irot and imir,
// which libheif applies while decoding; libvips then drops the EXIF
// orientation so that the turn is not made twice. Some encoders (heif-enc
// among them) copy a camera's EXIF block without translating its orientation
// into boxes: in such a file the EXIF tag is the only account of the turn.

// True when the file's item properties hold a rotation or a mirror box.
bool HeifHasTransformBoxes(const unsigned char* file, std::size_t size);

// The orientation tag (1..8) of an EXIF block, with or without its
// "Exif\0\0" prefix; 0 when there is none or the block is damaged.
int ExifOrientation(const unsigned char* exif, std::size_t size);

}  // namespace ambrelo::convert
