// Inputs that once made the PNG loading fault (found by tests/fuzz/png_fuzz.cpp):
// each must now be handled cleanly on both roads of the reader, leaving
// either no picture or a properly premultiplied one.
#include <gtest/gtest.h>

#include "core/imaging/bitmap32.h"
#include "core/imaging/png_reader.h"
#include "imaging_test_support.h"

namespace ambrelo::imaging::test {
namespace {

std::vector<std::filesystem::path> crashers()
{
    std::vector<std::filesystem::path> files;
    const auto dir = std::filesystem::path(AMBRELO_SOURCE_DIR) / "tests" / "fuzz" / "crashers" / "png";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path());
    return files;
}

void expectPremultiplied(const cBitmap32& b)
{
    const std::uint8_t* p = b.BitsPointer();
    if (p == nullptr)
        return;
    for (std::size_t i = 0; i < std::size_t(b.Width()) * b.Height(); ++i, p += 4)
        ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << "pixel " << i;
}

class Crasher : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Crasher, IsHandledCleanly)
{
    const std::vector<std::uint8_t> bytes = readFile(GetParam());
    cBitmap32 loaded;
    loaded.LoadFromBytes(bytes);
    expectPremultiplied(loaded);

    cBitmap32 own;
    cPngReader reader(noZlib());
    reader.LoadStream(bytes, own, 0, bytes.size());
    expectPremultiplied(own);
}

INSTANTIATE_TEST_SUITE_P(Png, Crasher, ::testing::ValuesIn(crashers()), [](const auto& param) {
    std::string name = param.param.stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
});

}  // namespace
}  // namespace ambrelo::imaging::test
