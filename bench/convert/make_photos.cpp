// Writes photo-like test JPEGs for the benchmark: smooth shapes at several
// scales (Perlin noise per colour band) plus sensor-like grain, so that the
// files weigh what camera JPEGs weigh (6 to 12 MB at 6000 x 4000, quality 92).
//
//   make_photos OUTDIR COUNT [WIDTH HEIGHT]

#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

VipsImage* keep(std::vector<VipsImage*>& pool, VipsImage* image) {
    pool.push_back(image);
    return image;
}

// One colour band: large shapes, finer texture, grain.
VipsImage* band(std::vector<VipsImage*>& pool, int width, int height, int seed, double grain) {
    VipsImage* small = nullptr;
    VipsImage* large = nullptr;
    VipsImage* fine = nullptr;
    VipsImage* noise = nullptr;
    // Large shapes are drawn small and enlarged: Perlin noise is costly.
    vips_perlin(&small, width / 8, height / 8, "cell_size", 88, "seed", seed, nullptr);
    vips_resize(keep(pool, small), &large, 8.0, "kernel", VIPS_KERNEL_CUBIC, nullptr);
    vips_perlin(&fine, width, height, "cell_size", 40, "seed", seed + 1000, nullptr);
    vips_gaussnoise(&noise, width, height, "sigma", grain, "mean", 0.0, "seed", seed + 2000, nullptr);
    keep(pool, large);
    keep(pool, fine);
    keep(pool, noise);
    VipsImage* a = nullptr;
    VipsImage* b = nullptr;
    VipsImage* sum = nullptr;
    VipsImage* withNoise = nullptr;
    vips_linear1(large, &a, 160.0, 128.0, nullptr);  // perlin is about -1..1
    vips_linear1(fine, &b, 40.0, 0.0, nullptr);
    vips_add(keep(pool, a), keep(pool, b), &sum, nullptr);
    vips_add(keep(pool, sum), noise, &withNoise, nullptr);
    return keep(pool, withNoise);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || VIPS_INIT(argv[0])) {
        std::fprintf(stderr, "usage: make_photos OUTDIR COUNT [WIDTH HEIGHT]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    const int width = argc > 4 ? std::atoi(argv[3]) : 6000;
    const int height = argc > 4 ? std::atoi(argv[4]) : 4000;
    for (int i = 0; i < count; ++i) {
        std::vector<VipsImage*> pool;
        const double grain = 3.6 + (i % 5) * 0.65;  // varies the file weight
        VipsImage* bands[3] = {band(pool, width, height, i * 10 + 1, grain),
                               band(pool, width, height, i * 10 + 2, grain),
                               band(pool, width, height, i * 10 + 3, grain)};
        VipsImage* joined = nullptr;
        VipsImage* photo = nullptr;
        VipsImage* srgb = nullptr;
        vips_bandjoin(bands, &joined, 3, nullptr);
        vips_cast(keep(pool, joined), &photo, VIPS_FORMAT_UCHAR, nullptr);
        vips_copy(keep(pool, photo), &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
        char name[64];
        std::snprintf(name, sizeof name, "/photo_%02d.jpg", i + 1);
        if (vips_jpegsave(keep(pool, srgb), (dir + name).c_str(), "Q", 92, nullptr) != 0) {
            std::fprintf(stderr, "%s\n", vips_error_buffer());
            return 1;
        }
        for (VipsImage* image : pool) g_object_unref(image);
    }
    return 0;
}
