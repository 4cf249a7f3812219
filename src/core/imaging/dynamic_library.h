#pragma once

#include <string>

namespace ambrelo::imaging {

// A library loaded at run time (dlopen, or LoadLibrary on Windows), released
// when the object goes. Move-only.
class DynamicLibrary {
public:
    using Function = void (*)();

    DynamicLibrary() = default;
    explicit DynamicLibrary(const std::string& fileName);
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // The exported function `name`, or null.
    Function find(const char* name) const;
    // Releases the library; false when none was loaded or the system refused.
    bool release();

private:
    void* m_handle = nullptr;
};

}  // namespace ambrelo::imaging
