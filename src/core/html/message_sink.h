#pragma once
// Where the HTML converter's message boxes go: the GUI shows them as modal
// boxes (OK button only), tests record them.

#include <string>

namespace ambrelo::html {

enum class MessageIcon { None, Error };

struct Message {
  std::string text;    // UTF-8, lines separated by CR LF
  std::string title;   // empty: the application's title
  MessageIcon icon = MessageIcon::None;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Returns when the user has dismissed the message.
  virtual void show(const Message& message) = 0;
};

}  // namespace ambrelo::html
