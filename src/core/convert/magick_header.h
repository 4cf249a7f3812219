#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace ambrelo::convert {

// The width and height a Targa, BMP, PCX, Sun raster or Photoshop file
// declares in its header, read before ImageMagick sees the file: ImageMagick
// takes the memory for the whole picture while it reads the header.
// Nothing for the other formats or a header too short.
std::optional<std::pair<long long, long long>> MagickDeclaredSize(std::string_view lowerExt,
                                                                  const unsigned char* file, std::size_t size);

}  // namespace ambrelo::convert
