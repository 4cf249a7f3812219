/*
 * Turns picked address book contacts into field text, and resolves typed To or Cc fields back into
 * name and address pairs.
 */
#include "core/mail/recipients.h"

namespace ambrelo::mail {

std::string trimSpaces(const std::string& text) {
    // Only the space character is trimmed; tabs and other blanks stay. An empty string or a string
    // of spaces gives an empty result.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string joinContactNames(const std::vector<app::MailContact>& contacts) {
    std::string text;
    for (const app::MailContact& c : contacts) {
        if (!text.empty()) text += ", ";
        text += c.Name;
    }
    return text;
}

AfficherToResult AfficherTo(const app::AppState& state) {
    // When CarnetForBcc is set, the names come from TabMailBcc and toCcField is true; otherwise
    // they come from TabMailTo.
    if (state.CarnetForBcc) return {true, joinContactNames(state.TabMailBcc)};
    return {false, joinContactNames(state.TabMailTo)};
}

std::vector<app::MailContact> resolveRecipients(const std::string& field,
                                                const std::vector<app::MailContact>& picked) {
    std::vector<app::MailContact> out;
    std::size_t start = 0;
    // The <= reads the text after the last comma too. For example, "a, ,b" gives the items a, an
    // empty one that is skipped, and b.
    while (start <= field.size()) {
        std::size_t comma = field.find(',', start);
        if (comma == std::string::npos) comma = field.size();
        const std::string item = trimSpaces(field.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) continue;
        bool matched = false;
        // Every picked contact with that trimmed name adds an entry, so two contacts sharing a
        // name give two recipients. Repeated items in the field are not merged.
        for (const app::MailContact& c : picked) {
            if (trimSpaces(c.Name) != item) continue;
            out.push_back({trimSpaces(c.Name), trimSpaces(c.Mail)});
            matched = true;
        }
        if (!matched) out.push_back({"", item});
    }
    return out;
}

}  // namespace ambrelo::mail
