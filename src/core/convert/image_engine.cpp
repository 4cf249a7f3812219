#include "core/convert/image_engine.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "core/app/paths.h"
#include "core/convert/decode_budget.h"
#include "core/convert/decode_estimate.h"
#include "core/convert/decoder_policy.h"
#include "core/convert/jpeg2000_header.h"
#include "core/convert/format_filter.h"
#include "core/convert/heif_orientation.h"
#include "core/convert/magick_header.h"
#include "core/convert/magick_limits.h"
#include "core/convert/stream_end.h"
#include "core/convert/raw_developer.h"
#include "core/convert/vips_ops.h"

namespace ambrelo::convert {

namespace {

constexpr int kJpegQuality = 85;

Result<std::vector<unsigned char>> readWholeFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return makeError(kEngineFileMissing, "fichier introuvable");
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return makeError(errno == EACCES ? kEngineNoPermission : kEngineFileMissing,
                         "fichier introuvable ou illisible");
    }
    const std::streamoff size = in.tellg();
    if (size < 0) return makeError(kEngineReadFailed, "lecture impossible");
    if (size > kMaxSourceBytes) return makeError(kEngineFileTooLarge, "fichier trop gros");
    if (size == 0) return makeError(kEngineFileEmpty, "fichier vide");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return makeError(kEngineReadFailed, "lecture impossible");
    return bytes;
}

bool isJpegExtension(std::string_view ext) {
    return ext == "jpg" || ext == "jpeg" || ext == "jpe";
}

int roundedRatio(long long a, long long b, long long c) {  // round(a * b / c)
    return static_cast<int>((2 * a * b + c) / (2 * c));
}

}  // namespace

struct ImageEngine::State {
    enum class Kind { None, Source, Raw, Decoded };

    std::array<bool, 5> options{};
    bool rawCameraWb = false;
    bool rawAutoBright = false;
    bool rawPreview = false;  // "GetThumbnail"
    bool strict = false;

    Kind kind = Kind::None;
    std::vector<unsigned char> bytes;  // the source file (Source, Raw)
    bool isJpeg = false;
    bool endsEarly = false;  // a source cut short: its lower part is filled
    int storedWidth = 0;  // as stored in the file, before the orientation
    int storedHeight = 0;
    bool quarterTurn = false;
    // EXIF orientation imposed on the pixels instead of the one they carry
    // (an embedded raw preview follows its raw file's); 0 for none.
    int orientation = 0;
    int width = 0;  // current upright size
    int height = 0;
    vips::ImagePtr pixels;  // computed image (after Resample or Save)
    DecodeBudget::Reservation reservation;  // the decode's share of memory
    bool waitOutside = false;  // see reserve()
    std::uint64_t busyBytes = 0;

    bool on(EngineOption option) const { return options[static_cast<std::size_t>(option)]; }
    Result<void> openSource(const std::string& ext);
    Result<void> decodeWithMagick(const std::string& ext, std::string_view coder);
    Result<void> reserve(std::uint64_t decodeBytes);
    Result<void> adoptDecoded(vips::ImagePtr image);
    bool openRawPreview();
    void imposeOrientation(VipsImage* image) const;
    int heifExifOrientation(VipsImage* header) const;
    Result<vips::ImagePtr> render(int targetWidth, int targetHeight) const;
    Result<vips::ImagePtr> renderSource(int targetWidth, int targetHeight) const;
    Result<vips::ImagePtr> renderRaw(int targetWidth, int targetHeight) const;
};

Result<void> ImageEngine::State::openSource(const std::string& ext) {
    vips::SourcePtr source = vips::memorySource(bytes);
    // A class name such as "VipsForeignLoadJpegSource".
    const std::string loaderName = vips::findLoader(source.get());
    const std::string loader = app::lowerAscii(loaderName);
    // Only the decoders of the format the name announces: the content alone
    // must not pick the SVG renderer for a ".png".
    if (!IsLoaderAllowed(ext, loaderName)) {
        const std::string_view coder = MagickCoderOf(ext);
        if (coder.empty()) {
            return makeError(kEngineUnknownFormat, loader.empty() ? "format non reconnu"
                                                                  : "le contenu n'est pas une image ." + ext);
        }
        Result<void> decoded = decodeWithMagick(ext, coder);
        if (!decoded && loader.empty() && decoded.error().code == kEngineDecodeFailed) {
            return makeError(kEngineUnknownFormat, decoded.error().message);
        }
        return decoded;
    }
    if (loader.find("jp2k") != std::string::npos) {
        const auto grid = ReadJpeg2000Grid(bytes.data(), bytes.size());
        if (grid && !Jpeg2000TilesFit(*grid, bytes.size())) {
            return makeError(kEngineDecodeFailed, "JPEG 2000 : " + std::to_string(grid->tileCount()) +
                                                      " tuiles annoncées, le fichier ne peut pas les contenir");
        }
    }
    Result<vips::ImagePtr> header = vips::open(source.get(), false, 1, strict);
    if (!header) return header.error();
    VipsImage* image = header->get();
    if (Result<void> reserved = reserve(DecodeMemoryEstimate(loaderName, image, bytes.data(), bytes.size()));
        !reserved) {
        return reserved;
    }
    kind = Kind::Source;
    isJpeg = loader.find("jpeg") != std::string::npos;
    endsEarly = StreamEndsEarly(bytes.data(), bytes.size());
    storedWidth = image->Xsize;
    storedHeight = image->Ysize;
    if (loader.find("heif") != std::string::npos && orientation == 0) orientation = heifExifOrientation(image);
    const bool swaps = orientation > 0 ? orientation >= 5 : vips_image_get_orientation_swap(image);
    quarterTurn = on(EngineOption::AutoRotate) && swaps;
    width = quarterTurn ? storedHeight : storedWidth;
    height = quarterTurn ? storedWidth : storedHeight;
    return {};
}

Result<void> ImageEngine::State::decodeWithMagick(const std::string& ext, std::string_view coder) {
    // ImageMagick takes the picture's memory while it reads the header: the
    // size a header declares is checked, and reserved, before.
    if (const auto declared = MagickDeclaredSize(ext, bytes.data(), bytes.size())) {
        const auto [declaredWidth, declaredHeight] = *declared;
        if (declaredWidth * declaredHeight > kMaxImagePixels ||
            ExceedsMagickLimits(declaredWidth, declaredHeight)) {
            return makeError(kEngineImageTooLarge, "image trop grande");
        }
        Result<void> reserved =
            reserve(bytes.size() + MagickDecodeMemoryEstimate(declaredWidth, declaredHeight, 4, 2));
        if (!reserved) return reserved;
    }
    auto admit = [this](VipsImage* header) -> Result<void> {
        const long long decodedWidth = header->Xsize;
        const long long decodedHeight = header->Ysize;
        if (decodedWidth * decodedHeight > kMaxImagePixels || ExceedsMagickLimits(decodedWidth, decodedHeight)) {
            return makeError(kEngineImageTooLarge, "image trop grande");
        }
        if (reservation.bytes() > 0) return {};
        return reserve(bytes.size() + MagickDecodeMemoryEstimate(decodedWidth, decodedHeight, header->Bands,
                                                                 vips_format_sizeof(header->BandFmt)));
    };
    Result<vips::ImagePtr> decoded = vips::openWithMagick(bytes, ext, coder, admit);
    if (!decoded) return decoded.error();
    return adoptDecoded(std::move(*decoded));
}

// Takes room in the process's decoding budget, and keeps it until the image
// is released. When the room is not there yet, either waits for it or, for a
// load that can read its file again (waitOutside), fails with kEngineBusy so
// that the source is not held in memory meanwhile.
Result<void> ImageEngine::State::reserve(std::uint64_t decodeBytes) {
    DecodeBudget& budget = DecodeBudget::process();
    Result<DecodeBudget::Reservation> reserved = waitOutside ? budget.tryReserve(decodeBytes)
                                                             : budget.reserve(decodeBytes);
    if (!reserved) return reserved.error();
    if (!reserved->held()) {
        busyBytes = decodeBytes;
        return makeError(kEngineBusy, "mémoire occupée par une autre image");
    }
    reservation = std::move(*reserved);
    return {};
}

// Makes fully decoded pixels the current image, in sRGB and upright.
Result<void> ImageEngine::State::adoptDecoded(vips::ImagePtr image) {
    if (on(EngineOption::ToSrgb)) {
        Result<vips::ImagePtr> srgb = vips::toSrgb(image.get());
        if (!srgb) return srgb.error();
        image = std::move(*srgb);
    }
    if (on(EngineOption::AutoRotate)) {
        imposeOrientation(image.get());
        Result<vips::ImagePtr> upright = vips::autorotate(image.get());
        if (!upright) return upright.error();
        image = std::move(*upright);
    }
    Result<vips::ImagePtr> computed = vips::materialize(image.get());
    if (!computed) return computed.error();
    pixels = std::move(*computed);
    kind = Kind::Decoded;
    bytes = {};
    width = pixels->Xsize;
    height = pixels->Ysize;
    return {};
}

// `image` must be one that nothing else uses yet (fresh from an operation).
void ImageEngine::State::imposeOrientation(VipsImage* image) const {
    if (orientation > 0) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
}

// The EXIF turn of a HEIF picture that has no turn of its own (see
// heif_orientation.h), or 0.
int ImageEngine::State::heifExifOrientation(VipsImage* header) const {
    if (HeifHasTransformBoxes(bytes.data(), bytes.size())) return 0;
    const void* exif = nullptr;
    std::size_t size = 0;
    if (!vips_image_get_typeof(header, VIPS_META_EXIF_NAME) ||
        vips_image_get_blob(header, VIPS_META_EXIF_NAME, &exif, &size) != 0) {
        vips_error_clear();
        return 0;
    }
    return ExifOrientation(static_cast<const unsigned char*>(exif), size);
}

// Swaps a camera raw source for the preview the camera stored in it: far
// cheaper than developing the sensor data. False (and the raw source kept)
// when there is none or it cannot be read.
bool ImageEngine::State::openRawPreview() {
    Result<RawPreview> preview = ExtractRawPreview(bytes);
    if (!preview) return false;
    std::vector<unsigned char> rawFile = std::move(bytes);
    orientation = preview->orientation;
    Result<void> opened = makeError(kEngineDecodeFailed, "aperçu illisible");
    if (!preview->jpeg.empty()) {
        bytes = std::move(preview->jpeg);
        vips::SourcePtr source = vips::memorySource(bytes);
        // Only a real JPEG: anything else in there is not worth a second
        // decoder's time when the sensor data can be developed instead.
        if (app::lowerAscii(vips::findLoader(source.get())).find("jpeg") != std::string::npos) {
            opened = openSource("jpg");
        }
    } else if (static_cast<long long>(preview->bitmap.width) * preview->bitmap.height <= kMaxImagePixels) {
        const RawPixels& bitmap = preview->bitmap;
        Result<vips::ImagePtr> image =
            vips::fromPixels(bitmap.data.data(), bitmap.data.size(), bitmap.width, bitmap.height, bitmap.bands);
        opened = image ? adoptDecoded(std::move(*image)) : Result<void>(image.error());
    }
    if (opened) return true;
    kind = Kind::None;
    pixels.reset();
    orientation = 0;
    bytes = std::move(rawFile);
    return false;
}

Result<vips::ImagePtr> ImageEngine::State::render(int targetWidth, int targetHeight) const {
    switch (kind) {
    case Kind::Source: return renderSource(targetWidth, targetHeight);
    case Kind::Raw: return renderRaw(targetWidth, targetHeight);
    case Kind::Decoded: {
        Result<vips::ImagePtr> resized = vips::resizeTo(pixels.get(), targetWidth, targetHeight);
        if (!resized) return resized;
        return vips::materialize(resized->get());
    }
    case Kind::None: break;
    }
    return makeError(kEngineNoImage, "aucune image chargée");
}

// Decode (scaled down by the JPEG decoder itself when allowed), convert,
// resize in the stored orientation, compute, then turn upright: a quarter
// turn needs the whole image, so it is done on the small one.
Result<vips::ImagePtr> ImageEngine::State::renderSource(int targetWidth, int targetHeight) const {
    const int storedTargetWidth = quarterTurn ? targetHeight : targetWidth;
    const int storedTargetHeight = quarterTurn ? targetWidth : targetHeight;
    int shrink = 1;
    if (isJpeg && on(EngineOption::ShrinkOnLoad)) {
        for (int s : {8, 4, 2}) {
            if ((storedWidth + s - 1) / s >= storedTargetWidth &&
                (storedHeight + s - 1) / s >= storedTargetHeight) {
                shrink = s;
                break;
            }
        }
    }
    vips::SourcePtr source = vips::memorySource(bytes);
    Result<vips::ImagePtr> image = vips::open(source.get(), isJpeg, shrink, strict);
    if (!image) return image;
    if (on(EngineOption::ToSrgb)) {
        image = vips::toSrgb(image->get());
        if (!image) return image;
    }
    image = vips::resizeTo(image->get(), storedTargetWidth, storedTargetHeight);
    if (!image) return image;
    image = vips::materialize(image->get());
    if (!image || !on(EngineOption::AutoRotate)) return image;
    imposeOrientation(image->get());
    return vips::autorotate(image->get());
}

Result<vips::ImagePtr> ImageEngine::State::renderRaw(int targetWidth, int targetHeight) const {
    RawDevelopOptions raw;
    raw.cameraWhiteBalance = rawCameraWb;
    raw.autoBrightness = rawAutoBright;
    // A preview asked of a file without one is only a preview too.
    raw.halfSize = rawPreview || (on(EngineOption::ShrinkOnLoad) &&
                                  std::min(width / 2, height / 2) >= 2 * std::min(targetWidth, targetHeight));
    Result<RawPixels> developed = DevelopRaw(bytes, raw);
    if (!developed) return developed.error();
    const RawPixels& developedPixels = *developed;
    Result<vips::ImagePtr> image =
        vips::fromPixels(developedPixels.data.data(), developedPixels.data.size(), developedPixels.width,
                         developedPixels.height, developedPixels.bands);
    if (!image) return image;
    image = vips::resizeTo(image->get(), targetWidth, targetHeight);
    if (!image) return image;
    return vips::materialize(image->get());
}

ImageEngine::ImageEngine() : m_state(std::make_unique<State>()) {}

ImageEngine::~ImageEngine() = default;

bool ImageEngine::Init() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        LimitImageMagickResources();  // before ImageMagick starts, should main not have done it
        ready = vips_init("ambrelo") == 0;
        if (ready) BlockUnneededLoaders();
        // Every file of a batch is different: caching operations would only
        // hold on to memory.
        if (ready) vips_cache_set_max(0);
    });
    return ready;
}

void ImageEngine::ThreadFinished() { vips_thread_shutdown(); }

void ImageEngine::SetOption(EngineOption option, bool on) {
    m_state->options[static_cast<std::size_t>(option)] = on;
}

void ImageEngine::SetStrictDecoding(bool on) { m_state->strict = on; }

void ImageEngine::SetParameter(std::string_view name, std::string_view value) {
    const bool on = value == "1";
    if (name == "RAW_UseCameraWB") m_state->rawCameraWb = on;
    if (name == "RAW_AutoAdjustColors") m_state->rawAutoBright = on;
    if (name == "GetThumbnail") m_state->rawPreview = on;
}

Result<void> ImageEngine::Load(const std::string& path) {
    const std::string ext = app::GetExtension(app::GetFileName(path), false);
    for (;;) {
        Release();
        // Not even read while the heavy images being decoded leave no room
        // for the file itself.
        std::error_code sizeError;
        const std::uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
        if (!sizeError) DecodeBudget::process().waitForRoom(fileSize);
        Result<std::vector<unsigned char>> bytes = readWholeFile(path);
        if (!bytes) return bytes.error();
        m_state->waitOutside = true;
        Result<void> loaded = LoadFromMemory(std::move(*bytes), ext);
        m_state->waitOutside = false;
        if (loaded || loaded.error().code != kEngineBusy) return loaded;
        // Another heavy image is being decoded: wait for it holding nothing,
        // not even this file, then read it again.
        DecodeBudget::process().waitForRoom(m_state->busyBytes);
    }
}

Result<void> ImageEngine::LoadFromMemory(std::vector<unsigned char> bytes, std::string_view extension) {
    Release();
    if (!Init()) return makeError(kEngineUnavailable, "bibliothèque d'images indisponible");
    if (bytes.empty()) return makeError(kEngineFileEmpty, "fichier vide");
    State& s = *m_state;
    s.bytes = std::move(bytes);
    const std::string ext = app::lowerAscii(extension);

    Result<void> opened;
    std::optional<Result<std::pair<int, int>>> rawSize;
    if (IsCameraRaw(ext)) rawSize = RawUprightSize(s.bytes);
    if (rawSize && rawSize->ok()) {
        if (!s.rawPreview || !s.openRawPreview()) {
            s.kind = State::Kind::Raw;
            s.width = (*rawSize)->first;
            s.height = (*rawSize)->second;
        }
    } else {
        // Not raw after all (".raw" is a loose name): try the other decoders.
        opened = s.openSource(ext);
    }
    if (opened && static_cast<long long>(s.width) * s.height > kMaxImagePixels) {
        opened = makeError(kEngineImageTooLarge, "image trop grande");
    }
    if (!opened) Release();
    return opened;
}

std::string ImageEngine::GetParameter(std::string_view name) const {
    if (m_state->kind == State::Kind::None) return {};
    const std::string upper = app::lowerAscii(name);
    if (upper == "width") return std::to_string(m_state->width);
    if (upper == "height") return std::to_string(m_state->height);
    return {};
}

bool ImageEngine::SourceEndsEarly() const { return m_state->kind != State::Kind::None && m_state->endsEarly; }

int ImageEngine::Width() const { return m_state->kind == State::Kind::None ? 0 : m_state->width; }
int ImageEngine::Height() const { return m_state->kind == State::Kind::None ? 0 : m_state->height; }

Result<void> ImageEngine::Resample(int newWidth, int newHeight) {
    State& s = *m_state;
    if (s.kind == State::Kind::None) return makeError(kEngineNoImage, "aucune image chargée");
    if (newWidth == -1 && newHeight > 0) newWidth = std::max(1, roundedRatio(s.width, newHeight, s.height));
    if (newHeight == -1 && newWidth > 0) newHeight = std::max(1, roundedRatio(s.height, newWidth, s.width));
    if (newWidth <= 0 || newHeight <= 0 || static_cast<long long>(newWidth) * newHeight > kMaxImagePixels) {
        return makeError(kEngineBadSize, "dimensions demandées invalides");
    }
    Result<vips::ImagePtr> pixels = s.render(newWidth, newHeight);
    if (!pixels) return pixels.error();
    s.pixels = std::move(*pixels);
    s.kind = State::Kind::Decoded;
    s.bytes = {};
    s.width = s.pixels->Xsize;
    s.height = s.pixels->Ysize;
    return {};
}

Result<std::vector<unsigned char>> ImageEngine::SaveToBuffer(std::string_view extension) {
    State& s = *m_state;
    if (s.kind == State::Kind::None) return makeError(kEngineNoImage, "aucune image chargée");
    if (s.kind != State::Kind::Decoded) {
        if (Result<void> full = Resample(s.width, s.height); !full) return full.error();
    }
    const std::string ext = app::lowerAscii(extension);
    // Camera raw is read only: no library writes it, and a file of some other
    // format under a raw name would be a broken copy.
    if (IsCameraRaw(ext)) {
        return makeError(kEngineWriteFailed, "une copie au format " + ext + " ne peut pas être écrite");
    }
    const bool strip = s.on(EngineOption::StripMetadata);
    if (!isJpegExtension(ext)) return vips::saveAs(s.pixels.get(), ext, strip);

    Result<vips::ImagePtr> image = s.on(EngineOption::FlattenAlpha)
                                       ? vips::flattenOnWhite(s.pixels.get())
                                       : vips::toUchar(s.pixels.get());
    if (image) image = vips::toUchar(image->get());
    if (!image) return image.error();
    return vips::saveJpeg(image->get(), kJpegQuality, strip);
}

Result<void> ImageEngine::Save(const std::string& path) {
    Result<std::vector<unsigned char>> bytes = SaveToBuffer(app::GetExtension(app::GetFileName(path), false));
    if (!bytes) return bytes.error();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (!out) return makeError(kEngineWriteFailed, "écriture impossible");
    return {};
}

Result<PixelBuffer> ImageEngine::GetPixels() {
    State& s = *m_state;
    if (s.kind == State::Kind::None) return makeError(kEngineNoImage, "aucune image chargée");
    if (s.kind != State::Kind::Decoded) {
        if (Result<void> full = Resample(s.width, s.height); !full) return full.error();
    }
    Result<vips::ImagePtr> rgb = vips::toRgb8(s.pixels.get());
    if (!rgb) return rgb.error();
    VipsImage* image = rgb->get();
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    if (!memory) return vips::lastError("décodage impossible : fichier endommagé");
    PixelBuffer out;
    out.width = image->Xsize;
    out.height = image->Ysize;
    out.bands = image->Bands;
    out.stride = std::size_t(out.width) * std::size_t(out.bands);
    const auto* first = static_cast<const unsigned char*>(memory);
    out.data.assign(first, first + size);
    g_free(memory);
    return out;
}

void ImageEngine::Release() {
    State& s = *m_state;
    s.kind = State::Kind::None;
    s.bytes = {};
    s.pixels.reset();
    s.reservation.release();
    s.isJpeg = false;
    s.endsEarly = false;
    s.quarterTurn = false;
    s.orientation = 0;
    s.storedWidth = s.storedHeight = s.width = s.height = 0;
}

void SetImageEngine(ImageEngine& engine) {
    for (EngineOption option : {EngineOption::AutoRotate, EngineOption::ToSrgb, EngineOption::StripMetadata,
                                EngineOption::FlattenAlpha, EngineOption::ShrinkOnLoad}) {
        engine.SetOption(option, true);
    }
    engine.SetParameter("RAW_UseCameraWB", "1");
    engine.SetParameter("RAW_AutoAdjustColors", "1");
}

}  // namespace ambrelo::convert
