#pragma once

#include "core/html/message_sink.h"

class QWidget;

namespace ambrelo::gui {

// The rich-text converter's messages as modal boxes over a window: OK only,
// the message's own title or the program's, and its icon.
class MessageBoxSink : public html::MessageSink {
public:
    explicit MessageBoxSink(QWidget* owner) : m_owner(owner) {}
    void show(const html::Message& message) override;

private:
    QWidget* m_owner;
};

}  // namespace ambrelo::gui
