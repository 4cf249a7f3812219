#pragma once
// Word-processor hyperlinks: the HYPERLINK field of RTF, read and written,
// and the addresses a mail may carry.

#include <string>
#include <string_view>

namespace ambrelo::html {

// The address of a field instruction `HYPERLINK "address" \o "tip"` (UTF-8);
// empty for any other field and for a link to a place in the document (\l
// without an address).
std::string hyperlinkTarget(std::u16string_view instruction);

// The field instruction that hyperlinkTarget reads back as `target`.
std::u16string hyperlinkInstruction(std::string_view target);

// `target` ready for an href attribute, or empty when the mail must not
// carry it: only http, https and mailto addresses, without control
// characters, become links.
std::string mailLinkAddress(std::string_view target);

}  // namespace ambrelo::html
