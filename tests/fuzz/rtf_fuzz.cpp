// Feeds arbitrary bytes to the RTF reader, then writes what it read, reads
// that again (the document must survive unchanged) and converts it to HTML.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/html/rich_text_document.h"
#include "core/html/rtf2html.h"
#include "core/html/rtf_reader.h"
#include "core/html/rtf_writer.h"

namespace {

class SilentSink : public ambrelo::html::MessageSink {
 public:
  void show(const ambrelo::html::Message&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ambrelo::html;
  auto doc = readRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  const std::string rtf = writeRtf(doc.value());
  auto again = readRtf(rtf);
  if (!again || !(again.value() == doc.value())) __builtin_trap();
  if (doc.value().size() > 1024) return 0;   // the walk is per position: keep runs fast
  RichTextDocument editor(std::move(doc.value()));
  SilentSink sink;
  bool warn = true;
  Rtf2Html(editor, warn, size % 2 == 0, sink);
  return 0;
}
