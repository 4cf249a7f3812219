/*
 * Owns one handle of a shared library opened with the platform loader. Moves pass the handle on
 * and leave the source empty, and release or the destructor unloads it once.
 */
#include "core/imaging/dynamic_library.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ambrelo::imaging {

DynamicLibrary::DynamicLibrary(const std::string& fileName)
{
#ifdef _WIN32
    m_handle = reinterpret_cast<void*>(LoadLibraryA(fileName.c_str()));
#else
    // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here; a failure
    // leaves the handle null.
    m_handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

DynamicLibrary::~DynamicLibrary()
{
    release();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        release();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

DynamicLibrary::Function DynamicLibrary::find(const char* name) const
{
    if (m_handle == nullptr)
        return nullptr;
#ifdef _WIN32
    return reinterpret_cast<Function>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    return reinterpret_cast<Function>(dlsym(m_handle, name));
#endif
}

bool DynamicLibrary::release()
{
    if (m_handle == nullptr)
        return false;
    // The handle is cleared before unloading, so a second release returns false.
    void* handle = std::exchange(m_handle, nullptr);
#ifdef _WIN32
    return FreeLibrary(static_cast<HMODULE>(handle)) != 0;
#else
    return dlclose(handle) == 0;
#endif
}

}  // namespace ambrelo::imaging
