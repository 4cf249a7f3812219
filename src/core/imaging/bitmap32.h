#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/imaging/device_context.h"
#include "core/imaging/resource_table.h"

namespace ambrelo::imaging {

// One picture as 32-bit premultiplied BGRA pixels, bottom row first, rows of
// Width * 4 bytes, optionally kept selected into a device context of its own
// so that the user interface can paint it in one call.
//
// Loads recognise the format from the data; PNG is the one format read. A
// load starts by releasing the current picture, so a failed load leaves the
// object empty. Used on the user-interface thread only.
class cBitmap32 {
public:
    // Bits of SystemFlags.
    static constexpr std::uint32_t kUseAlphaBlend = 1;
    static constexpr std::uint32_t kPlatformDecoder = 2;
    static constexpr std::uint32_t kHasAlphaBlend = 8;
    static constexpr std::uint32_t kAnsiFileNames = 16;
    static constexpr std::uint32_t kNoPlatformDrawing = 32;

    // ImageType values.
    static constexpr int kNoPicture = -1;
    static constexpr int kBlank = 0;
    static constexpr int kPng = 10;

    // `dcFactory` makes the device contexts; null: contexts that only hold
    // the selection (enough for the core and its tests).
    explicit cBitmap32(std::shared_ptr<DeviceContextFactory> dcFactory = nullptr);
    ~cBitmap32();
    cBitmap32(const cBitmap32&) = delete;
    cBitmap32& operator=(const cBitmap32&) = delete;

    bool KeepOwnDC() const { return m_keepOwnDC; }
    void KeepOwnDC(bool keep);

    // Resource `ResIndex` of type `ResSection` from `ResSource` (null: the
    // program's own resources), then as LoadFromBytes.
    bool LoadFromResource(int ResIndex, std::string_view ResSection, const ResourceModule* ResSource = nullptr,
                          int iconCx = 0, int iconCy = 0, std::size_t streamStart = 0,
                          std::size_t streamLength = 0, int iconBitDepth = 0);

    // The `streamLength` bytes of `inStream` from `streamStart` (0: to the
    // end); fewer than 57 bytes are refused before any reader sees them.
    bool LoadFromBytes(std::span<const std::uint8_t> inStream, int iconCx = 0, int iconCy = 0,
                       std::size_t streamStart = 0, std::size_t streamLength = 0, bool SaveFormat = false,
                       int iconBitDepth = 0);

    // A blank (all zero) picture; a negative height counts as its absolute value.
    bool InitBlank(int Width, int Height);
    void ReleaseDIB();

    // True: the own context with this picture selected (null when empty);
    // false: deselects it (and drops the context unless KeepOwnDC).
    DeviceContext* SelectIntoDC(bool bLoad);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const DibSection* handle() const { return m_dib.get(); }
    std::uint8_t* BitsPointer() const { return m_dib ? m_dib->bits : nullptr; }
    int scanWidth() const { return m_width * 4; }
    bool Alpha() const { return m_alpha; }
    int ImageType() const { return m_imageType; }
    int gdiToken() const { return m_gdiToken; }
    void gdiToken(int token) { m_gdiToken = token; }
    std::uint32_t SystemFlags() const { return m_systemFlags; }
    bool HighQualityInterpolation() const { return m_highQualityInterpolation; }
    const std::vector<std::uint8_t>& OriginalBytes() const { return m_originalBytes; }
    DeviceContext* OwnDC() const { return m_ownDC.get(); }

    // For the readers only.
    void SetAlpha(bool alpha) { m_alpha = alpha; }
    void SetImageType(int type) { m_imageType = type; }

private:
    struct FreePixels {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };

    bool loadStep(std::span<const std::uint8_t> view);
    void createOwnDC();
    void deleteOwnDC();

    bool m_highQualityInterpolation = false;
    std::unique_ptr<DibSection> m_dib;
    std::unique_ptr<std::uint8_t, FreePixels> m_pixels;
    int m_height = 0;
    int m_width = 0;
    std::unique_ptr<DeviceContext> m_ownDC;
    const DibSection* m_prevBitmap = nullptr;
    bool m_selected = false;  // m_prevBitmap is meaningful
    std::uint32_t m_systemFlags = 0;
    int m_imageType = kBlank;
    bool m_keepOwnDC = false;
    bool m_alpha = false;
    int m_gdiToken = 0;
    std::vector<std::uint8_t> m_originalBytes;
    std::shared_ptr<DeviceContextFactory> m_dcFactory;
};

}  // namespace ambrelo::imaging
