// Times PNG decoding by the program's reader and by libpng and libspng,
// interleaved round by round so that all see the same machine load, and
// prints medians and ratios. Arguments: picture, suite folder, rounds.
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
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

const ZlibCandidate kNoZlib[] = {{"libambrelo-no-such-zlib.so", 2}};

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool decodeOwn(const Bytes& png, std::span<const ZlibCandidate> zlib)
{
    cBitmap32 bitmap;
    cPngReader reader(zlib);
    reader.LoadStream(png, bitmap, 0, png.size());
    return bitmap.handle() != nullptr;
}

struct Reader {
    const Bytes* png;
    std::size_t pos;
};

void readPng(png_structp p, png_bytep out, png_size_t n)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (r->pos + n > r->png->size())
        png_error(p, "eof");
    std::memcpy(out, r->png->data() + r->pos, n);
    r->pos += n;
}

void quiet(png_structp, png_const_charp) {}

// libpng to 8-bit RGBA, as a program would ask for it.
bool decodeLibpng(const Bytes& png)
{
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    png_infop info = png_create_info_struct(p);
    Reader reader{&png, 0};
    Bytes out;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return false;
    }
    png_set_read_fn(p, &reader, readPng);
    png_read_info(p, info);
    png_set_expand(p);
    png_set_strip_16(p);
    png_set_gray_to_rgb(p);
    png_set_add_alpha(p, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(p);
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
    bool ok = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        Bytes out(size);
        ok = spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(ctx);
    return ok;
}

// The concatenated IDAT data and the inflated size of a non-interlaced picture.
struct ImageData {
    Bytes idat;
    std::size_t inflatedSize = 0;
};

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
    for (Contender& c : contenders) {
        if (!c.run()) {
            std::printf("%s: %s failed\n", title, c.name);
            return;
        }
    }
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
    const int rounds = argc > 3 ? std::max(3, std::atoi(argv[3])) : 7;
    const Bytes skin = readFile(argv[1]);
    std::vector<Bytes> suite;
    for (const auto& e : std::filesystem::directory_iterator(argv[2])) {
        const std::string name = e.path().filename().string();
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
    std::vector<Contender> picture = {
        {"libpng 1.6", [&] { return decodeLibpng(skin); }, {}},
        {"libspng", [&] { return decodeSpng(skin); }, {}},
        {"own reader, zlib", [&] { return decodeOwn(skin, PlatformZlibNames()); }, {}},
        {"own reader, own inflater", [&] { return decodeOwn(skin, kNoZlib); }, {}},
    };
    race("500 x 700 RGBA picture", picture, rounds, 20, 0);

    std::vector<Contender> whole = {
        {"libpng 1.6", [&] { return all(decodeLibpng); }, {}},
        {"libspng", [&] { return all(decodeSpng); }, {}},
        {"own reader, zlib", [&] { return all([](const Bytes& p) { return decodeOwn(p, PlatformZlibNames()); }); }, {}},
        {"own reader, own inflater", [&] { return all([](const Bytes& p) { return decodeOwn(p, kNoZlib); }); }, {}},
    };
    race("whole suite", whole, rounds, 5, 0);

    const ImageData data = imageData(skin);
    Bytes out(data.inflatedSize);
    std::vector<Contender> inflaters = {
        {"zlib uncompress", [&] {
             uLongf size = out.size();
             return uncompress(out.data(), &size, data.idat.data(), uLong(data.idat.size())) == Z_OK;
         }, {}},
        {"own inflater", [&] { return InflateZlib(data.idat, out).ok(); }, {}},
    };
    race("inflating the picture's image data", inflaters, rounds, 20, 0);
    return 0;
}
