// Decodes one small Targa through the image engine, as the program does,
// then prints the resource limits ImageMagick actually holds:
//   memory=<bytes> map=<bytes> disk=<bytes> width=<pixels>
// Run in a process of its own, so that nothing started ImageMagick before.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/convert/image_engine.h"
#include "core/convert/temp_folder.h"

int main() {
    ambrelo::convert::SetUpTempFolder();
    // A 2 x 2 uncompressed true-colour Targa.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga += std::string(12, '\x7F');
    ambrelo::convert::ImageEngine engine;
    ambrelo::convert::SetImageEngine(engine);
    if (!engine.LoadFromMemory(std::vector<unsigned char>(tga.begin(), tga.end()), "tga")) {
        std::puts("decode failed");
        return 1;
    }
    void* magick = dlopen("libMagickCore-6.Q16.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!magick) {
        std::puts("ImageMagick is not loaded");
        return 1;
    }
    using Limit = unsigned long long (*)(int);
    auto limit = reinterpret_cast<Limit>(dlsym(magick, "GetMagickResourceLimit"));
    if (!limit) return 1;
    // ResourceType of ImageMagick 6: Disk 2, Map 4, Memory 5, Width 9.
    std::printf("memory=%llu map=%llu disk=%llu width=%llu\n", limit(5), limit(4), limit(2), limit(9));
    return 0;
}
