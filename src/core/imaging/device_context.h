#pragma once

#include <cstdint>
#include <memory>

namespace ambrelo::imaging {

// The pixels of a cBitmap32 as a painter sees them: `width` * `height`
// premultiplied BGRA pixels, rows of `width` * 4 bytes, bottom row first.
// The memory belongs to the bitmap and lives until its ReleaseDIB.
struct DibSection {
    int width = 0;
    int height = 0;
    std::uint8_t* bits = nullptr;
};

// What a bitmap is selected into so that the user interface can paint it in
// one call. The GUI implements it over a cached image object built when a
// bitmap is selected; the core's own MemoryDeviceContext only remembers the
// selection. Used on the user-interface thread only.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    // Makes `bitmap` (null: none) the current picture and returns the one
    // that was current before.
    virtual const DibSection* SelectObject(const DibSection* bitmap) = 0;
    virtual const DibSection* CurrentBitmap() const = 0;
};

// Makes device contexts "compatible with the screen".
class DeviceContextFactory {
public:
    virtual ~DeviceContextFactory() = default;
    virtual std::unique_ptr<DeviceContext> CreateCompatibleDC() = 0;
};

// A context with no screen behind it: it holds the selection and nothing else.
class MemoryDeviceContext : public DeviceContext {
public:
    const DibSection* SelectObject(const DibSection* bitmap) override;
    const DibSection* CurrentBitmap() const override { return m_current; }

private:
    const DibSection* m_current = nullptr;
};

class MemoryDeviceContextFactory : public DeviceContextFactory {
public:
    std::unique_ptr<DeviceContext> CreateCompatibleDC() override;
};

}  // namespace ambrelo::imaging
