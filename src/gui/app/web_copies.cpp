/*
 * Deletes the listed files and counts each success. Failures go to an ignored error_code, so no
 * exception leaves the loop.
 */
#include "gui/app/web_copies.h"

#include <filesystem>
#include <system_error>

#include "core/app/paths.h"

namespace ambrelo::gui {

int deleteWebCopies(const std::vector<std::string>& copies)
{
    int deleted = 0;
    for (const std::string& copy : copies) {
        if (!app::FileExists(copy)) {
            continue;
        }
        std::error_code ignored;
        // The string's bytes are taken as UTF-8.
        if (std::filesystem::remove(std::filesystem::path(std::u8string(copy.begin(), copy.end())), ignored)) {
            ++deleted;
        }
    }
    return deleted;
}

}  // namespace ambrelo::gui
