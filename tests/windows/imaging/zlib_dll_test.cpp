// The run-time zlib binding on Windows: zlib1.dll found through LoadLibrary
// beside the program, its functions through GetProcAddress, and the reader's
// own inflater when no such DLL is there, both roads giving the same pixels.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/imaging/bitmap32.h"
#include "core/imaging/cdecl_call.h"
#include "core/imaging/png_reader.h"
#include "core/imaging/zlib_binding.h"
#include "core/imaging/zlib_probe.h"

namespace ambrelo::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The number beside each name is the kind a probe reports when that candidate loads, as the
// pass-over case below shows. A name that cannot load leaves no zlib at all, so the kind is 0.
const ZlibCandidate kNoZlib[] = {{"ambrelo-no-such-zlib.dll", 2}};
const std::uint8_t kIend[] = {'I', 'E', 'N', 'D'};

std::filesystem::path dataDir() { return std::filesystem::path(AMBRELO_SOURCE_DIR) / "tests" / "data"; }

// Reads the whole file into bytes. A file that fails to open gives an empty vector.
Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ZlibDll, TheProbeFindsZlib1BesideTheProgram) {
    ZlibProbeResult r;
    ASSERT_TRUE(ZlibProbe(r));
    EXPECT_EQ(r.libraryName, "zlib1.dll");
    EXPECT_EQ(r.kind, 2);
    EXPECT_TRUE(r.cdecl);
    EXPECT_TRUE(r.hasCompress2);

    // kernel32 loads but exports no crc32; a missing file does not load.
    const ZlibCandidate passOver[] = {{"kernel32.dll", 2}, {"ambrelo-missing.dll", 2}, {"zlib1.dll", 1}};
    // Candidates are tried in order. The first loads but lacks crc32 and the second does not load,
    // so the third entry wins and reports its kind 1.
    ASSERT_TRUE(ZlibProbe(r, false, passOver));
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.libraryName, "zlib1.dll");

    // With no usable candidate the probe fails and also resets kind to 0.
    EXPECT_FALSE(ZlibProbe(r, false, kNoZlib));
    EXPECT_EQ(r.kind, 0);
}

TEST(ZlibDll, FunctionsAreCalledThroughGetProcAddress) {
    cCdeclCall call;
    EXPECT_FALSE(call.DllLoad("ambrelo-missing.dll"));
    ASSERT_TRUE(call.DllLoad("zlib1.dll"));
    // The arguments for crc32(0, buffer, 4) are the starting value, the four bytes' address as a
    // pointer-sized integer, and their length. The same expected value is checked again through
    // ZlibBinding below.
    const cCdeclCall::Arg args[] = {0, reinterpret_cast<cCdeclCall::Arg>(kIend), 4};
    EXPECT_EQ(static_cast<std::uint32_t>(*call.CallFunc("crc32", args)), 0xAE426082u);
    EXPECT_FALSE(call.CallFunc("no_such_function", {}).ok());
    EXPECT_TRUE(call.DllUnload());

    ZlibBinding zlib;
    ASSERT_EQ(zlib.ZlibKind(), 2);
    EXPECT_EQ(zlib.crc32(kIend), 0xAE426082u);
    const Bytes text(5000, 'z');
    // The linked zlib packs the text, then the binding must inflate it. compressBound gives the
    // worst-case size, and compress shrinks packedSize to the real one.
    uLongf packedSize = compressBound(uLong(text.size()));
    Bytes packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, text.data(), uLong(text.size())), Z_OK);
    packed.resize(packedSize);
    Bytes out(text.size());
    // uncompress returns the inflated length, 5000 here. With no zlib found it returns -1 instead.
    EXPECT_EQ(zlib.uncompress(out, packed), 5000);
    EXPECT_EQ(out, text);

    ZlibBinding none(kNoZlib);
    EXPECT_EQ(none.ZlibKind(), 0);
    EXPECT_EQ(none.uncompress(out, packed), -1);
}

// Every valid file of the PNG suite, decoded once through zlib1.dll and once
// through the reader's own inflater: same answer, same pixels.
TEST(ZlibDll, BothRoadsDecodeThePngSuiteAlike) {
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir() / "pngsuite")) {
        const std::string name = entry.path().filename().string();
        // Names beginning with 'x' are left out, keeping only the valid files the comment above
        // speaks of.
        if (entry.path().extension() != ".png" || name[0] == 'x') continue;
        const Bytes png = readFile(entry.path());
        cBitmap32 withDll;
        cBitmap32 without;
        cPngReader dllReader;
        cPngReader ownReader(kNoZlib);
        ASSERT_EQ(dllReader.ZlibKind(), 2);
        ASSERT_EQ(ownReader.ZlibKind(), 0);
        EXPECT_TRUE(dllReader.LoadStream(png, withDll, 0, png.size())) << name;
        EXPECT_TRUE(ownReader.LoadStream(png, without, 0, png.size())) << name;
        // Both readers must agree on whether a bitmap came out at all. Files that give none are
        // skipped and not counted.
        ASSERT_EQ(withDll.handle() != nullptr, without.handle() != nullptr) << name;
        if (!withDll.handle()) continue;
        ASSERT_EQ(withDll.Width(), without.Width()) << name;
        ASSERT_EQ(withDll.Height(), without.Height()) << name;
        // scanWidth times Height covers whole rows including any padding, so every byte of the
        // bitmap is compared.
        const std::size_t size = std::size_t(withDll.scanWidth()) * std::size_t(withDll.Height());
        EXPECT_TRUE(std::equal(withDll.BitsPointer(), withDll.BitsPointer() + size, without.BitsPointer()))
            << name;
        ++compared;
    }
    // Without this floor, a missing or empty suite folder would let the test pass with nothing
    // compared.
    EXPECT_GT(compared, 100) << "the PNG suite was not found under " << dataDir().string();
}

}  // namespace
}  // namespace ambrelo::imaging
