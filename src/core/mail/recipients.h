#pragma once

#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/mail_contact.h"

namespace ambrelo::mail {

// The names of the picked contacts joined with ", " (Anne, Paul, Marie).
std::string joinContactNames(const std::vector<app::MailContact>& contacts);

// Where the address book's picked names go: the Cc field when it was opened
// for it, else the To field.
struct AfficherToResult {
    bool toCcField = false;
    std::string text;
};
AfficherToResult AfficherTo(const app::AppState& state);

// Resolves a To or Cc field: split at commas, each item trimmed of spaces;
// an item equal to the trimmed name of picked contacts goes to each of their
// addresses with their name; any other item is itself the address. Empty
// items are skipped.
std::vector<app::MailContact> resolveRecipients(const std::string& field,
                                                const std::vector<app::MailContact>& picked);

// Spaces trimmed at both ends.
std::string trimSpaces(const std::string& text);

}  // namespace ambrelo::mail
