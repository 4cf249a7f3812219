#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ambrelo::test {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test (even where a test took its write
// permission away). Its path ends with '/'.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ambrelo-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder: " + pattern);
        m_path = pattern + "/";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }
    std::string file(const std::string& name) const { return m_path + name; }

    // A file of exactly `bytes` bytes (sparse: only its length matters).
    std::string sizedFile(const std::string& name, std::uint64_t bytes) const {
        const std::string path = m_path + name;
        std::ofstream(path, std::ios::binary).flush();
        std::filesystem::resize_file(path, bytes);
        return path;
    }

private:
    std::string m_path;
};

}  // namespace ambrelo::test
