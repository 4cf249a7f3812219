/*
 * Calls functions of a library loaded at run time, looked up by name. The resolved pointer and its
 * name are cached, and a new lookup happens only when the name changes or a new library has been
 * loaded. callGate then casts the pointer to the signature that matches the argument count.
 */
#include "core/imaging/cdecl_call.h"

#include <cerrno>

namespace ambrelo::imaging {

bool cCdeclCall::DllLoad(const std::string& sName)
{
    DynamicLibrary library(sName);
    if (!library.loaded())
        return false;
    // Moving in releases the previous library; m_reResolve forces a new lookup because the cached
    // pointer came from that library.
    m_library = std::move(library);
    m_reResolve = true;
    return true;
}

bool cCdeclCall::DllUnload()
{
    m_target = nullptr;
    m_lastFunction.clear();
    return m_library.release();
}

Result<std::int32_t> cCdeclCall::CallFunc(const std::string& sFunction, std::span<const Arg> ParmLongs)
{
    if (!m_library.loaded())
        return makeError(kDllNotLoaded, "DLL not loaded");
    if (m_reResolve || sFunction != m_lastFunction) {
        ++m_resolveCount;
        DynamicLibrary::Function target = m_library.find(sFunction.c_str());
        if (target == nullptr)
            return makeError(kFunctionNotFound, "Failed to locate function: " + sFunction);
        m_target = target;
        m_reResolve = false;
        m_lastFunction = sFunction;
    }
    // The count is checked after the lookup, so a call with too many arguments still caches the
    // function.
    if (ParmLongs.size() > kMaxArgs)
        return makeError(kTooManyParameters, "Too many parameters");

    // errno is cleared first, so LastError reflects only this call.
    errno = 0;
    const std::intptr_t result = callGate(ParmLongs);
    m_lastError = errno;
    // Only the low 32 bits survive: a result of 0x100000005 is returned as 5.
    return static_cast<std::int32_t>(result);
}

// Integer and pointer arguments travel in the same registers or stack slots,
// so one signature per argument count reaches any such C function; the
// caller keeps the low 32 bits of the result.
std::intptr_t cCdeclCall::callGate(std::span<const Arg> a) const
{
    using F0 = Arg (*)();
    using F1 = Arg (*)(Arg);
    using F2 = Arg (*)(Arg, Arg);
    using F3 = Arg (*)(Arg, Arg, Arg);
    using F4 = Arg (*)(Arg, Arg, Arg, Arg);
    using F5 = Arg (*)(Arg, Arg, Arg, Arg, Arg);
    switch (a.size()) {
    case 0: return reinterpret_cast<F0>(m_target)();
    case 1: return reinterpret_cast<F1>(m_target)(a[0]);
    case 2: return reinterpret_cast<F2>(m_target)(a[0], a[1]);
    case 3: return reinterpret_cast<F3>(m_target)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<F4>(m_target)(a[0], a[1], a[2], a[3]);
    // Five arguments; CallFunc has already turned away more.
    default: return reinterpret_cast<F5>(m_target)(a[0], a[1], a[2], a[3], a[4]);
    }
}

DynamicLibrary::Function cCdeclCall::WrapStdcall(DynamicLibrary::Function nModFuncAddr, int /*nParms*/)
{
    return nModFuncAddr;
}

}  // namespace ambrelo::imaging
