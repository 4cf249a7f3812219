#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace ambrelo::mail::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("ambrelo-mail-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return m_path.string(); }

    // A file of exactly `bytes` bytes (sparse: only its length matters).
    std::string sizedFile(const std::string& name, std::uint64_t bytes) const {
        const auto p = m_path / name;
        std::ofstream(p, std::ios::binary).flush();
        std::filesystem::resize_file(p, bytes);
        return p.string();
    }

private:
    std::filesystem::path m_path;
};

}  // namespace ambrelo::mail::testing
