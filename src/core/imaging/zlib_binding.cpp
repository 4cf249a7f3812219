/*
 * Binds zlib's crc32 and uncompress through a cCdeclCall loaded from the library the probe found.
 * The binding stays empty, and both calls report failure, unless the probe succeeds, the library
 * uses the C convention and it loads.
 */
#include "core/imaging/zlib_binding.h"

namespace ambrelo::imaging {

namespace {

using Arg = cCdeclCall::Arg;

Arg address(const void* p)
{
    // Pointers are passed to the call as integer Arg values.
    return reinterpret_cast<Arg>(p);
}

}  // namespace

ZlibBinding::ZlibBinding(std::span<const ZlibCandidate> candidates)
{
    ZlibProbeResult probe;
    if (!ZlibProbe(probe, false, candidates) || !probe.cdecl)
        return;
    auto caller = std::make_unique<cCdeclCall>();
    if (!caller->DllLoad(probe.libraryName))
        return;
    m_zlibKind = probe.kind;
    m_zlibCaller = std::move(caller);
}

std::uint32_t ZlibBinding::crc32(std::span<const std::uint8_t> data)
{
    if (!m_zlibCaller)
        return 0;
    // zlib takes the length as a 32-bit count; a chunk is always shorter.
    const Result<std::int32_t> crc =
        m_zlibCaller->CallFunc("crc32", {Arg{0}, address(data.data()), static_cast<Arg>(data.size())});
    return crc ? static_cast<std::uint32_t>(*crc) : 0;
}

long long ZlibBinding::uncompress(std::span<std::uint8_t> out, std::span<const std::uint8_t> in)
{
    if (!m_zlibCaller)
        return -1;
    // destLen goes in as the room available and comes back as the count zlib wrote. Any non-zero
    // return code, such as too small a buffer, yields -1.
    unsigned long destLen = out.size();  // zlib's uLongf
    const Result<std::int32_t> rc = m_zlibCaller->CallFunc(
        "uncompress", {address(out.data()), address(&destLen), address(in.data()), static_cast<Arg>(in.size())});
    if (!rc || *rc != 0)
        return -1;
    return static_cast<long long>(destLen);
}

}  // namespace ambrelo::imaging
