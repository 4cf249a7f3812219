/*
 * Keeps one process-wide list of resource modules, filled by ResourceRegistration constructors.
 * Lookups search either one given module or every registered module in registration order,
 * matching the number exactly and the type without regard to ASCII case. The first match is
 * returned.
 */
#include "core/imaging/resource_table.h"

#include <vector>

namespace ambrelo::imaging {

namespace {

// Function-local, so registrations from static objects of other libraries
// may run before anything else of this file.
std::vector<const ResourceModule*>& programModules()
{
    static std::vector<const ResourceModule*> modules;
    return modules;
}

char asciiLower(char c)
{
    // Only A-Z are folded; every other byte, including non-ASCII bytes, must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameType(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::optional<std::span<const std::uint8_t>> findIn(const ResourceModule& module, int number,
                                                    std::string_view type)
{
    // Within a module the first entry with that number and type wins, so a later duplicate is
    // never returned.
    for (const ResourceEntry& e : module.entries) {
        if (e.number == number && sameType(e.type, type))
            return std::span<const std::uint8_t>(e.data, e.size);
    }
    return std::nullopt;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const ResourceModule& module)
{
    programModules().push_back(&module);
}

std::optional<std::span<const std::uint8_t>> FindResource(int number, std::string_view type,
                                                          const ResourceModule* module)
{
    if (module != nullptr)
        return findIn(*module, number, type);
    // A module registered earlier shadows the same number and type in later modules.
    for (const ResourceModule* m : programModules()) {
        if (auto found = findIn(*m, number, type))
            return found;
    }
    return std::nullopt;
}

}  // namespace ambrelo::imaging
