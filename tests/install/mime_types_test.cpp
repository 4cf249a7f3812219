// The file types the desktop entry offers (packaging/mime-types.txt) against
// the batch's own format table and shared-mime-info's names for them: the
// desktop must never offer a type the batch passes over, nor forget one it
// converts.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/convert/format_filter.h"

namespace {

using Globs = std::map<std::string, std::set<std::string>>;  // type -> extensions

// "image/jpeg jpg" lines, comments and blank lines skipped.
Globs readOfferedTypes() {
    std::ifstream in(AMBRELO_SOURCE_DIR "/packaging/mime-types.txt");
    EXPECT_TRUE(in) << "packaging/mime-types.txt missing";
    Globs offered;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string type, ext;
        words >> type;
        while (words >> ext) offered[type].insert(ext);
        EXPECT_FALSE(offered[type].empty()) << type << " covers no extension";
    }
    return offered;
}

// shared-mime-info's "weight:type:*.ext" lines (globs2).
Globs readSharedMimeInfo() {
    std::ifstream in("/usr/share/mime/globs2");
    EXPECT_TRUE(in) << "shared-mime-info is not installed";
    Globs globs;
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (line[0] == '#' || second == std::string::npos) continue;
        const std::string pattern = line.substr(second + 1, line.find(':', second + 1) - second - 1);
        if (pattern.rfind("*.", 0) == 0) {
            globs[line.substr(first + 1, second - first - 1)].insert(pattern.substr(2));
        }
    }
    return globs;
}

TEST(OfferedMimeTypes, MatchTheBatchFormatsAndSharedMimeInfo) {
    const Globs offered = readOfferedTypes();
    const Globs known = readSharedMimeInfo();
    ASSERT_FALSE(offered.empty());

    std::set<std::string> offeredExtensions;
    for (const auto& [type, extensions] : offered) {
        ASSERT_TRUE(known.count(type)) << type << " is unknown to shared-mime-info";
        for (const std::string& ext : extensions) {
            EXPECT_TRUE(ambrelo::convert::IsKnownFormat(ext)) << type << " offers ." << ext
                                                              << ", which the batch passes over";
            EXPECT_TRUE(known.at(type).count(ext)) << "shared-mime-info does not name ." << ext
                                                   << " " << type;
            offeredExtensions.insert(ext);
        }
    }

    // Every format of the batch that the desktop can name is offered.
    for (const auto& [type, patterns] : known) {
        for (const std::string_view ext : ambrelo::convert::kFormatTable) {
            if (patterns.count(std::string(ext))) {
                EXPECT_TRUE(offeredExtensions.count(std::string(ext)))
                    << "." << ext << " (" << type << ") is converted but not offered";
            }
        }
    }
}

}  // namespace
