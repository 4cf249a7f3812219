#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ambrelo::convert {

// Error codes of ImageEngine (LibRaw's own negative codes also come through
// for camera raw files that fail to develop).
enum EngineError {
    kEngineDecodeFailed = 1,   // not a picture libvips or ImageMagick can read
    kEngineFileMissing = 2,    // no such regular file, or it cannot be opened
    kEngineNoImage = 3,        // nothing loaded
    kEngineUnavailable = 4,    // libvips could not start
    kEngineImageTooLarge = 5,  // more than kMaxImagePixels
    kEngineBadSize = 6,        // a resample to an impossible size
    kEngineWriteFailed = 7,
    kEngineFileTooLarge = 9,   // more than kMaxSourceBytes
    kEngineFileEmpty = 10,
    kEngineReadFailed = 11,    // the file shrank or failed while being read
    kEngineUnknownFormat = 12, // no decoder recognises the content
    kEngineNoPermission = 13,  // the file may not be read
    kEngineBusy = 14,          // inside Load only: wait for memory, then read again
};

// The source is held in memory while it is converted.
inline constexpr long long kMaxSourceBytes = 1LL << 30;
// Larger images are refused rather than risking gigabytes for one file
// (16384 x 16384; no camera comes near it).
inline constexpr long long kMaxImagePixels = 1LL << 28;

// Interleaved 8-bit sRGB pixels, rows top to bottom: 3 bands (RGB) or 4
// (RGBA, straight alpha). `stride` is the length of a row in bytes.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::size_t stride = 0;
    std::vector<unsigned char> data;
};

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
    // Named input parameters, "1" or "0": "RAW_UseCameraWB" and
    // "RAW_AutoAdjustColors" for developing camera raw; "GetThumbnail" makes
    // Load take a camera raw file's embedded preview instead of its sensor
    // data (a file without one is developed at half size). Unknown names are
    // ignored.
    void SetParameter(std::string_view name, std::string_view value);

    // Off (the default): a file whose data ends early or is damaged past its
    // header gives what could be decoded, the rest filled. On: it fails.
    void SetStrictDecoding(bool on);

    // Makes `path` the current image. The format is found from the content
    // (and the extension for formats that carry no signature).
    Result<void> Load(const std::string& path);
    // The same for a file already read into memory; `extension` (no dot, any
    // case) stands for the file name's.
    Result<void> LoadFromMemory(std::vector<unsigned char> bytes, std::string_view extension);
    // "WIDTH" and "HEIGHT" of the current image as decimal text (upright
    // size when AutoRotate is on); empty when there is no image or the name
    // is unknown.
    std::string GetParameter(std::string_view name) const;
    int Width() const;
    int Height() const;
    // True when the current image comes from a JPEG, PNG or GIF file cut
    // short: without strict decoding its missing lower part is filled.
    bool SourceEndsEarly() const;

    // Scales the current image to newWidth x newHeight with a smooth
    // (Lanczos 3) filter; -1 for one side keeps the aspect ratio (rounded).
    Result<void> Resample(int newWidth, int newHeight);

    // Encodes the current image in the format of `extension` ("jpg", "png",
    // ...): JPEG at quality 85, baseline.
    Result<std::vector<unsigned char>> SaveToBuffer(std::string_view extension);
    // Encodes and writes to `path` (format from its extension), replacing it.
    Result<void> Save(const std::string& path);
    // The current image's pixels (computed at full size when no Resample
    // ran), ready for a screen.
    Result<PixelBuffer> GetPixels();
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
