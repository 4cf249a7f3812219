#pragma once

#include <memory>

#include "core/registry/registry_backend.h"

namespace ambrelo::registry {

// The registry of this system: the Windows registry on Windows, the
// Thunderbird profile's accounts (read-only) elsewhere.
std::unique_ptr<RegistryBackend> makeSystemRegistry();

}  // namespace ambrelo::registry
