#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/convert/image_engine.h"
#include "core/result.h"
#include "support/temp_dir.h"

namespace ambrelo::test {

// Runs a program with arguments (no shell); returns its exit status, or -1.
int run(const std::vector<std::string>& argv);
// The same, collecting what it writes on stdout and stderr.
int run(const std::vector<std::string>& argv, std::string& out, std::string& err);

// An image written by ImageMagick: `pattern` is one of its generators
// ("xc:#808080", "gradient:red-blue", ...). Extra options go before the
// output name. Fails the current test when ImageMagick fails.
void makeImage(const std::string& path, int width, int height,
               const std::string& pattern = "gradient:red-blue",
               const std::vector<std::string>& options = {});

// An EXIF block ("Exif\0\0" and a little-endian TIFF directory) holding an
// orientation and, if asked, a GPS position (latitude reference "N").
std::string exifBlock(unsigned orientation, bool gps);
// The JPEG file `jpeg` with that block inserted after its start marker.
std::string withExif(const std::string& jpeg, unsigned orientation, bool gps);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
std::vector<std::string> listNames(const std::string& folder);  // sorted, hidden included

// A minimal camera raw file: 16-bit RGGB mosaic in DNG 1.4, as-shot neutral
// white balance. The left half shows a red scene, the right half a blue one.
void writeSyntheticDng(const std::string& path, int width, int height, int orientation = 1);

// The same raw file carrying, in a second directory, the small rendering a
// camera stores beside its sensor data: a plain green picture of
// previewWidth x previewHeight, as a JPEG stream or as 8-bit RGB pixels.
enum class DngPreview { Jpeg, Bitmap };
void writeSyntheticDngWithPreview(const std::string& path, int width, int height, int orientation,
                                  DngPreview preview, int previewWidth, int previewHeight);

// An image as read back by libvips, for checks.
struct ImageInfo {
    bool ok = false;
    std::string loader;
    int width = 0;
    int height = 0;
    int bands = 0;
    bool hasGps = false;
    bool hasExif = false;
    // Mean of each band over the left and right thirds.
    std::vector<double> leftMean;
    std::vector<double> rightMean;
};
ImageInfo inspect(const std::string& path);

// A test folder with its Ambrelo_Web folder and a prepared engine, for
// tests that make web copies one at a time.
class WebCopyTest : public ::testing::Test {
protected:
    void SetUp() override;

    // One web copy of `name`, a file in the test folder.
    ambrelo::Result<std::string> photo2Web(const std::string& name);

    TempDir dir;
    std::string web;
    ambrelo::app::AppState state;
    ambrelo::convert::ImageEngine engine;
};

}  // namespace ambrelo::test
