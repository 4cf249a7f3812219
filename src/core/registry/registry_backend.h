#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ambrelo::registry {

// The handful of registry primitives `cRegistryKey` is built on, with the
// Win32 registry's error codes, key handles and value types, so that the
// Windows registry, an in-memory tree and the Linux mail-client reader are
// interchangeable behind the accessor.

using RegHandle = std::uint64_t;  // 0 is never a valid handle

// Predefined root keys.
inline constexpr std::uint32_t kHkeyClassesRoot = 0x80000000u;
inline constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kHkeyUsers = 0x80000003u;
inline constexpr std::uint32_t kHkeyCurrentConfig = 0x80000005u;

// Access rights.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kKeyRead = 0x20019;   // with notify
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;
inline constexpr std::uint32_t kKeyReadNoNotify = 0x20009;

// Error codes.
inline constexpr long kErrorSuccess = 0;
inline constexpr long kErrorFileNotFound = 2;
inline constexpr long kErrorAccessDenied = 5;
inline constexpr long kErrorInvalidHandle = 6;
inline constexpr long kErrorInvalidParameter = 87;
inline constexpr long kErrorBadPathname = 161;
inline constexpr long kErrorMoreData = 234;
inline constexpr long kErrorNoMoreItems = 259;

// Value types.
enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegDwordBigEndian = 5,
    kRegLink = 6,
    kRegMultiSz = 7,
    kRegResourceList = 8,
    kRegFullResourceDescriptor = 9,
    kRegResourceRequirementsList = 10,
    kRegQword = 11,
};

// A value's type and its data bytes as stored. Text inside the data is UTF-8
// with the registry's NUL terminators.
struct RegData {
    std::uint32_t type = kRegNone;
    std::string bytes;
};

class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    // Opens `path` (levels separated by '\\') below a root key.
    virtual long openKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                         RegHandle& handle) = 0;
    virtual long closeKey(RegHandle handle) = 0;
    virtual long queryValue(RegHandle handle, const std::string& name, RegData& data) = 0;
    // The name of the index-th sub key or value; kErrorMoreData when it does
    // not fit in `bufferChars` characters with its NUL, kErrorNoMoreItems past
    // the last one.
    virtual long enumKey(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                         std::string& name) = 0;
    virtual long enumValue(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                           std::string& name) = 0;
    // Creates or opens a sub key (the new handle is closed straight away).
    virtual long createKey(RegHandle handle, const std::string& name) = 0;
    virtual long deleteKey(RegHandle handle, const std::string& name) = 0;
    virtual long setValue(RegHandle handle, const std::string& name, const RegData& data) = 0;
    virtual long deleteValue(RegHandle handle, const std::string& name) = 0;
};

}  // namespace ambrelo::registry
