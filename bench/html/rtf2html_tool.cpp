// rtf2html: converts an RTF file to the HTML body a mail would carry.
//   rtf2html [--font] [--text] [--rtf] FILE.rtf
// --font uses <font> markup, --text prints the plain text, --rtf the RTF the
// editor writes back. Message boxes go to stderr.

#include <cstdio>
#include <cstring>
#include <iostream>

#include "core/html/codepage.h"
#include "core/html/rich_text_document.h"
#include "core/html/rtf2html.h"

namespace {

class StderrSink : public ambrelo::html::MessageSink {
 public:
  void show(const ambrelo::html::Message& m) override { std::cerr << m.text << '\n'; }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace ambrelo::html;
  bool fontTags = false, text = false, rtf = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--font")) fontTags = true;
    else if (!std::strcmp(argv[i], "--text")) text = true;
    else if (!std::strcmp(argv[i], "--rtf")) rtf = true;
    else file = argv[i];
  }
  if (!file) {
    std::cerr << "usage: rtf2html [--font] [--text] [--rtf] FILE.rtf\n";
    return 2;
  }
  RichTextDocument editor;
  if (const Status s = editor.LoadFile(file); !s) {
    std::cerr << s.error().message << '\n';
    return 1;
  }
  if (text) {
    std::cout << toUtf8(editor.Text()) << '\n';
  } else if (rtf) {
    std::cout << editor.TextRTF();
  } else {
    StderrSink sink;
    bool warn = true;
    std::cout << Rtf2Html(editor, warn, fontTags, sink) << '\n';
  }
  return 0;
}
