// The whole per-file step of a batch (load, orient, convert, resize, encode)
// on any bytes, under any of the extensions a batch accepts: every input must
// end in a copy or an error, never in a crash or a read outside a buffer.
// The first byte picks the extension, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/convert/format_filter.h"
#include "core/convert/image_engine.h"
#include "core/convert/web_copy.h"

namespace {

using namespace ambrelo::convert;

// A small input may declare a huge picture that the lenient decoders fill
// in: such a case costs seconds and gigabytes without reaching any new code.
constexpr long long kFuzzPixelCap = 1LL << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string ext(kFormatTable[data[0] % kFormatTable.size()]);
    ImageEngine engine;
    SetImageEngine(engine);
    if (!engine.LoadFromMemory(std::vector<unsigned char>(data + 1, data + size), ext)) return 0;
    if (static_cast<long long>(engine.Width()) * engine.Height() > kFuzzPixelCap) return 0;
    const auto copy = EncodeWebCopy(engine, "fuzz_web.jpg");
    if (copy && copy->bytes.empty()) std::abort();  // a success must carry a file
    return 0;
}
