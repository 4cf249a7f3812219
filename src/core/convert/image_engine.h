#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ambrelo::convert {

// The five switches the program turns on before its first image.
enum class EngineOption {
    AutoRotate,    // apply the EXIF orientation to the pixels
    ToSrgb,        // convert to sRGB (embedded ICC profile honoured)
    StripMetadata, // write no metadata: no GPS position, no stale orientation
    FlattenAlpha,  // put transparent images on white before a JPEG save
    ShrinkOnLoad,  // let the decoder scale down while it decodes when it can
};

// The image processing component: one current image, loaded from a file,
// optionally resampled, saved. Backed by libvips (decode, resample, encode),
// LibRaw (camera raw) and ImageMagick through libvips for the rarer formats.
//
// Not lazy across steps: Load reads the whole source into memory (or decodes
// it), Resample computes the pixels, Save only encodes. What Save writes does
// not depend on the source file after Load returned.
//
// One instance belongs to one thread at a time; instances on different
// threads are independent.
class ImageEngine {
public:
    ImageEngine();
    ~ImageEngine();
    ImageEngine(const ImageEngine&) = delete;
    ImageEngine& operator=(const ImageEngine&) = delete;

    void SetOption(EngineOption option, bool on);
    // Named input parameters: "RAW_UseCameraWB" and "RAW_AutoAdjustColors"
    // ("1" or "0"). Unknown names are ignored.
    void SetParameter(std::string_view name, std::string_view value);

    // Makes `path` the current image. The format is found from the content
    // (and the extension for formats that carry no signature).
    Result<void> Load(const std::string& path);
    // "WIDTH" and "HEIGHT" of the current image as decimal text (upright
    // size when AutoRotate is on); empty when there is no image or the name
    // is unknown.
    std::string GetParameter(std::string_view name) const;
    int Width() const;
    int Height() const;

    // Scales the current image to newWidth x newHeight with a smooth
    // (Lanczos 3) filter; -1 for one side keeps the aspect ratio (rounded).
    Result<void> Resample(int newWidth, int newHeight);

    // Encodes the current image in the format of `extension` ("jpg", "png",
    // ...): JPEG at quality 85, baseline.
    Result<std::vector<unsigned char>> SaveToBuffer(std::string_view extension);
    // Encodes and writes to `path` (format from its extension), replacing it.
    Result<void> Save(const std::string& path);
    // Drops the current image and the source held in memory.
    void Release();

    // The quality (1..100) a JPEG file was written with, estimated from its
    // luminance quantisation table; -1 when it is not a readable JPEG.
    static int JpegQuality(const std::string& path);
    // The same for the first bytes of a file held in memory.
    static int JpegQualityOf(const unsigned char* data, std::size_t size);

    // Prepares the image libraries once per process; safe to call from any
    // thread, any number of times. False when libvips cannot start.
    static bool Init();
    // Frees what libvips keeps for the calling thread; call it on a thread
    // that used engines, just before the thread ends.
    static void ThreadFinished();

    struct State;  // the current image, libvips and LibRaw objects

private:
    std::unique_ptr<State> m_state;
};

// The program's one-time preparation of an engine: the five options on,
// camera white balance and automatic brightness for camera raw.
void SetImageEngine(ImageEngine& engine);

}  // namespace ambrelo::convert
