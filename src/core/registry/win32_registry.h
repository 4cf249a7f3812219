#pragma once

#ifdef _WIN32

#include "core/registry/registry_backend.h"

namespace ambrelo::registry {

// The Windows registry through its ANSI functions; names and text data are
// converted between the ANSI code page and UTF-8 on the way.
class Win32Registry : public RegistryBackend {
public:
    long openKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                 RegHandle& handle) override;
    long closeKey(RegHandle handle) override;
    long queryValue(RegHandle handle, const std::string& name, RegData& data) override;
    long enumKey(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                 std::string& name) override;
    long enumValue(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                   std::string& name) override;
    long createKey(RegHandle handle, const std::string& name) override;
    long deleteKey(RegHandle handle, const std::string& name) override;
    long setValue(RegHandle handle, const std::string& name, const RegData& data) override;
    long deleteValue(RegHandle handle, const std::string& name) override;
};

}  // namespace ambrelo::registry

#endif
