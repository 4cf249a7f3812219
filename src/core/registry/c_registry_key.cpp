/*
 * Wraps one registry key reached through a RegistryBackend. OpenRegistry records the root and
 * sub-path, drops any handle already held and opens the new key for reading; every other method
 * works on that handle only while m_isOpen is set, and answers empty or false otherwise. GetValue
 * shapes a queried value with shapeValue, and enumerate lists sub-key or value names. CreateValue
 * encodes its input with encodeValue before writing. GoToParentKey reopens the path cut at its
 * last backslash, and SortArrayAscending returns a sorted copy of a list result.
 */
#include "core/registry/c_registry_key.h"

#include <cmath>
#include <exception>
#include <utility>

#include "core/registry/reg_value_format.h"

namespace ambrelo::registry {

namespace {

// Passed as the name limit to enumKey and enumValue respectively.
constexpr std::size_t kSubKeyNameChars = 256;
constexpr std::size_t kValueNameChars = 240;

// 1-based position of the last backslash, 0 when there is none.
std::size_t LastBackslashPos(const std::string& text) {
    // For "SOFTWARE\App" rfind gives 8 and this returns 9, so GoToParentKey keeps substr(0, 8),
    // "SOFTWARE".
    const std::size_t pos = text.rfind('\\');
    return pos == std::string::npos ? 0 : pos + 1;
}

// With no NUL, find gives npos and the whole name is kept.
std::string cutAtNul(const std::string& name) { return name.substr(0, name.find('\0')); }

// -1, 0 or 1; nullopt when the two cannot be compared.
std::optional<int> compareItems(const RegItem& a, const RegItem& b) {
    // A double never compares with a string; a mixed list is therefore left unsorted.
    if (a.index() != b.index()) return std::nullopt;
    if (const auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        // A NaN has no order, so the whole sort is abandoned rather than giving a partial order.
        if (std::isnan(*x) || std::isnan(y)) return std::nullopt;
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Stable insertion sort; false when two elements cannot be compared.
bool insertionSort(std::vector<RegItem>& items) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        RegItem v = items[i];
        std::size_t j = i;
        while (j > 0) {
            const auto order = compareItems(v, items[j - 1]);
            if (!order) return false;
            // Stopping on equal as well as greater keeps equal items in their first order.
            if (*order >= 0) break;
            items[j] = std::move(items[j - 1]);
            --j;
        }
        items[j] = std::move(v);
    }
    return true;
}

}  // namespace

cRegistryKey::cRegistryKey(RegistryBackend& backend, MessageBoxFn messageBox)
    : m_backend(backend), m_messageBox(std::move(messageBox)) {}

cRegistryKey::~cRegistryKey() { releaseKey(); }

void cRegistryKey::releaseKey() {
    // A handle of 0 means none is held.
    if (m_keyHandle != 0) m_backend.closeKey(m_keyHandle);
    m_keyHandle = 0;
    m_isOpen = false;
}

bool cRegistryKey::OpenRegistry(std::uint32_t RtHKey, const std::string& SbDr) {
    if (RtHKey == 0) {
        releaseKey();  // a refused open must not leave the old key held
        return false;
    }
    m_rootKey = RtHKey;
    m_subDirectory = SbDr;
    // The root and path are stored before the open, so they change even when the open then fails.
    releaseKey();
    RegHandle handle = 0;
    if (m_backend.openKey(m_rootKey, m_subDirectory, kKeyReadNoNotify, handle) != kErrorSuccess) {
        return false;
    }
    m_keyHandle = handle;
    m_isOpen = true;
    return true;
}

bool cRegistryKey::CloseRegistry() {
    if (!m_isOpen) return false;
    // When closeKey fails, the handle and open flag are kept as they were.
    if (m_backend.closeKey(m_keyHandle) != kErrorSuccess) return false;
    m_keyHandle = 0;
    m_isOpen = false;
    return true;
}

RegResult cRegistryKey::GetValue(const std::string& VarName, bool ReturnBinStr) {
    if (!m_isOpen) return {};
    RegData data;
    const long code = m_backend.queryValue(m_keyHandle, VarName, data);
    // A missing value gives the same empty result as a closed key; other failures come back as
    // text, such as "RegQueryValueEx Returned : (N)" for code N.
    if (code == kErrorFileNotFound) return {};
    if (code == kErrorAccessDenied) return std::string("Access Denied");
    if (code != kErrorSuccess) return "RegQueryValueEx Returned : (" + std::to_string(code) + ")";
    try {
        return shapeValue(data, ReturnBinStr);
    } catch (const std::exception&) {
        return std::string();
    }
}

RegResult cRegistryKey::enumerate(bool subKeys) {
    if (!m_isOpen) return {};
    try {
        RegList list;
        for (std::uint32_t index = 0;; ++index) {
            std::string name;
            const long code = subKeys ? m_backend.enumKey(m_keyHandle, index, kSubKeyNameChars, name)
                                      : m_backend.enumValue(m_keyHandle, index, kValueNameChars, name);
            // Any code other than success ends the list, whether the end of the key or an error:
            // the names gathered so far are returned.
            if (code != kErrorSuccess) break;
            list.items.emplace_back(cutAtNul(name));
        }
        return list;
    } catch (const std::exception&) {
        // An exception while building the list gives RegNull, never a partial list.
        return RegNull{};
    }
}

RegResult cRegistryKey::GetAllSubDirectories() { return enumerate(true); }

RegResult cRegistryKey::GetAllValues() { return enumerate(false); }

bool cRegistryKey::CreateDirectory(const std::string& sNewDirName) {
    return m_isOpen && m_backend.createKey(m_keyHandle, sNewDirName) == kErrorSuccess;
}

bool cRegistryKey::DeleteDirectory(const std::string& sKeyName) {
    return m_isOpen && m_backend.deleteKey(m_keyHandle, sKeyName) == kErrorSuccess;
}

bool cRegistryKey::CreateValue(const std::string& sValueName, const RegItem& vWriteThis,
                               std::uint32_t ldValueDataType,
                               const std::optional<RegResult>& Multi_SZ_AddtlStrings) {
    if (!m_isOpen) return false;
    const EncodedValue encoded = encodeValue(vWriteThis, ldValueDataType, Multi_SZ_AddtlStrings);
    // Only an unsupported type is reported to the user; other encoding failures return false
    // silently.
    if (encoded.status == EncodeStatus::UnsupportedType) {
        if (m_messageBox) m_messageBox("Unable to process that Type of data.");
        return false;
    }
    if (encoded.status != EncodeStatus::Ok) return false;
    return m_backend.setValue(m_keyHandle, sValueName, encoded.data) == kErrorSuccess;
}

bool cRegistryKey::DeleteValue(const std::string& sValueName) {
    return m_isOpen && m_backend.deleteValue(m_keyHandle, sValueName) == kErrorSuccess;
}

RegResult cRegistryKey::GoToParentKey() {
    const std::size_t pos = LastBackslashPos(m_subDirectory);
    if (pos == 0) return {};  // no parent to go to: nothing changes
    const std::string parent = m_subDirectory.substr(0, pos - 1);
    // The open's outcome is not checked: if it fails, the key stays closed with the parent path
    // recorded.
    OpenRegistry(m_rootKey, parent);
    return {};
}

RegResult cRegistryKey::SortArrayAscending(const RegResult& ValueList) {
    const auto* list = std::get_if<RegList>(&ValueList);
    // Anything but a list starting at index 0 comes back unchanged.
    if (!list || list->lowerBound != 0) return ValueList;
    RegList sorted = *list;
    // The sort runs on a copy, so an incomparable pair returns the input untouched.
    if (!insertionSort(sorted.items)) return ValueList;
    return sorted;
}

}  // namespace ambrelo::registry
