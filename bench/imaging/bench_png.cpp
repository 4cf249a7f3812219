// Times PNG decoding by the program's reader and by libpng and libspng,
// interleaved round by round so that all see the same machine load, and
// prints medians and ratios. Arguments: picture, suite folder, rounds.
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/imaging/bitmap32.h"
#include "core/imaging/inflater.h"
#include "core/imaging/png_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace ambrelo::imaging;

// The candidate list handed to the reader for the rows labelled "own inflater", in place of
// PlatformZlibNames().
const ZlibCandidate kNoZlib[] = {{"libambrelo-no-such-zlib.so", 2}};

// Reads the whole file into memory; a file that cannot be opened yields an empty vector.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh bitmap and reader are built on every call, so each unit includes their setup. Success is
// judged by whether the bitmap got a handle; the return of LoadStream is not looked at.
bool decodeOwn(const Bytes& png, std::span<const ZlibCandidate> zlib)
{
    cBitmap32 bitmap;
    cPngReader reader(zlib);
    reader.LoadStream(png, bitmap, 0, png.size());
    return bitmap.handle() != nullptr;
}

// The read position within an in-memory PNG, handed to libpng as its I/O pointer.
struct Reader {
    const Bytes* png;
    std::size_t pos;
};

// libpng's read callback. A request that runs past the end, such as 8 bytes at position 96 of a
// 100-byte file, raises png_error, which jumps back to the setjmp in decodeLibpng.
void readPng(png_structp p, png_bytep out, png_size_t n)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (r->pos + n > r->png->size())
        png_error(p, "eof");
    std::memcpy(out, r->png->data() + r->pos, n);
    r->pos += n;
}

// Passed as libpng's warning callback, so warnings print nothing.
void quiet(png_structp, png_const_charp) {}

// libpng to 8-bit RGBA, as a program would ask for it.
bool decodeLibpng(const Bytes& png)
{
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    png_infop info = png_create_info_struct(p);
    Reader reader{&png, 0};
    Bytes out;
    std::vector<png_bytep> rows;
    // Any png_error raised later returns here a second time; the structs are destroyed and the
    // decode counts as failed.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return false;
    }
    png_set_read_fn(p, &reader, readPng);
    png_read_info(p, info);
    // These transforms expand palettes, low bit depths and tRNS, reduce 16-bit samples to 8, turn
    // grey into RGB and add an opaque alpha where none exists, so every picture comes out as 4
    // bytes a pixel.
    png_set_expand(p);
    png_set_strip_16(p);
    png_set_gray_to_rgb(p);
    png_set_add_alpha(p, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(p);
    // Only after this call does rowbytes reflect the transforms: a 500-wide RGB picture gives 2000
    // bytes, not 1500.
    png_read_update_info(p, info);
    const std::size_t rowBytes = png_get_rowbytes(p, info);
    const std::uint32_t height = png_get_image_height(p, info);
    out.resize(rowBytes * height);
    rows.resize(height);
    for (std::uint32_t y = 0; y < height; ++y)
        rows[y] = out.data() + y * rowBytes;
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    return true;
}

bool decodeSpng(const Bytes& png)
{
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::size_t size = 0;
    // The buffer size is asked for in the RGBA8 format first; SPNG_DECODE_TRNS turns tRNS
    // transparency into alpha. The context is freed whether or not decoding succeeds.
    bool ok = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        Bytes out(size);
        ok = spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(ctx);
    return ok;
}

// libpng's write callback, appending each block to the vector passed as I/O pointer; no flush
// function is installed.
void appendBytes(png_structp p, png_bytep data, png_size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}

// A skin-like 500 x 700 RGBA picture, as a drawing program would export it
// (libpng's default filters and compression): a rounded panel with a soft
// shadow and gradients on a transparent background.
Bytes drawnSkin()
{
    const int w = 500, h = 700;
    std::vector<Bytes> rows(h, Bytes(w * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // dx and dy measure how far a pixel lies outside the rectangle x 40..459, y 40..659.
            // Alpha stays 255 up to 30 px out, then drops by 25 a pixel: edge 34 gives 155, and
            // from about 40.2 it is 0, so corner (0, 0), at 56.6, is transparent.
            const double dx = std::max({40.0 - x, x - 459.0, 0.0}), dy = std::max({40.0 - y, y - 659.0, 0.0});
            const double edge = std::sqrt(dx * dx + dy * dy);  // 0 inside, grows outwards
            const double alpha = edge < 30 ? 255 : std::max(0.0, 255 - (edge - 30) * 25);
            std::uint8_t* p = &rows[y][x * 4];
            // Red runs from 40 to 189 down the picture (row 699 adds 149), green from 60 to 159
            // across it, and blue repeats every 64 steps of x + y.
            p[0] = std::uint8_t(40 + y * 150 / h);
            p[1] = std::uint8_t(60 + x * 100 / w);
            p[2] = std::uint8_t(120 + (x + y) % 64);
            p[3] = std::uint8_t(alpha);
        }
    }
    Bytes out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    png_infop info = png_create_info_struct(p);
    // If libpng fails while writing, an empty picture is returned.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return {};
    }
    png_set_write_fn(p, &out, appendBytes, nullptr);
    png_set_IHDR(p, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_write_image(p, pointers.data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return out;
}

// The concatenated IDAT data and the inflated size of a non-interlaced picture.
struct ImageData {
    Bytes idat;
    std::size_t inflatedSize = 0;
};

// Walks the chunks that follow the 8-byte signature; each one is length, type, data and CRC, so
// the next begins length + 12 bytes further on. IHDR holds the width at +8 and the height at +12.
// The size assumes 8-bit RGBA with one filter byte a row: 500 x 700 gives 700 x 2001 = 1,400,700
// bytes.
ImageData imageData(const Bytes& png)
{
    ImageData d;
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(png[at]) << 24) | (std::uint32_t(png[at + 1]) << 16) | (std::uint32_t(png[at + 2]) << 8) |
               png[at + 3];
    };
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = be32(at);
        const std::string type(png.begin() + std::ptrdiff_t(at) + 4, png.begin() + std::ptrdiff_t(at) + 8);
        if (type == "IHDR")
            d.inflatedSize = std::size_t(be32(at + 12)) * (std::size_t(be32(at + 8)) * 4 + 1);
        if (type == "IDAT")
            d.idat.insert(d.idat.end(), png.begin() + std::ptrdiff_t(at) + 8,
                          png.begin() + std::ptrdiff_t(at) + 8 + length);
        at += length + 12;
    }
    return d;
}

// A named unit of work and the per-unit time it took in each round.
struct Contender {
    const char* name;
    std::function<bool()> run;  // one unit of work
    std::vector<double> ms;
};

// CPU time of this thread (user and system, page faults included): steadier
// than wall time on a machine shared with other work.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Thread CPU time in milliseconds: 1 s and 250,000 ns give 1000.25.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each round times every contender once over `repeat` units, in turn.
void race(const char* title, std::vector<Contender>& contenders, int rounds, int repeat, std::size_t baseline)
{
    // One untimed run of each contender checks that it succeeds; a single failure prints a message
    // and skips the whole race.
    for (Contender& c : contenders) {
        if (!c.run()) {
            std::printf("%s: %s failed\n", title, c.name);
            return;
        }
    }
    // Contenders take turns within each round, so a change in load touches all of them; each entry
    // is the round's time divided by repeat.
    for (int r = 0; r < rounds; ++r) {
        for (Contender& c : contenders) {
            const double start = threadMs();
            for (int i = 0; i < repeat; ++i)
                c.run();
            c.ms.push_back((threadMs() - start) / repeat);
        }
    }
    std::printf("\n%s (median of %d rounds, CPU ms per unit)\n", title, rounds);
    const double base = median(contenders[baseline].ms);
    for (const Contender& c : contenders) {
        const double m = median(c.ms);
        // Ratios are taken against the baseline contender's median: 3.0 ms against 2.0 ms prints
        // x1.50.
        std::printf("  %-34s %9.3f ms   x%.2f of %s\n", c.name, m, m / base, contenders[baseline].name);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_png picture.png suite-folder [rounds]\n");
        return 2;
    }
    // A rounds argument below 3, or one that is not a number (atoi gives 0), becomes 3; with no
    // argument there are 7 rounds.
    const int rounds = argc > 3 ? std::max(3, std::atoi(argv[3])) : 7;
    const Bytes skin = readFile(argv[1]);
    std::vector<Bytes> suite;
    for (const auto& e : std::filesystem::directory_iterator(argv[2])) {
        const std::string name = e.path().filename().string();
        // Files whose names begin with 'x' are left out; what remains is what the printout counts
        // as valid files.
        if (e.path().extension() == ".png" && name[0] != 'x')
            suite.push_back(readFile(e.path()));
    }
    std::printf("picture: %s (%zu bytes); suite: %zu valid files\n", argv[1], skin.size(), suite.size());

    auto all = [&suite](auto decode) {
        bool ok = true;
        for (const Bytes& png : suite)
            ok = decode(png) && ok;
        return ok;
    };
    auto onePicture = [&](const char* title, const Bytes& png) {
        std::vector<Contender> picture = {
            {"libpng 1.6", [&] { return decodeLibpng(png); }, {}},
            {"libspng", [&] { return decodeSpng(png); }, {}},
            {"own reader, zlib", [&] { return decodeOwn(png, PlatformZlibNames()); }, {}},
            {"own reader, own inflater", [&] { return decodeOwn(png, kNoZlib); }, {}},
        };
        // 20 units a round, each against libpng, the first entry.
        race(title, picture, rounds, 20, 0);
    };
    onePicture("500 x 700 RGBA test picture (noisy alpha)", skin);
    const Bytes drawn = drawnSkin();
    std::printf("\ndrawn skin: %zu bytes\n", drawn.size());
    onePicture("500 x 700 RGBA drawn skin (libpng's filters)", drawn);

    std::vector<Contender> whole = {
        {"libpng 1.6", [&] { return all(decodeLibpng); }, {}},
        {"libspng", [&] { return all(decodeSpng); }, {}},
        {"own reader, zlib", [&] { return all([](const Bytes& p) { return decodeOwn(p, PlatformZlibNames()); }); }, {}},
        {"own reader, own inflater", [&] { return all([](const Bytes& p) { return decodeOwn(p, kNoZlib); }); }, {}},
    };
    // Only 5 units a round here, since a single unit decodes the whole suite.
    race("whole suite", whole, rounds, 5, 0);

    auto inflateRace = [&](const char* title, const Bytes& png) {
        // The image data is gathered once, outside the timing, so only inflation is measured; both
        // inflaters write into the same output buffer.
        const ImageData data = imageData(png);
        Bytes out(data.inflatedSize);
        std::vector<Contender> inflaters = {
            {"zlib uncompress", [&] {
                 // Reset on every call: uncompress reads this as the room it has and overwrites it
                 // with the number of bytes it wrote.
                 uLongf size = out.size();
                 return uncompress(out.data(), &size, data.idat.data(), uLong(data.idat.size())) == Z_OK;
             }, {}},
            {"own inflater", [&] { return InflateZlib(data.idat, out).ok(); }, {}},
        };
        race(title, inflaters, rounds, 20, 0);
    };
    inflateRace("inflating the test picture's image data", skin);
    inflateRace("inflating the drawn skin's image data", drawn);
    return 0;
}
