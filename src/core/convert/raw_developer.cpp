/*
 * Wraps LibRaw for three uses of a file held in memory: its embedded preview, its developed size
 * from the headers only, and a full development to 8-bit sRGB. Each call makes its own
 * heap-allocated LibRaw and opens the buffer. Any LibRaw return code other than success becomes an
 * Error that keeps the code and a French message naming the failed step.
 */
#include "core/convert/raw_developer.h"

#include <libraw/libraw.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace ambrelo::convert {

namespace {

// The message gives the step and LibRaw's own text for the code, for example step "lecture" when
// unpack fails.
Error rawError(const char* step, int code) {
    return makeError(code, std::string("fichier raw illisible (") + step + " : " +
                               libraw_strerror(code) + ")");
}

// LibRaw reads from the caller's buffer and never writes to it, but its
// interface takes a non-const pointer.
int openBuffer(LibRaw& raw, const std::vector<unsigned char>& file) {
    return raw.open_buffer(const_cast<unsigned char*>(file.data()), file.size());
}

// LibRaw's orientation ("flip": 0 none, 3 half turn, 5 quarter turn
// anticlockwise, 6 quarter turn clockwise, odd ones mirrored) as EXIF
// numbers it.
int exifOrientation(int flip) {
    // Indexed by flip: flip 5 gives 8 and flip 6 gives 6; any value outside 0..7 gives 1, no turn.
    constexpr int kExifOfFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kExifOfFlip[flip] : 1;
}

}  // namespace

Result<RawPreview> ExtractRawPreview(const std::vector<unsigned char>& file) {
    auto raw = std::make_unique<LibRaw>();
    if (const int rc = openBuffer(*raw, file); rc != LIBRAW_SUCCESS) return rawError("ouverture", rc);
    if (const int rc = raw->unpack_thumb(); rc != LIBRAW_SUCCESS) return rawError("aperçu", rc);
    const libraw_thumbnail_t& thumb = raw->imgdata.thumbnail;
    RawPreview preview;
    preview.orientation = exifOrientation(raw->imgdata.sizes.flip);
    const auto* data = reinterpret_cast<const unsigned char*>(thumb.thumb);
    const std::size_t length = thumb.tlength;
    // A missing buffer or zero length means unpack_thumb succeeded yet left nothing usable.
    if (!data || length == 0) return makeError(LIBRAW_NO_THUMBNAIL, "fichier raw sans aperçu");
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
        // A JPEG preview is copied whole, as the bytes of a complete file.
        preview.jpeg.assign(data, data + length);
        return preview;
    }
    // The bytes the bitmap must hold: 160x120 with 3 colours needs 57600. A colour count of zero
    // or less makes it 0, which is rejected below.
    const std::size_t expected =
        std::size_t(thumb.twidth) * std::size_t(thumb.theight) * std::size_t(thumb.tcolors > 0 ? thumb.tcolors : 0);
    if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && (thumb.tcolors == 1 || thumb.tcolors == 3) &&
        expected > 0 && expected <= length) {
        preview.bitmap.width = thumb.twidth;
        preview.bitmap.height = thumb.theight;
        preview.bitmap.bands = thumb.tcolors;
        // Only the expected bytes are copied; anything past them in the buffer is dropped.
        preview.bitmap.data.assign(data, data + expected);
        return preview;
    }
    return makeError(LIBRAW_UNSUPPORTED_THUMBNAIL, "fichier raw : aperçu dans un format inattendu");
}

Result<std::pair<int, int>> RawUprightSize(const std::vector<unsigned char>& file) {
    auto raw = std::make_unique<LibRaw>();
    if (const int rc = openBuffer(*raw, file); rc != LIBRAW_SUCCESS) return rawError("ouverture", rc);
    if (const int rc = raw->adjust_sizes_info_only(); rc != LIBRAW_SUCCESS) {
        return rawError("dimensions", rc);
    }
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    // A zero side means LibRaw found no image size in the headers.
    if (sizes.iwidth == 0 || sizes.iheight == 0) return makeError(LIBRAW_FILE_UNSUPPORTED, "fichier raw sans image");
    // After adjust_sizes_info_only, iwidth/iheight are the developed size,
    // already turned by the camera's orientation.
    return std::make_pair(int(sizes.iwidth), int(sizes.iheight));
}

Result<RawPixels> DevelopRaw(const std::vector<unsigned char>& file, RawDevelopOptions options) {
    auto raw = std::make_unique<LibRaw>();  // large object: keep it off the stack
    // Options go into LibRaw's output parameters, which dcraw_process and dcraw_make_mem_image
    // use; 8 bits per sample and sRGB output are fixed.
    libraw_output_params_t& params = raw->imgdata.params;
    params.use_camera_wb = options.cameraWhiteBalance ? 1 : 0;
    params.no_auto_bright = options.autoBrightness ? 0 : 1;
    params.half_size = options.halfSize ? 1 : 0;
    params.output_bps = 8;
    params.output_color = 1;  // sRGB
    if (const int rc = openBuffer(*raw, file); rc != LIBRAW_SUCCESS) return rawError("ouverture", rc);
    if (const int rc = raw->unpack(); rc != LIBRAW_SUCCESS) return rawError("lecture", rc);
    if (const int rc = raw->dcraw_process(); rc != LIBRAW_SUCCESS) return rawError("développement", rc);

    int rc = LIBRAW_SUCCESS;
    libraw_processed_image_t* image = raw->dcraw_make_mem_image(&rc);
    if (!image) return rawError("conversion", rc);
    // Frees the image through LibRaw on every return below.
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owned(
        image, LibRaw::dcraw_clear_mem);
    // Any output but an 8-bit bitmap with at least one colour is rejected, so the data_size bytes
    // copied below are interleaved 8-bit samples.
    if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 || image->colors < 1) {
        return makeError(LIBRAW_UNSPECIFIED_ERROR, "fichier raw : format de sortie inattendu");
    }
    RawPixels pixels;
    pixels.width = image->width;
    pixels.height = image->height;
    pixels.bands = image->colors;
    pixels.data.assign(image->data, image->data + image->data_size);
    return pixels;
}

}  // namespace ambrelo::convert
