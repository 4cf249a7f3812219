#pragma once

#include <string>

namespace ambrelo::mail {

// True when a reader could take part of `text` for an RFC 2047 encoded word
// ("=?charset?B?...?="): such text must itself be encoded, or the recipient
// sees what the "word" decodes to instead of what was typed.
bool looksEncoded(const std::string& text);

// `text` (UTF-8) as RFC 2047 base64 encoded words of at most 75 characters,
// cut between characters, separated by `separator`. Readers drop the space
// between two encoded words, so the text comes back exactly.
std::string encodedWords(const std::string& text, const std::string& separator);

// The parameter `name` holding `text` in RFC 2231 form, cut into numbered
// sections on folded lines when long (filename*0*=utf-8''...;<LF> filename*1*=...).
std::string extendedParameter(const std::string& name, const std::string& text);

// The bytes of `text` outside RFC 2231's attribute characters as %XX.
std::string percentEncoded(const std::string& text);

}  // namespace ambrelo::mail
