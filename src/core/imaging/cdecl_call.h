#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "core/imaging/dynamic_library.h"
#include "core/result.h"

namespace ambrelo::imaging {

// Calls the C functions of a library loaded at run time by name, with up to
// five arguments, each an integer of 32 bits or a pointer.
//
// The call goes through a plain function pointer of the platform's C calling
// convention; no code is generated. Not for two threads at once.
class cCdeclCall {
public:
    using Arg = std::intptr_t;

    static constexpr int kDllNotLoaded = static_cast<int>(0x80040000u);
    static constexpr int kFunctionNotFound = static_cast<int>(0x80040001u);
    static constexpr int kTooManyParameters = static_cast<int>(0x80040002u);
    static constexpr const char* kErrorSource = "cCdeclCall";
    static constexpr std::size_t kMaxArgs = 5;

    // Loads `sName`, releasing a library loaded before only when this one loads.
    bool DllLoad(const std::string& sName);
    bool DllUnload();

    // Calls `sFunction` with `ParmLongs` in order and returns its 32-bit
    // result. Errors: kDllNotLoaded "DLL not loaded", kFunctionNotFound
    // "Failed to locate function: <name>", kTooManyParameters "Too many parameters".
    Result<std::int32_t> CallFunc(const std::string& sFunction, std::span<const Arg> ParmLongs);
    Result<std::int32_t> CallFunc(const std::string& sFunction, std::initializer_list<Arg> ParmLongs)
    {
        return CallFunc(sFunction, std::span<const Arg>(ParmLongs.begin(), ParmLongs.size()));
    }

    // The system error code (errno) read right after the last call.
    int LastError() const { return m_lastError; }

    // Gives cdecl callers a way to call a routine of the other convention.
    // This platform has one calling convention, so the routine itself is
    // returned and no wrapper is needed.
    static DynamicLibrary::Function WrapStdcall(DynamicLibrary::Function nModFuncAddr, int nParms);

    // How many times a function name was looked up in the library.
    int ResolveCount() const { return m_resolveCount; }

private:
    std::intptr_t callGate(std::span<const Arg> args) const;

    DynamicLibrary m_library;
    bool m_reResolve = false;
    std::string m_lastFunction;
    DynamicLibrary::Function m_target = nullptr;
    int m_lastError = 0;
    int m_resolveCount = 0;
};

}  // namespace ambrelo::imaging
