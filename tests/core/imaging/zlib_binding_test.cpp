// The run-time zlib binding: the probe, the calling-convention scan and
// cCdeclCall, against the real zlib of the system and a small test library.
#include <gtest/gtest.h>

#include <zlib.h>

#include "core/imaging/cdecl_call.h"
#include "core/imaging/zlib_binding.h"
#include "core/imaging/zlib_probe.h"
#include "imaging_test_support.h"

namespace ambrelo::imaging::test {
namespace {

using Code = std::vector<std::uint8_t>;

TEST(CallingConventionScan, FirstReturnDecides)
{
    struct Case {
        const char* name;
        Code code;
        CallingConvention want;
    };
    // Each case is the first code bytes of a function. The first complete return found decides: a
    // return of 12 argument bytes means Stdcall and a plain one Cdecl. Bytes that end before a
    // return is complete give Unknown.
    const Case cases[] = {
        {"plain return", {0x55, 0x8b, 0xec, 0xc3}, CallingConvention::Cdecl},
        {"return of 12 argument bytes", {0x55, 0xc2, 0x0c, 0x00, 0xc3}, CallingConvention::Stdcall},
        {"other argument size is passed over", {0xc2, 0x08, 0x00, 0xc3}, CallingConvention::Cdecl},
        {"C3 after 33 is passed over", {0x33, 0xc3, 0xc2, 0x0c, 0x00}, CallingConvention::Stdcall},
        {"C3 as the first byte", {0xc3}, CallingConvention::Cdecl},
        {"no return before the end", {0x33, 0xc3, 0xc2, 0x0c}, CallingConvention::Unknown},
        {"empty", {}, CallingConvention::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanCallingConvention(c.code), c.want) << c.name;
}

TEST(ZlibProbe, PrefersTheFirstNameThatExportsCrc32)
{
    // The default probe uses PlatformZlibNames(). kind, libraryName and the flags describe the
    // first candidate that loads and exports crc32.
    ZlibProbeResult r;
    ASSERT_TRUE(ZlibProbe(r));
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.libraryName, PlatformZlibNames()[0].fileName);
    EXPECT_TRUE(r.cdecl);
    EXPECT_TRUE(r.hasCompress2);

    // libm loads but has no crc32; a missing file does not load.
    const ZlibCandidate passOver[] = {{"libm.so.6", 2}, {"libambrelo-missing.so", 2}, {"libz.so.1", 1}};
    // false leaves the convention scan on. The reported kind comes from the matching candidate's
    // entry, 1 here, not from the library.
    ASSERT_TRUE(ZlibProbe(r, false, passOver));
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.libraryName, "libz.so.1");

    // With no candidates the probe fails and sets kind back to 0.
    EXPECT_FALSE(ZlibProbe(r, false, noZlib()));
    EXPECT_EQ(r.kind, 0);
}

TEST(ZlibProbe, SkippingTheScanLeavesTheConventionAsGiven)
{
    ZlibProbeResult r;
    r.cdecl = false;
    // true skips the scan, so the cdecl value set before the call is kept.
    ASSERT_TRUE(ZlibProbe(r, true));
    EXPECT_FALSE(r.cdecl);
}

TEST(CdeclCall, ErrorsCarryTheirCodesAndTexts)
{
    cCdeclCall call;
    // Calling before any DllLoad fails with its own code and text.
    Result<std::int32_t> r = call.CallFunc("add5", {1, 2});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, static_cast<int>(0x80040000u));
    EXPECT_EQ(r.error().message, "DLL not loaded");

    EXPECT_FALSE(call.DllLoad("libambrelo-missing.so"));
    // AMBRELO_CDECL_TESTLIB names the small test library that exports add5, answer, read_through
    // and fail_with_errno.
    ASSERT_TRUE(call.DllLoad(AMBRELO_CDECL_TESTLIB));

    r = call.CallFunc("nope", {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, static_cast<int>(0x80040001u));
    EXPECT_EQ(r.error().message, "Failed to locate function: nope");

    // Six arguments exceed the limit of five, so the call is refused.
    r = call.CallFunc("add5", {1, 2, 3, 4, 5, 6});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, static_cast<int>(0x80040002u));
    EXPECT_EQ(r.error().message, "Too many parameters");
}

TEST(CdeclCall, CallsWithUpToFiveArgumentsAndReadsTheErrorCode)
{
    cCdeclCall call;
    ASSERT_TRUE(call.DllLoad(AMBRELO_CDECL_TESTLIB));
    Result<std::int32_t> r = call.CallFunc("add5", {1, 2, 3, 4, -5});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, 1 + 4 + 9 + 16 - 25);
    EXPECT_EQ(*call.CallFunc("answer", {}), 42);

    const std::int32_t value = 1234567;
    // An Arg can carry a pointer, and read_through returns the value it points at.
    EXPECT_EQ(*call.CallFunc("read_through", {reinterpret_cast<cCdeclCall::Arg>(&value)}), value);

    // fail_with_errno returns -1, and LastError then gives the error code it set, 7 here.
    EXPECT_EQ(*call.CallFunc("fail_with_errno", {7}), -1);
    EXPECT_EQ(call.LastError(), 7);

    EXPECT_TRUE(call.DllUnload());
    // A second unload has nothing loaded and fails; any call after that fails too.
    EXPECT_FALSE(call.DllUnload());
    EXPECT_FALSE(call.CallFunc("answer", {}).ok());
}

TEST(CdeclCall, ResolvesANameOnlyWhenItChanges)
{
    cCdeclCall call;
    ASSERT_TRUE(call.DllLoad("libz.so.1"));
    const std::uint8_t iend[] = {'I', 'E', 'N', 'D'};
    // The arguments are crc32(0, "IEND", 4): a starting CRC of 0, the bytes and their count.
    // 0xAE426082 is the CRC every PNG IEND chunk carries.
    const cCdeclCall::Arg args[] = {0, reinterpret_cast<cCdeclCall::Arg>(iend), 4};
    EXPECT_EQ(static_cast<std::uint32_t>(*call.CallFunc("crc32", args)), 0xAE426082u);
    EXPECT_EQ(static_cast<std::uint32_t>(*call.CallFunc("crc32", args)), 0xAE426082u);
    // The repeated crc32 call reuses the function already found, so only one lookup is counted.
    EXPECT_EQ(call.ResolveCount(), 1);
    EXPECT_TRUE(call.CallFunc("zlibVersion", {}).ok());
    EXPECT_EQ(call.ResolveCount(), 2);
    ASSERT_TRUE(call.DllLoad("libz.so.1"));  // a new load resolves again
    EXPECT_TRUE(call.CallFunc("zlibVersion", {}).ok());
    EXPECT_EQ(call.ResolveCount(), 3);
}

TEST(ZlibBinding, Crc32AndUncompressThroughTheCaller)
{
    ZlibBinding zlib;
    // The binding probes the platform names itself and must find kind 2 here.
    ASSERT_EQ(zlib.ZlibKind(), 2);
    const std::uint8_t iend[] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(zlib.crc32(iend), 0xAE426082u);

    const std::vector<std::uint8_t> text(1000, 'z');
    const std::vector<std::uint8_t> packed = zlibCompress(text);
    std::vector<std::uint8_t> out(text.size());
    // uncompress returns the number of bytes it wrote, 1000 here.
    EXPECT_EQ(zlib.uncompress(out, packed), 1000);
    EXPECT_EQ(out, text);
    std::vector<std::uint8_t> small(999);
    // An output buffer one byte too small makes uncompress return -1.
    EXPECT_EQ(zlib.uncompress(small, packed), -1);

    // With no zlib found, kind is 0, crc32 gives 0 and uncompress returns -1.
    ZlibBinding none(noZlib());
    EXPECT_EQ(none.ZlibKind(), 0);
    EXPECT_EQ(none.crc32(iend), 0u);
    EXPECT_EQ(none.uncompress(out, packed), -1);
}

}  // namespace
}  // namespace ambrelo::imaging::test
