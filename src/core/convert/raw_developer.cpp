#include "core/convert/raw_developer.h"

#include <libraw/libraw.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace ambrelo::convert {

namespace {

Error rawError(const char* step, int code) {
    return makeError(code, std::string("fichier raw illisible (") + step + " : " +
                               libraw_strerror(code) + ")");
}

// LibRaw reads from the caller's buffer and never writes to it, but its
// interface takes a non-const pointer.
int openBuffer(LibRaw& raw, const std::vector<unsigned char>& file) {
    return raw.open_buffer(const_cast<unsigned char*>(file.data()), file.size());
}

}  // namespace

Result<std::pair<int, int>> RawUprightSize(const std::vector<unsigned char>& file) {
    auto raw = std::make_unique<LibRaw>();
    if (const int rc = openBuffer(*raw, file); rc != LIBRAW_SUCCESS) return rawError("ouverture", rc);
    if (const int rc = raw->adjust_sizes_info_only(); rc != LIBRAW_SUCCESS) {
        return rawError("dimensions", rc);
    }
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    if (sizes.iwidth == 0 || sizes.iheight == 0) return makeError(LIBRAW_FILE_UNSUPPORTED, "fichier raw sans image");
    // After adjust_sizes_info_only, iwidth/iheight are the developed size,
    // already turned by the camera's orientation.
    return std::make_pair(int(sizes.iwidth), int(sizes.iheight));
}

Result<RawPixels> DevelopRaw(const std::vector<unsigned char>& file, RawDevelopOptions options) {
    auto raw = std::make_unique<LibRaw>();  // large object: keep it off the stack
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
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owned(
        image, LibRaw::dcraw_clear_mem);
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
