/*
 * Implements the registry backend on the Windows registry's ANSI functions, and is compiled only
 * on Windows. Each key name, value name and text value goes through toAnsi on the way in and
 * fromAnsi on the way out. Callers therefore work in UTF-8 while the registry sees the ANSI code
 * page. A RegHandle carries the HKEY as an integer, and hkey turns it back. Every method returns
 * the Win32 error code, which is ERROR_SUCCESS on success.
 */
#ifdef _WIN32

#include "core/registry/win32_registry.h"

#include <windows.h>

#include <vector>

namespace ambrelo::registry {

namespace {

// Converts through UTF-16 in two steps. Each step first asks for the needed length with a null
// buffer, then converts into a buffer of exactly that size. Empty text returns at once, since the
// Win32 converters reject a zero-length input.
std::string convert(const std::string& text, UINT from, UINT to) {
    if (text.empty()) return {};
    const int wide = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring buffer(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
    const int narrow = WideCharToMultiByte(to, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(to, 0, buffer.data(), wide, out.data(), narrow, nullptr, nullptr);
    return out;
}

std::string toAnsi(const std::string& utf8) { return convert(utf8, CP_UTF8, CP_ACP); }
std::string fromAnsi(const std::string& ansi) { return convert(ansi, CP_ACP, CP_UTF8); }

// Only these three types are treated as text and converted. Binary and numeric data pass through
// byte for byte.
bool isText(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

HKEY hkey(RegHandle handle) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(handle)); }

}  // namespace

long Win32Registry::openKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                            RegHandle& handle) {
    HKEY key = nullptr;
    // root holds a predefined key such as HKEY_CURRENT_USER. Going through LONG sign-extends it,
    // so the 32-bit value becomes the full handle on 64-bit builds.
    const HKEY rootKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
    const LONG code = RegOpenKeyExA(rootKey, toAnsi(path).c_str(), 0, access, &key);
    // handle is written only on success, so a failed open leaves the caller's value untouched.
    if (code == ERROR_SUCCESS) handle = reinterpret_cast<ULONG_PTR>(key);
    return code;
}

long Win32Registry::closeKey(RegHandle handle) { return RegCloseKey(hkey(handle)); }

long Win32Registry::queryValue(RegHandle handle, const std::string& name, RegData& data) {
    DWORD type = 0;
    DWORD size = 0;
    const std::string ansiName = toAnsi(name);
    // The first call passes no buffer and learns only the type and the byte size. The second call
    // fills a buffer of that size.
    LONG code = RegQueryValueExA(hkey(handle), ansiName.c_str(), nullptr, &type, nullptr, &size);
    if (code != ERROR_SUCCESS) return code;
    std::string bytes(size, '\0');
    code = RegQueryValueExA(hkey(handle), ansiName.c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (code != ERROR_SUCCESS) return code;
    // The second call writes back the size it actually read, so the buffer is trimmed to that
    // length.
    bytes.resize(size);
    data.type = type;
    data.bytes = isText(type) ? fromAnsi(bytes) : bytes;
    return ERROR_SUCCESS;
}

long Win32Registry::enumKey(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                            std::string& name) {
    // RegEnumKeyA takes the buffer size in characters, including the terminator. A name that does
    // not fit gives an error code instead of a truncated name.
    std::vector<char> buffer(bufferChars, '\0');
    const LONG code = RegEnumKeyA(hkey(handle), index, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Reading from buffer.data() stops at the terminator.
    if (code == ERROR_SUCCESS) name = fromAnsi(buffer.data());
    return code;
}

long Win32Registry::enumValue(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                              std::string& name) {
    // The buffer holds one more char than bufferChars. length goes in as the capacity and comes
    // back as the name's length without its terminator, which then bounds the string.
    std::vector<char> buffer(bufferChars + 1, '\0');
    DWORD length = static_cast<DWORD>(bufferChars);
    const LONG code = RegEnumValueA(hkey(handle), index, buffer.data(), &length, nullptr, nullptr,
                                    nullptr, nullptr);
    if (code == ERROR_SUCCESS) name = fromAnsi(std::string(buffer.data(), length));
    return code;
}

long Win32Registry::createKey(RegHandle handle, const std::string& name) {
    HKEY created = nullptr;
    DWORD disposition = 0;
    // Creates the subkey, or opens it if it exists, with the new handle closed straight away. Only
    // the key's existence is wanted.
    const LONG code = RegCreateKeyExA(hkey(handle), toAnsi(name).c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &created,
                                      &disposition);
    if (code == ERROR_SUCCESS) RegCloseKey(created);
    return code;
}

long Win32Registry::deleteKey(RegHandle handle, const std::string& name) {
    return RegDeleteKeyA(hkey(handle), toAnsi(name).c_str());
}

long Win32Registry::setValue(RegHandle handle, const std::string& name, const RegData& data) {
    // Text is converted to ANSI before its byte count is taken, because the conversion can change
    // the length.
    const std::string bytes = isText(data.type) ? toAnsi(data.bytes) : data.bytes;
    return RegSetValueExA(hkey(handle), toAnsi(name).c_str(), 0, data.type,
                          reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

long Win32Registry::deleteValue(RegHandle handle, const std::string& name) {
    return RegDeleteValueA(hkey(handle), toAnsi(name).c_str());
}

}  // namespace ambrelo::registry

#endif
