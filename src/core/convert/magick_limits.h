#pragma once

#include <cstdint>

namespace ambrelo::convert {

// ImageMagick runs inside the process (libvips's loader for the rarer
// formats) and keeps a whole picture in its pixel cache, 8 bytes a pixel:
// in memory up to its memory limit, else in a file of the temporary folder
// up to its disk limit, else the decoding fails. Mapping the cache file into
// memory is not allowed, so a cache on disk never counts against the process.
inline constexpr std::uint64_t kMagickMemoryBytes = 256ULL << 20;
inline constexpr std::uint64_t kMagickDiskBytes = 512ULL << 20;
inline constexpr std::uint64_t kMagickBytesPerPixel = 8;

// Sets those limits for ImageMagick, which reads them from the environment
// (MAGICK_MEMORY_LIMIT, MAGICK_MAP_LIMIT, MAGICK_DISK_LIMIT) once, when it
// starts: call it before any thread is started and before the first image is
// decoded. Later calls do nothing.
void LimitImageMagickResources();

}  // namespace ambrelo::convert
