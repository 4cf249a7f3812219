/*
 * Gives the imaging tests data paths, file reading, a zlib candidate list that cannot load, and a
 * libpng-based reference decoder to compare with the project's own PNG reader. It also builds PNG
 * bytes by hand (IHDR payloads, chunk framing with CRCs) or through libpng, compresses with zlib,
 * and reads pixels from bottom-up BGRA buffers. All libpng reads and writes go through memory
 * callbacks, and a setjmp point in each caller turns any libpng error into a plain failure result.
 */
#include "imaging_test_support.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ambrelo::imaging::test {

std::filesystem::path dataDir()
{
    return std::filesystem::path(AMBRELO_SOURCE_DIR) / "tests" / "data";
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const ZlibCandidate> noZlib()
{
    // The single entry names a library file that is not expected to exist, so a reader given this
    // list finds no external zlib.
    static const ZlibCandidate none[] = {{"libambrelo-no-such-zlib.so", 2}};
    return none;
}

namespace {

// Read cursor over a byte vector, passed to libpng as its I/O pointer.
struct MemoryReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error jumps back to the setjmp in decodePass, so truncated input makes the pass return
    // false instead of reading past the vector.
    if (r->pos + n > r->bytes->size())
        png_error(png, "read past end");
    std::memcpy(out, r->bytes->data() + r->pos, n);
    r->pos += n;
}

// Passed as the warning handler only, so libpng warnings are silenced; errors still go through
// libpng's default error path and the setjmp.
void quiet(png_structp, png_const_charp) {}

// One libpng pass; `wide` keeps 16-bit samples and leaves tRNS alone.
bool decodePass(const std::vector<std::uint8_t>& bytes, bool wide, Reference& ref, std::vector<std::uint8_t>& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&bytes, 0};
    // After any libpng error, control comes back here, the structures are freed and the pass
    // reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    // The header fields are read before any transform is set, so the reference records the file's
    // own format, not the expanded one.
    ref.width = png_get_image_width(png, info);
    ref.height = png_get_image_height(png, info);
    ref.colorType = png_get_color_type(png, info);
    ref.bitDepth = png_get_bit_depth(png, info);
    png_bytep trans = nullptr;
    int numTrans = 0;
    png_color_16p transColour = nullptr;
    ref.hasTrns = png_get_tRNS(png, info, &trans, &numTrans, &transColour) != 0;
    // For grey and RGB images, the tRNS key colour is stored as big-endian 16-bit samples: one
    // sample for grey, three for RGB.
    if (ref.hasTrns && transColour != nullptr && ref.colorType != PNG_COLOR_TYPE_PALETTE) {
        const std::uint16_t v[3] = {transColour->red, transColour->green, transColour->blue};
        const std::uint16_t grey = transColour->gray;
        ref.trns.clear();
        if (ref.colorType == PNG_COLOR_TYPE_GRAY) {
            ref.trns = {std::uint8_t(grey >> 8), std::uint8_t(grey)};
        } else {
            for (std::uint16_t s : v) {
                ref.trns.push_back(std::uint8_t(s >> 8));
                ref.trns.push_back(std::uint8_t(s));
            }
        }
    }
    // The wide pass keeps 16-bit samples and does not expand tRNS to alpha. The narrow pass
    // expands palette, low-bit grey and tRNS, strips 16-bit samples to 8 bits and adds opaque
    // alpha, giving 8-bit RGBA.
    if (wide) {
        png_set_palette_to_rgb(png);
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
    } else {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    // Needed so that png_read_image runs the Adam7 passes and fills whole de-interlaced rows.
    png_set_interlace_handling(png);
    // Updates the info so png_get_rowbytes gives the row size after the transforms, not the
    // file's.
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    out.assign(rowBytes * ref.height, 0);
    std::vector<png_bytep> rows(ref.height);
    for (std::uint32_t y = 0; y < ref.height; ++y)
        rows[y] = out.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

Reference decodeWithLibpng(const std::vector<std::uint8_t>& bytes)
{
    Reference ref;
    // The 8-bit RGBA pass always runs; for 16-bit files a second wide pass follows. Its result
    // overwrites ok, and its big-endian sample pairs are combined into rgba16.
    ref.ok = decodePass(bytes, false, ref, ref.rgba);
    if (ref.ok && ref.bitDepth == 16) {
        std::vector<std::uint8_t> raw;
        ref.ok = decodePass(bytes, true, ref, raw);
        ref.rgba16.resize(raw.size() / 2);
        for (std::size_t i = 0; i < ref.rgba16.size(); ++i)
            ref.rgba16[i] = static_cast<std::uint16_t>((raw[2 * i] << 8) | raw[2 * i + 1]);
    }
    return ref;
}

// IHDR is 13 bytes: width and height as big-endian 32-bit values, then depth, colour type,
// compression 0, filter 0 and the interlace method.
std::vector<std::uint8_t> ihdr(std::uint32_t w, std::uint32_t h, int depth, int colorType, int interlace)
{
    return {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
            std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
            std::uint8_t(depth),   std::uint8_t(colorType), 0, 0, std::uint8_t(interlace)};
}

std::vector<std::uint8_t> makePng(const std::vector<PngChunk>& chunks)
{
    // The fixed eight-byte PNG signature.
    std::vector<std::uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const PngChunk& c : chunks) {
        const std::uint32_t n = static_cast<std::uint32_t>(c.data.size());
        png.insert(png.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
        const std::size_t typeAt = png.size();
        png.insert(png.end(), c.type.begin(), c.type.end());
        png.insert(png.end(), c.data.begin(), c.data.end());
        // The chunk CRC covers the type and the data but not the length field, which is why it
        // starts at typeAt.
        const uLong crc = crc32(0, png.data() + typeAt, static_cast<uInt>(4 + n));
        png.insert(png.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)});
    }
    return png;
}

namespace {
void appendToVector(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void noFlush(png_structp) {}
}  // namespace

// Rows must already be in libpng's packed layout for the given depth and colour type; any libpng
// error returns an empty vector.
std::vector<std::uint8_t> writeWithLibpng(std::uint32_t w, std::uint32_t h, int depth, int colorType,
                                          bool interlaced, const std::vector<std::vector<std::uint8_t>>& rows)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToVector, noFlush);
    png_set_IHDR(png, info, w, h, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& raw)
{
    // compressBound gives the worst-case output size, and the vector is then trimmed to the size
    // compress2 actually wrote, at level 9.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

Bgra pixelAt(const std::uint8_t* bits, int width, int height, int x, int y)
{
    // Rows are stored bottom-up: row y sits at index height − 1 − y. With height 5 and width 10,
    // pixel (0,0) starts at byte (4 × 10 + 0) × 4 = 160.
    const std::uint8_t* p = bits + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace ambrelo::imaging::test
