#include "core/imaging/bitmap32.h"

#include <climits>
#include <new>

#include "core/imaging/png_reader.h"

namespace ambrelo::imaging {

namespace {

constexpr std::size_t kSmallestPicture = 57;

// What this platform offers: per-pixel alpha drawing through the window
// system, and no platform picture decoder (the own PNG reader always runs).
constexpr std::uint32_t platformFlags()
{
    return cBitmap32::kUseAlphaBlend | cBitmap32::kHasAlphaBlend;
}

}  // namespace

cBitmap32::cBitmap32(std::shared_ptr<DeviceContextFactory> dcFactory)
    : m_systemFlags(platformFlags()), m_dcFactory(std::move(dcFactory))
{
    if (!m_dcFactory)
        m_dcFactory = std::make_shared<MemoryDeviceContextFactory>();
    m_highQualityInterpolation = (m_systemFlags & kPlatformDecoder) != 0;
}

cBitmap32::~cBitmap32()
{
    ReleaseDIB();
}

void cBitmap32::KeepOwnDC(bool keep)
{
    if (keep) {
        if (!m_ownDC && m_dib)
            createOwnDC();
    } else if (m_ownDC) {
        deleteOwnDC();
    }
    m_keepOwnDC = keep;
}

void cBitmap32::createOwnDC()
{
    m_ownDC = m_dcFactory->CreateCompatibleDC();
}

// Puts back what the context held before this picture, then drops it.
void cBitmap32::deleteOwnDC()
{
    if (m_selected && m_dib)
        m_ownDC->SelectObject(m_prevBitmap);
    m_prevBitmap = nullptr;
    m_selected = false;
    m_ownDC.reset();
}

bool cBitmap32::LoadFromResource(int ResIndex, std::string_view ResSection, const ResourceModule* ResSource,
                                 int iconCx, int iconCy, std::size_t streamStart, std::size_t streamLength,
                                 int iconBitDepth)
{
    const auto bytes = FindResource(ResIndex, ResSection, ResSource);
    if (!bytes) {
        ReleaseDIB();
        return false;
    }
    LoadFromBytes(*bytes, iconCx, iconCy, streamStart, streamLength, false, iconBitDepth);
    return m_dib != nullptr;
}

bool cBitmap32::LoadFromBytes(std::span<const std::uint8_t> inStream, int /*iconCx*/, int /*iconCy*/,
                              std::size_t streamStart, std::size_t streamLength, bool SaveFormat,
                              int /*iconBitDepth*/)
{
    if (inStream.data() == nullptr || streamStart > inStream.size())
        return false;
    const std::size_t rest = inStream.size() - streamStart;
    if (streamLength == 0)
        streamLength = rest;
    // A length past the end of the list reads nothing that is not there.
    if (streamLength < kSmallestPicture || streamLength > rest)
        return false;
    if (!loadStep(inStream.subspan(streamStart, streamLength)))
        return false;
    if (SaveFormat) {
        try {
            m_originalBytes.assign(inStream.begin(), inStream.end());
        } catch (const std::bad_alloc&) {
            m_originalBytes.clear();  // the picture itself is loaded
        }
    }
    return true;
}

// The icon sizes and depth only matter to readers of other formats, which
// this program does not have: any data that is not PNG is not recognised.
bool cBitmap32::loadStep(std::span<const std::uint8_t> view)
{
    ReleaseDIB();
    cPngReader reader;
    reader.LoadStream(view, *this, 0, view.size(), m_gdiToken);
    return m_dib != nullptr;
}

bool cBitmap32::InitBlank(int Width, int Height)
{
    ReleaseDIB();
    // A section of no columns cannot be made, any more than one of no rows.
    if (Width <= 0 || Height == 0 || Height == INT_MIN)
        return false;
    if (Height < 0)
        Height = -Height;
    const long long bytes = static_cast<long long>(Width) * Height * 4;
    if (bytes > INT_MAX)
        return false;

    m_pixels.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1)));
    if (!m_pixels)
        return false;
    m_dib.reset(new (std::nothrow) DibSection{Width, Height, m_pixels.get()});
    if (!m_dib) {
        m_pixels.reset();
        return false;
    }
    if (m_keepOwnDC && !m_ownDC)
        createOwnDC();
    m_width = Width;
    m_height = Height;
    m_alpha = true;
    m_imageType = kBlank;
    return true;
}

void cBitmap32::ReleaseDIB()
{
    if (m_ownDC)
        deleteOwnDC();
    if (m_dib) {
        m_dib.reset();
        m_pixels.reset();
        m_originalBytes.clear();
    }
    m_width = 0;
    m_height = 0;
    m_prevBitmap = nullptr;
    m_selected = false;
    m_alpha = false;
    m_imageType = kNoPicture;
}

DeviceContext* cBitmap32::SelectIntoDC(bool bLoad)
{
    if (bLoad) {
        if (!m_dib)
            return nullptr;
        if (!m_ownDC)
            createOwnDC();
        if (!m_selected) {
            m_prevBitmap = m_ownDC->SelectObject(m_dib.get());
            m_selected = true;
        }
        return m_ownDC.get();
    }
    if (m_selected) {
        m_ownDC->SelectObject(m_prevBitmap);
        if (!m_keepOwnDC)
            m_ownDC.reset();
        m_prevBitmap = nullptr;
        m_selected = false;
    }
    return nullptr;
}

}  // namespace ambrelo::imaging
