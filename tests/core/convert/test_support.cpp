/*
 * Shared helpers for the conversion tests: running external tools with their exit status and
 * optionally their captured output, drawing test pictures with ImageMagick, building EXIF blocks
 * and JPEGs that carry them, and writing synthetic DNG raw files through libtiff, either the
 * mosaic alone or followed by a preview. inspect reads a result back through libvips and condenses
 * it into an ImageInfo holding the loader, size, metadata flags and colour means of the left and
 * right thirds, which is how tests check orientation and colour. The WebCopyTest fixture creates
 * the output folder and registers its engine before photo2Web hands each file to Photo2Web.
 */
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/convert/web_copy.h"

namespace ambrelo::test {

namespace fs = std::filesystem;

namespace {

// Collects the argument pointers before forking, so the child only redirects and execs, and an
// exec that fails ends the child with 127. Returns the child's exit status, or -1 if fork fails or
// the child ended by a signal. A negative outFd or errFd leaves that stream shared with the
// parent.
int spawn(const std::vector<std::string>& argv, int outFd, int errFd) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (outFd >= 0) ::dup2(outFd, 1);
        if (errFd >= 0) ::dup2(errFd, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// mkstemp fills in the XXXXXX of path in place, so afterwards path names the new unique empty
// file, and its open descriptor is returned.
int captureFile(std::string& path) {
    path = (fs::temp_directory_path() / "ambrelo-out-XXXXXX").string();
    return ::mkstemp(path.data());
}

// Writes little-endian, matching the "II" byte order that exifBlock declares. put32 writes the low
// half first.
void put16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}
void put32(std::string& out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Writes one 12-byte IFD entry. With at most four bytes of data, the value sits in the entry
// itself, its low bytes first.
void putEntry(std::string& out, unsigned tag, unsigned type, unsigned count, unsigned value) {
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    put32(out, value);
}

}  // namespace

// Builds an APP1 EXIF payload: the "Exif" prefix with two zero bytes, a TIFF header pointing to
// IFD0 at offset 8, an orientation entry and, with gps, a pointer to a GPS IFD placed right after
// IFD0. Offsets count from the TIFF header, so with gps the GPS IFD starts at 8 + 2 + 12 * 2 + 4 =
// 38: header, entry count, two entries, then the next-IFD link.
std::string exifBlock(unsigned orientation, bool gps) {
    std::string tiff = "II*";
    tiff += '\0';
    put32(tiff, 8);
    const unsigned entries = gps ? 2 : 1;
    put16(tiff, entries);
    putEntry(tiff, 0x0112, 3, 1, orientation);
    if (gps) putEntry(tiff, 0x8825, 4, 1, 8 + 2 + 12 * entries + 4);
    put32(tiff, 0);
    // The GPS IFD holds only a version and a latitude reference, so the block carries GPS tags but
    // no position.
    if (gps) {
        put16(tiff, 2);
        putEntry(tiff, 0x0000, 1, 4, 0x00000302);  // GPSVersionID 2.3.0.0
        putEntry(tiff, 0x0001, 2, 2, 'N');         // GPSLatitudeRef
        put32(tiff, 0);
    }
    return std::string("Exif\0\0", 6) + tiff;
}

// Inserts the segment right after the two-byte start-of-image marker. The big-endian length counts
// its own two bytes plus the payload, but not the marker.
std::string withExif(const std::string& jpeg, unsigned orientation, bool gps) {
    const std::string payload = exifBlock(orientation, gps);
    const std::size_t length = payload.size() + 2;
    const std::string segment = std::string("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// Discards stdout and leaves stderr on the test's own output.
int run(const std::vector<std::string>& argv) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    const int rc = spawn(argv, devnull, -1);
    ::close(devnull);
    return rc;
}

// Both streams go to temporary files rather than pipes, because spawn waits for the child before
// anything is read, and a full pipe would then block the child. The files are read after the child
// exits, then unlinked.
int run(const std::vector<std::string>& argv, std::string& out, std::string& err) {
    std::string outPath;
    std::string errPath;
    const int outFd = captureFile(outPath);
    const int errFd = captureFile(errPath);
    const int rc = spawn(argv, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    out = readFile(outPath);
    err = readFile(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return rc;
}

// The pattern is generated at width x height and the options then act on it, so a -rotate swaps
// the sides. convert picks the output format from the path's extension. A failed ASSERT only
// returns from this helper, and the calling test goes on.
void makeImage(const std::string& path, int width, int height, const std::string& pattern,
               const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"convert", "-size",
                                     std::to_string(width) + "x" + std::to_string(height), pattern};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path);
    ASSERT_EQ(run(argv), 0) << "convert could not write " << path;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, which callers take as a sign that nothing
// was written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Sorted so the result can be compared with expected lists. Through the error_code overload, a
// missing or unreadable folder gives an empty list instead of throwing.
std::vector<std::string> listNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Writes one 16-bit colour filter array image as a single strip, tagged as a DNG whose colour
// matrix maps straight to sRGB. Red sites get 40000 in the left half and blue sites 40000 in the
// right, the other of the two gets 3000, and green is 6000 everywhere, so a demosaicked result is
// red on the left and blue on the right.
void writeMosaic(TIFF* tif, int width, int height, int orientation) {
    const uint8_t dngVersion[4] = {1, 4, 0, 0};
    const uint16_t cfaDims[2] = {2, 2};
    const uint8_t cfaPattern[4] = {0, 1, 1, 2};  // R G / G B
    // XYZ (D65) to linear sRGB: the "camera" sees sRGB primaries.
    const float colorMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f,
                                  0.0415f, 0.0557f,  -0.2040f, 1.0570f};
    const float neutral[3] = {1.0f, 1.0f, 1.0f};
    const uint32_t whiteLevel = 65535;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803);  // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
    TIFFSetField(tif, TIFFTAG_MAKE, "Ambrelo");
    TIFFSetField(tif, TIFFTAG_MODEL, "Synthetic");
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, cfaDims);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, cfaPattern);
    TIFFSetField(tif, TIFFTAG_DNGVERSION, dngVersion);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, dngVersion);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Ambrelo Synthetic");
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, colorMatrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &whiteLevel);

    std::vector<uint16_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool red = x < width / 2;
            // Gives the position in the 2 x 2 tile: x = 1, y = 1 gives 3, a blue site, and x = 0,
            // y = 1 gives 2, a green one.
            const int colour = (y % 2) * 2 + (x % 2);  // 0 R, 1 and 2 G, 3 B
            uint16_t value = 6000;                      // green in both halves
            if (colour == 0) value = red ? 40000 : 3000;
            if (colour == 3) value = red ? 3000 : 40000;
            row[static_cast<std::size_t>(x)] = value;
        }
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 1);
    }
}

// Adds a reduced-resolution image in a uniform green unlike the mosaic, so a result taken from the
// preview can be told apart from one decoded from the raw data.
void writePreview(TIFF* tif, int orientation, DngPreview preview, int width, int height) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
    if (preview == DngPreview::Jpeg) {
        // A whole JPEG file as the one strip, as cameras store it.
        const std::string jpegPath = (fs::temp_directory_path() / "ambrelo-preview-XXXXXX").string();
        // mkstemp only reserves a unique stem. convert writes beside it under the stem plus
        // ".jpg", which selects JPEG, and both files are removed once the bytes are read.
        std::string name = jpegPath;
        const int fd = ::mkstemp(name.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
        makeImage(name + ".jpg", width, height, "xc:#00c000");
        std::string jpeg = readFile(name + ".jpg");
        ::unlink(name.c_str());
        ::unlink((name + ".jpg").c_str());
        ASSERT_FALSE(jpeg.empty());
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        // Raw strip writing stores the JPEG bytes as they are, with no re-encoding by libtiff.
        ASSERT_EQ(TIFFWriteRawStrip(tif, 0, jpeg.data(), tmsize_t(jpeg.size())), tmsize_t(jpeg.size()));
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        std::vector<uint8_t> row(static_cast<std::size_t>(width) * 3);
        for (std::size_t x = 0; x < row.size(); x += 3) {
            row[x] = 0;
            row[x + 1] = 192;
            row[x + 2] = 0;
        }
        for (int y = 0; y < height; ++y) ASSERT_EQ(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 1);
    }
}

}  // namespace

void writeSyntheticDng(const std::string& path, int width, int height, int orientation) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    writeMosaic(tif, width, height, orientation);
    TIFFClose(tif);
}

void writeSyntheticDngWithPreview(const std::string& path, int width, int height, int orientation,
                                  DngPreview preview, int previewWidth, int previewHeight) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    writeMosaic(tif, width, height, orientation);
    // Closes the mosaic's directory, so the preview becomes the next IFD in the chain, carrying
    // the same orientation.
    ASSERT_EQ(TIFFWriteDirectory(tif), 1);
    writePreview(tif, orientation, preview, previewWidth, previewHeight);
    TIFFClose(tif);
}

namespace {

// Averages each band over a full-height vertical strip that starts at column left. A band whose
// extraction or average fails is left out, so the result is shorter than the band count, which
// inspect treats as failure. An area that cannot be cut gives an empty result.
std::vector<double> bandMeans(VipsImage* image, int left, int width) {
    std::vector<double> means;
    VipsImage* area = nullptr;
    if (vips_extract_area(image, &area, left, 0, width, image->Ysize, nullptr) != 0) return means;
    for (int b = 0; b < image->Bands; ++b) {
        VipsImage* band = nullptr;
        double mean = 0;
        if (vips_extract_band(area, &band, b, nullptr) == 0 && vips_avg(band, &mean, nullptr) == 0) {
            means.push_back(mean);
        }
        if (band) g_object_unref(band);
    }
    g_object_unref(area);
    return means;
}

}  // namespace

// Reports the loader, size and band count, whether any metadata field name contains "GPS", whether
// EXIF is attached, and the per-band means of the left and right thirds. A file that fails to load
// returns the info unfilled, after clearing the libvips error buffer so that message does not
// carry into later errors.
ImageInfo inspect(const std::string& path) {
    ImageInfo info;
    // Initialises libvips here, so inspect does not depend on anything else having started it.
    VIPS_INIT("test");
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) {
        vips_error_clear();
        return info;
    }
    const char* loader = nullptr;
    if (vips_image_get_string(image, "vips-loader", &loader) == 0) info.loader = loader;
    info.width = image->Xsize;
    info.height = image->Ysize;
    info.bands = image->Bands;
    gchar** fields = vips_image_get_fields(image);
    for (gchar** f = fields; *f; ++f) {
        const std::string name = *f;
        if (name.find("GPS") != std::string::npos) info.hasGps = true;
        if (name == VIPS_META_EXIF_NAME) info.hasExif = true;
    }
    g_strfreev(fields);
    // Takes a third of the width, at least one column: an image 1000 wide gives columns 0 to 332
    // and 667 to 999.
    const int third = std::max(1, image->Xsize / 3);
    info.leftMean = bandMeans(image, 0, third);
    info.rightMean = bandMeans(image, image->Xsize - third, third);
    info.ok = info.leftMean.size() == std::size_t(image->Bands);
    g_object_unref(image);
    return info;
}

// The trailing slash lets tests build expected paths by appending a name to web. The engine is
// registered before any photo2Web call.
void WebCopyTest::SetUp() {
    web = dir / "Ambrelo_Web/";
    std::filesystem::create_directory(web);
    ambrelo::convert::SetImageEngine(engine);
}

ambrelo::Result<std::string> WebCopyTest::photo2Web(const std::string& name) {
    // The extension is the text after the last dot, as written, and Photo2Web gets it along with a
    // lowercased copy. For a name with no dot, npos + 1 wraps to 0, so the whole name becomes the
    // extension.
    const std::string ext = name.substr(name.rfind('.') + 1);
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ambrelo::convert::Photo2Web(state, engine, web, dir / name, name, ext, lower);
}

}  // namespace ambrelo::test
