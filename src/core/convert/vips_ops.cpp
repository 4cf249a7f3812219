/*
 * Wraps libvips's C calls in functions that return a Result holding an owning ImagePtr or an
 * Error, so every intermediate image is released by its unique_ptr when a step returns early.
 * Images are opened from a memory source, or through ImageMagick from a temporary copy of the
 * bytes. Each pipeline step (colour space, resize, rotation, flattening, 8-bit cast, band layout,
 * materializing) takes a borrowed VipsImage and returns a new reference. Savers copy the encoder's
 * buffer into a vector. Most libvips failures go through lastError, which empties libvips's shared
 * error text.
 */
#include "core/convert/vips_ops.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdio>

#include "core/app/paths.h"

namespace ambrelo::convert::vips {

namespace {

// On success the ImagePtr takes ownership of `out`; a non-zero return code or a null image both
// become an error with `what` as its reason.
Result<ImagePtr> wrap(int rc, VipsImage* out, std::string_view what) {
    if (rc != 0 || !out) return lastError(what);
    return ImagePtr(out);
}

// Callers only borrow `in`, so a step that returns its input unchanged adds a reference; the
// caller's pointer and the returned one then each own one.
ImagePtr ref(VipsImage* in) {
    g_object_ref(in);
    return ImagePtr(in);
}

// Uses libvips's guessed interpretation rather than the Type field; only 8-bit and 16-bit grey
// count.
bool isGrey(VipsImage* in) {
    const VipsInterpretation type = vips_image_guess_interpretation(in);
    return type == VIPS_INTERPRETATION_B_W || type == VIPS_INTERPRETATION_GREY16;
}

// Resizes straight, or through premultiplied alpha so that transparent
// pixels do not bleed their colour into the edges.
Result<ImagePtr> resample(VipsImage* in, double hscale, double vscale) {
    VipsImage* out = nullptr;
    // Without alpha a single Lanczos3 pass is made, with separate horizontal and vertical scales.
    if (!vips_image_hasalpha(in)) {
        const int rc = vips_resize(in, &out, hscale, "vscale", vscale, "kernel",
                                   VIPS_KERNEL_LANCZOS3, nullptr);
        return wrap(rc, out, "redimensionnement impossible");
    }
    VipsImage* premultiplied = nullptr;
    // Premultiplying weights each colour by its alpha, so fully transparent neighbours add nothing
    // to the averaged edge colour.
    if (vips_premultiply(in, &premultiplied, nullptr) != 0) return lastError("redimensionnement impossible");
    ImagePtr pre(premultiplied);
    VipsImage* resized = nullptr;
    if (vips_resize(pre.get(), &resized, hscale, "vscale", vscale, "kernel", VIPS_KERNEL_LANCZOS3,
                    nullptr) != 0) {
        return lastError("redimensionnement impossible");
    }
    ImagePtr small(resized);
    VipsImage* unpremultiplied = nullptr;
    if (vips_unpremultiply(small.get(), &unpremultiplied, nullptr) != 0) {
        return lastError("redimensionnement impossible");
    }
    ImagePtr straight(unpremultiplied);
    // The premultiply round trip changes the band format; the cast restores the input's, so an
    // 8-bit image stays 8-bit.
    const int rc = vips_cast(straight.get(), &out, in->BandFmt, nullptr);
    return wrap(rc, out, "redimensionnement impossible");
}

}  // namespace

Error lastError(std::string_view what) {
    // libvips keeps one error text for the whole process, and the threads of
    // a batch fail at the same time: its text may be another file's, so a
    // reason never quotes it. It is emptied so that it does not fill up.
    vips_error_clear();
    return makeError(1, std::string(what));
}

// The source reads `bytes` in place, so the vector must stay alive and unchanged while the source
// lives.
SourcePtr memorySource(const std::vector<unsigned char>& bytes) {
    return SourcePtr(vips_source_new_from_memory(bytes.data(), bytes.size()));
}

// Content that no loader recognises gives an empty string, and the error text left by the search
// is cleared.
std::string findLoader(VipsSource* source) {
    const char* loader = vips_foreign_find_load_source(source);
    if (!loader) {
        vips_error_clear();
        return {};
    }
    return loader;
}

Result<ImagePtr> open(VipsSource* source, bool isJpeg, int jpegShrink, bool strict) {
    VipsImage* out = nullptr;
    int rc = 0;
    // Strict mode fails on truncated data; otherwise decoding carries on past errors.
    const VipsFailOn failOn = strict ? VIPS_FAIL_ON_TRUNCATED : VIPS_FAIL_ON_NONE;
    // Shrink-on-load is used only for JPEG with a factor above 1. Any other format, or shrink 1,
    // goes through the generic loader with the same access and failure settings.
    if (isJpeg && jpegShrink > 1) {
        rc = vips_jpegload_source(source, &out, "shrink", jpegShrink, "access",
                                  VIPS_ACCESS_SEQUENTIAL, "fail_on", failOn, nullptr);
    } else {
        // rc stays 0 on this path, so a failure shows only as a null image, which wrap turns into
        // the error.
        out = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, "fail_on", failOn,
                                         nullptr);
    }
    return wrap(rc, out, "format non reconnu ou fichier endommagé");
}

Result<ImagePtr> openWithMagick(const std::vector<unsigned char>& bytes, std::string_view ext,
                                std::string_view coder,
                                const std::function<Result<void>(VipsImage* header)>& admit) {
    // ImageMagick reads meaning into file names (frame ranges in brackets,
    // "format:" prefixes) and needs the extension for formats without a
    // signature, so it gets a private copy under a name of our making.
    std::string safeExt;
    // Keeps only lower-case letters and digits, so the extension cannot bring a separator, bracket
    // or colon into the name. "JPG" becomes empty, leaving a name that ends in a dot.
    for (char c : ext) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) safeExt += c;
    }
    // g_mkstemp replaces the six X's even with a suffix after them, and creates the file
    // exclusively.
    gchar* path = g_build_filename(g_get_tmp_dir(), ("ambrelo-XXXXXX." + safeExt).c_str(), nullptr);
    const int fd = g_mkstemp(path);
    if (fd < 0) {
        g_free(path);
        return makeError(1, "fichier temporaire impossible à créer");
    }
    bool written = true;
    // write may store fewer bytes than asked, so the loop resumes at `done`; a zero or negative
    // return stops it and marks the copy unwritten. An empty vector writes nothing and counts as
    // written.
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Starts as the write error, so ImageMagick only ever sees a fully written file.
    Result<ImagePtr> result = makeError(1, "fichier temporaire impossible à écrire");
    if (written) {
        VipsImage* loaded = nullptr;
        // "TGA:/tmp/…": the prefix names the coder and forbids any other.
        const std::string named = std::string(coder) + ":" + path;
        if (vips_magickload(named.c_str(), &loaded, nullptr) != 0) {
            result = lastError("format non reconnu ou fichier endommagé");
        } else {
            ImagePtr lazy(loaded);
            // The loaded image is still lazy, so `admit` judges its header before materialize
            // decodes any pixel; an error from `admit` is passed on unchanged.
            Result<void> admitted = admit(lazy.get());
            result = admitted ? materialize(lazy.get()) : Result<ImagePtr>(admitted.error());
        }
    }
    // Reached after the file was created on every path, success or failure. On success materialize
    // has already copied the pixels into memory.
    g_unlink(path);
    g_free(path);
    return result;
}

Result<ImagePtr> fromPixels(const unsigned char* data, std::size_t size, int width, int height,
                            int bands) {
    VipsImage* raw = vips_image_new_from_memory_copy(data, size, width, height, bands,
                                                     VIPS_FORMAT_UCHAR);
    if (!raw) return lastError("image impossible à créer");
    ImagePtr image(raw);
    VipsImage* out = nullptr;
    // One or two bands (grey, or grey plus alpha) are labelled B_W; three or more are labelled
    // sRGB.
    const VipsInterpretation type = bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W;
    const int rc = vips_copy(image.get(), &out, "interpretation", type, nullptr);
    return wrap(rc, out, "image impossible à créer");
}

Result<ImagePtr> toSrgb(VipsImage* in) {
    VipsImage* out = nullptr;
    // An embedded ICC profile takes priority: the pixels are transformed from it to sRGB.
    if (vips_image_get_typeof(in, VIPS_META_ICC_NAME)) {
        if (vips_icc_transform(in, &out, "srgb", "embedded", TRUE, nullptr) == 0) {
            return ImagePtr(out);
        }
        vips_error_clear();  // a broken profile: fall back to the plain conversion
    }
    // Grey images are converted to B_W rather than sRGB, so they keep a single colour band.
    const VipsInterpretation target = isGrey(in) ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    // Already in the target space at 8 bits, so the input comes back with a new reference.
    if (vips_image_guess_interpretation(in) == target && in->BandFmt == VIPS_FORMAT_UCHAR) {
        return ref(in);
    }
    if (vips_colourspace(in, &out, target, nullptr) != 0) {
        vips_error_clear();  // no known colour space: the cast to 8 bits still applies
        return ref(in);
    }
    return ImagePtr(out);
}

Result<ImagePtr> resizeTo(VipsImage* in, int width, int height) {
    // Same size: no resampling is done.
    if (in->Xsize == width && in->Ysize == height) return ref(in);
    // Separate scales aim at both target sides; for example, 4000x3000 to 1000x750 gives 0.25 and
    // 0.25.
    Result<ImagePtr> resized = resample(in, double(width) / in->Xsize, double(height) / in->Ysize);
    if (!resized) return resized;
    VipsImage* small = resized->get();
    if (small->Xsize == width && small->Ysize == height) return resized;
    // Rounding inside the resampler may leave a pixel too many or too few.
    VipsImage* out = nullptr;
    // Placing the image at 0,0 in a width x height canvas crops an extra row or column, and fills
    // a missing one by repeating the edge pixels.
    const int rc = vips_embed(small, &out, 0, 0, width, height, "extend", VIPS_EXTEND_COPY, nullptr);
    return wrap(rc, out, "redimensionnement impossible");
}

Result<ImagePtr> autorotate(VipsImage* in) {
    VipsImage* out = nullptr;
    const int rc = vips_autorot(in, &out, nullptr);
    return wrap(rc, out, "rotation impossible");
}

Result<ImagePtr> flattenOnWhite(VipsImage* in) {
    if (!vips_image_hasalpha(in)) return ref(in);
    // A 16-bit format or a 16-bit interpretation puts white and full alpha at 65535; every other
    // case uses 255.
    const bool wide = in->BandFmt == VIPS_FORMAT_USHORT || in->Type == VIPS_INTERPRETATION_RGB16 ||
                      in->Type == VIPS_INTERPRETATION_GREY16;
    const double white = wide ? 65535.0 : 255.0;
    // One background value per colour band, since the last band is the alpha: RGBA gives three
    // values.
    std::vector<double> background(static_cast<std::size_t>(in->Bands - 1), white);
    VipsArrayDouble* array = vips_array_double_new(background.data(), int(background.size()));
    VipsImage* out = nullptr;
    const int rc = vips_flatten(in, &out, "background", array, "max_alpha", white, nullptr);
    // Our reference to the array is dropped right after the call, whatever its result.
    vips_area_unref(VIPS_AREA(array));
    return wrap(rc, out, "transparence impossible à aplatir");
}

Result<ImagePtr> toUchar(VipsImage* in) {
    if (in->BandFmt == VIPS_FORMAT_UCHAR) return ref(in);
    VipsImage* out = nullptr;
    // With shift the value is scaled down by bits instead of clipped: a 16-bit 32768 becomes 128
    // rather than 255.
    const int rc = vips_cast(in, &out, VIPS_FORMAT_UCHAR, "shift", TRUE, nullptr);
    return wrap(rc, out, "conversion des couleurs impossible");
}

Result<ImagePtr> toRgb8(VipsImage* in) {
    Result<ImagePtr> image = toUchar(in);
    if (!image) return image;
    VipsImage* narrow = image->get();
    const bool alpha = vips_image_hasalpha(narrow);
    // The colour band count excludes the alpha band.
    const int colours = narrow->Bands - (alpha ? 1 : 0);
    std::vector<ImagePtr> bands;
    auto band = [&](int index) -> bool {
        VipsImage* out = nullptr;
        if (vips_extract_band(narrow, &out, index, nullptr) != 0) return false;
        bands.emplace_back(out);
        return true;
    };
    bool ok = true;
    // Three colour bands are always built. A colour image gives its first three, while an image
    // with fewer than three colour bands repeats band 0, so grey becomes R=G=B.
    for (int b = 0; ok && b < 3; ++b) ok = band(colours >= 3 ? b : 0);
    // The alpha, the last band, becomes the fourth; any band between the colours and the alpha is
    // left out.
    if (ok && alpha) ok = band(narrow->Bands - 1);
    if (!ok) return lastError("conversion des couleurs impossible");
    std::vector<VipsImage*> parts;
    // vips_bandjoin takes plain pointers; `bands` keeps the extracted images alive through the
    // call.
    for (const ImagePtr& part : bands) parts.push_back(part.get());
    VipsImage* joined = nullptr;
    if (vips_bandjoin(parts.data(), &joined, int(parts.size()), nullptr) != 0) {
        return lastError("conversion des couleurs impossible");
    }
    ImagePtr rgb(joined);
    VipsImage* out = nullptr;
    // Relabels the joined result sRGB, which a grey source would not otherwise carry.
    const int rc = vips_copy(rgb.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    return wrap(rc, out, "conversion des couleurs impossible");
}

Result<ImagePtr> materialize(VipsImage* in) {
    // With sequential access this is where a truncated or damaged file actually fails.
    VipsImage* out = vips_image_copy_memory(in);
    if (!out) return lastError("décodage impossible : fichier endommagé");
    return ImagePtr(out);
}

namespace {

// Copies the encoder's buffer into a vector and frees the libvips buffer once it has been read.
Result<std::vector<unsigned char>> takeBuffer(int rc, void* buffer, std::size_t length) {
    if (rc != 0) return lastError("enregistrement impossible");
    if (length == 0) {
        // Some ImageMagick writers "succeed" without writing a byte.
        g_free(buffer);
        return makeError(1, "enregistrement : l'encodeur n'a rien écrit");
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::vector<unsigned char> out(bytes, bytes + length);
    g_free(buffer);
    return out;
}

}  // namespace

Result<std::vector<unsigned char>> saveJpeg(VipsImage* in, int quality, bool strip) {
    void* buffer = nullptr;
    std::size_t length = 0;
    // Baseline (not interlaced) JPEG with optimised Huffman tables; `strip` drops metadata.
    const int rc = vips_jpegsave_buffer(in, &buffer, &length, "Q", quality, "strip", strip,
                                        "interlace", FALSE, "optimize_coding", TRUE, nullptr);
    return takeBuffer(rc, buffer, length);
}

Result<std::vector<unsigned char>> saveAs(VipsImage* in, std::string_view ext, bool strip) {
    void* buffer = nullptr;
    std::size_t length = 0;
    const std::string suffix = "." + std::string(ext);
    // libvips picks the saver from the suffix, so "png" is tried as ".png".
    if (vips_image_write_to_buffer(in, suffix.c_str(), &buffer, &length, "strip", strip, nullptr) == 0) {
        return takeBuffer(0, buffer, length);
    }
    // Formats libvips cannot write itself (psd, tga...) go through ImageMagick.
    vips_error_clear();
    // ImageMagick is given the format name in lower case, whatever the case of `ext`.
    const std::string format = app::lowerAscii(ext);
    const int rc = vips_magicksave_buffer(in, &buffer, &length, "format", format.c_str(), "strip", strip,
                                          nullptr);
    return takeBuffer(rc, buffer, length);
}

}  // namespace ambrelo::convert::vips
