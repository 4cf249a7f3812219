#pragma once
// Helpers shared by the html tests: documents from small RTF texts and a
// message sink that records what the user would have seen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/html/message_sink.h"
#include "core/html/rich_text_document.h"
#include "core/html/rtf_reader.h"

namespace ambrelo::html::test {

class RecordingSink : public MessageSink {
 public:
  void show(const Message& m) override { messages.push_back(m); }
  std::vector<Message> messages;
};

// A rich-edit style document around `body`: Arial (f0), Times New Roman
// (f1) and SimSun in GB2312 (f2); red (cf1) and blue (cf2); 10 points.
inline std::string rtfDoc(const std::string& body) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
         "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset134 SimSun;}}\r\n"
         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
         "\\viewkind4\\uc1\\pard\\f0\\fs20 " +
         body + "\\par\r\n}\r\n";
}

inline RichTextDocument documentFrom(const std::string& rtf) {
  auto doc = readRtf(rtf);
  EXPECT_TRUE(doc.ok()) << rtf;
  return RichTextDocument(doc.ok() ? std::move(doc.value()) : RichText{});
}

inline std::string sourceDir() { return AMBRELO_SOURCE_DIR; }

}  // namespace ambrelo::html::test
