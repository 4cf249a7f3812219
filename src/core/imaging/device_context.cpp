/*
 * A context with no screen behind it: selecting swaps the stored pointer and returns the previous
 * one.
 */
#include "core/imaging/device_context.h"

namespace ambrelo::imaging {

const DibSection* MemoryDeviceContext::SelectObject(const DibSection* bitmap)
{
    const DibSection* previous = m_current;
    m_current = bitmap;
    return previous;
}

std::unique_ptr<DeviceContext> MemoryDeviceContextFactory::CreateCompatibleDC()
{
    return std::make_unique<MemoryDeviceContext>();
}

}  // namespace ambrelo::imaging
