#pragma once

#include <string>
#include <vector>

#include "core/registry/memory_registry.h"
#include "core/registry/thunderbird_accounts.h"

namespace ambrelo::registry {

// The registry as the settings loader expects it on Windows, made from the
// user's Thunderbird profile: each SMTP server becomes an account key
// HKEY_CURRENT_USER\<kMailAccountsPath>\0000000N with the values "SMTP Server",
// "POP3 User Name", "SMTP Display Name" and "SMTP Email Address". The
// profile is read once, at construction; every write is refused.
class ThunderbirdRegistry : public RegistryBackend {
public:
    // Reads the default profile under `thunderbirdFolder` (see defaultFolder).
    explicit ThunderbirdRegistry(const std::string& thunderbirdFolder);
    explicit ThunderbirdRegistry(const std::vector<ThunderbirdSmtpAccount>& accounts);

    // $HOME/.thunderbird, or the Snap or Flatpak installation's folder when
    // only that one has profiles.
    static std::string defaultFolder();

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

private:
    void fill(const std::vector<ThunderbirdSmtpAccount>& accounts);

    MemoryRegistry m_tree;
};

}  // namespace ambrelo::registry
