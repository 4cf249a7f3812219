#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ambrelo::imaging {

// One file embedded in the program at build time, found by number and type
// (the skins are 101..106 of type "CUSTOM").
struct ResourceEntry {
    int number;
    const char* type;
    const std::uint8_t* data;
    std::size_t size;
};

// The resources of one generated library (see cmake/Resources.cmake).
struct ResourceModule {
    const char* name;
    std::span<const ResourceEntry> entries;
};

// Adds a module to the program's own resources for the whole run. The
// generated libraries hold one of these as a static object, so linking such
// a library is all it takes.
class ResourceRegistration {
public:
    explicit ResourceRegistration(const ResourceModule& module);
};

// The bytes of resource `number` of type `type` (compared without regard to
// ASCII case, as resource types are). `module` null: every module the program
// holds, in link order. Nothing when absent. Thread-safe after start-up.
std::optional<std::span<const std::uint8_t>> FindResource(int number, std::string_view type,
                                                          const ResourceModule* module = nullptr);

}  // namespace ambrelo::imaging
