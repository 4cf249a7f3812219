#pragma once

#include <string>
#include <string_view>

namespace ambrelo::convert {

// Which decoders may read a file, by its extension: only those of the
// format its name announces. Content sniffing alone would hand a "photo.png"
// holding SVG to the SVG renderer (minutes and gigabytes for a few hundred
// bytes), or a ".tga" holding PostScript to ImageMagick's delegates.

// True when the libvips loader `loaderName` (a class name such as
// "VipsForeignLoadPngSource", as vips_foreign_find_load_source gives it) may
// decode a file of extension `lowerExt`.
bool IsLoaderAllowed(std::string_view lowerExt, std::string_view loaderName);

// The ImageMagick coder ("TGA", "PSD"...) that decodes files of `lowerExt`,
// named explicitly so that ImageMagick does not pick another from the
// content; empty for the formats ImageMagick must not read.
std::string_view MagickCoderOf(std::string_view lowerExt);

// Blocks, for the whole process, every libvips loader that none of the
// batch's formats needs (SVG, PDF, FITS, OpenEXR, OpenSlide, Matlab, CSV...).
// Called once when libvips starts.
void BlockUnneededLoaders();

}  // namespace ambrelo::convert
