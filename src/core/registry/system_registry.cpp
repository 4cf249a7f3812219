/*
 * Chooses the registry backend at compile time: the live Windows registry on Windows, and
 * elsewhere a read-only view built from the default Thunderbird folder.
 */
#include "core/registry/system_registry.h"

#ifdef _WIN32
#include "core/registry/win32_registry.h"
#else
#include "core/registry/thunderbird_registry.h"
#endif

namespace ambrelo::registry {

std::unique_ptr<RegistryBackend> makeSystemRegistry() {
#ifdef _WIN32
    return std::make_unique<Win32Registry>();
#else
    return std::make_unique<ThunderbirdRegistry>(ThunderbirdRegistry::defaultFolder());
#endif
}

}  // namespace ambrelo::registry
