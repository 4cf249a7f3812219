#include "core/registry/memory_registry.h"

#include <algorithm>

#include "core/app/cp1252.h"

namespace ambrelo::registry {

namespace {

bool isPredefinedRoot(std::uint32_t root) {
    return root >= kHkeyClassesRoot && root <= 0x80000006u;
}

std::vector<std::string> levelsOf(const std::string& path) {
    std::vector<std::string> levels;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t stop = std::min(path.find('\\', start), path.size());
        if (stop > start) levels.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return levels;
}

// Names reach the registry through the ANSI code page and are compared
// there without regard to case, accented letters included: a name is
// folded to its upper-case Windows-1252 spelling (as UTF-8, so that folded
// names order by code point as the registry orders them).
std::string foldName(const std::string& name) {
    std::string bytes = app::utf8ToCp1252(name);
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) c = char(b - 0x20);
        else if (b == 0x9A || b == 0x9C || b == 0x9E) c = char(b - 0x10);  // š œ ž
        else if (b == 0xFF) c = char(0x9F);                                 // ÿ
    }
    return app::cp1252ToUtf8(bytes);
}

bool sameName(const std::string& a, const std::string& b) { return foldName(a) == foldName(b); }

// Buffers count characters of the ANSI code page, not UTF-8 bytes.
long nameAt(const std::string& name, std::size_t bufferChars, std::string& out) {
    if (app::utf8ToCp1252(name).size() + 1 > bufferChars) return kErrorMoreData;
    out = name;
    return kErrorSuccess;
}

}  // namespace

std::shared_ptr<MemoryRegistry::Key> MemoryRegistry::rootKey(std::uint32_t root) {
    if (!isPredefinedRoot(root)) return nullptr;
    auto& key = m_roots[root];
    if (!key) key = std::make_shared<Key>();
    return key;
}

std::shared_ptr<MemoryRegistry::Key> MemoryRegistry::child(Key& key, const std::string& name, bool create) {
    for (auto& sub : key.subKeys) {
        if (sameName(sub->name, name)) return sub;
    }
    if (!create) return nullptr;
    // Sub keys are kept, and so enumerated, in the registry's order: by name,
    // without regard to case.
    const std::string folded = foldName(name);
    const auto at = std::find_if(key.subKeys.begin(), key.subKeys.end(),
                                 [&](const auto& sub) { return foldName(sub->name) > folded; });
    auto added = *key.subKeys.insert(at, std::make_shared<Key>());
    added->name = name;
    return added;
}

std::shared_ptr<MemoryRegistry::Key> MemoryRegistry::walk(std::uint32_t root, const std::string& path,
                                                          bool create) {
    std::shared_ptr<Key> key = rootKey(root);
    for (const std::string& level : levelsOf(path)) {
        if (!key) break;
        key = child(*key, level, create);
    }
    return key;
}

std::pair<std::string, RegData>* MemoryRegistry::valueOf(Key& key, const std::string& name) {
    for (auto& value : key.values) {
        if (sameName(value.first, name)) return &value;
    }
    return nullptr;
}

const MemoryRegistry::OpenKey* MemoryRegistry::find(RegHandle handle) const {
    const auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : &it->second;
}

void MemoryRegistry::addKey(std::uint32_t root, const std::string& path) { walk(root, path, true); }

void MemoryRegistry::putValue(std::uint32_t root, const std::string& path, const std::string& name,
                              RegData data) {
    const auto key = walk(root, path, true);
    if (!key) return;
    if (auto* value = valueOf(*key, name)) value->second = std::move(data);
    else key->values.emplace_back(name, std::move(data));
}

void MemoryRegistry::putText(std::uint32_t root, const std::string& path, const std::string& name,
                             const std::string& text, std::uint32_t type) {
    putValue(root, path, name, RegData{type, text + std::string(1, '\0')});
}

void MemoryRegistry::failQuery(std::uint32_t root, const std::string& path, const std::string& name,
                               long code) {
    if (const auto key = walk(root, path, true)) key->queryErrors[foldName(name)] = code;
}

long MemoryRegistry::openKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                             RegHandle& handle) {
    if (!isPredefinedRoot(root)) return kErrorInvalidHandle;
    if (!path.empty() && path.front() == '\\') return kErrorBadPathname;
    const auto key = walk(root, path, false);
    if (!key) return kErrorFileNotFound;
    handle = m_nextHandle++;
    m_open[handle] = OpenKey{key, access};
    return kErrorSuccess;
}

long MemoryRegistry::closeKey(RegHandle handle) {
    return m_open.erase(handle) ? kErrorSuccess : kErrorInvalidHandle;
}

long MemoryRegistry::queryValue(RegHandle handle, const std::string& name, RegData& data) {
    const OpenKey* open = find(handle);
    if (!open) return kErrorInvalidHandle;
    if (!(open->access & kKeyQueryValue)) return kErrorAccessDenied;
    const auto error = open->key->queryErrors.find(foldName(name));
    if (error != open->key->queryErrors.end()) return error->second;
    const auto* value = valueOf(*open->key, name);
    if (!value) return kErrorFileNotFound;
    data = value->second;
    return kErrorSuccess;
}

long MemoryRegistry::enumKey(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                             std::string& name) {
    const OpenKey* open = find(handle);
    if (!open) return kErrorInvalidHandle;
    if (!(open->access & kKeyEnumerateSubKeys)) return kErrorAccessDenied;
    if (index >= open->key->subKeys.size()) return kErrorNoMoreItems;
    return nameAt(open->key->subKeys[index]->name, bufferChars, name);
}

long MemoryRegistry::enumValue(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                               std::string& name) {
    const OpenKey* open = find(handle);
    if (!open) return kErrorInvalidHandle;
    if (!(open->access & kKeyQueryValue)) return kErrorAccessDenied;
    if (index >= open->key->values.size()) return kErrorNoMoreItems;
    return nameAt(open->key->values[index].first, bufferChars, name);
}

long MemoryRegistry::createKey(RegHandle handle, const std::string& name) {
    const OpenKey* open = find(handle);
    if (!open) return kErrorInvalidHandle;
    if (!(open->access & kKeyCreateSubKey)) return kErrorAccessDenied;
    if (levelsOf(name).empty()) return kErrorInvalidParameter;
    std::shared_ptr<Key> key = open->key;
    for (const std::string& level : levelsOf(name)) key = child(*key, level, true);
    return kErrorSuccess;
}

long MemoryRegistry::deleteKey(RegHandle handle, const std::string& name) {
    const OpenKey* open = find(handle);
    if (!open) return kErrorInvalidHandle;
    auto& subKeys = open->key->subKeys;
    const auto it = std::find_if(subKeys.begin(), subKeys.end(),
                                 [&](const auto& sub) { return sameName(sub->name, name); });
    if (it == subKeys.end()) return kErrorFileNotFound;
    if (!(*it)->subKeys.empty()) return kErrorAccessDenied;  // only leaf keys can go
    subKeys.erase(it);
    return kErrorSuccess;
}

long MemoryRegistry::setValue(RegHandle handle, const std::string& name, const RegData& data) {
    const OpenKey* open = find(handle);
    if (!open) return kErrorInvalidHandle;
    if (!(open->access & kKeySetValue)) return kErrorAccessDenied;
    if (auto* value = valueOf(*open->key, name)) value->second = data;
    else open->key->values.emplace_back(name, data);
    return kErrorSuccess;
}

long MemoryRegistry::deleteValue(RegHandle handle, const std::string& name) {
    const OpenKey* open = find(handle);
    if (!open) return kErrorInvalidHandle;
    if (!(open->access & kKeySetValue)) return kErrorAccessDenied;
    auto& values = open->key->values;
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const auto& value) { return sameName(value.first, name); });
    if (it == values.end()) return kErrorFileNotFound;
    values.erase(it);
    return kErrorSuccess;
}

}  // namespace ambrelo::registry
