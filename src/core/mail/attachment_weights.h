#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/mail/attachment_list.h"

namespace ambrelo::mail {

class SendUi;

// A mail stays under this many ko unless one entry is that heavy on its own.
inline constexpr std::int32_t kMailLimitKo = 5000;

// Where each entry goes: mail number 1..pageCount, 0 = not sent.
struct MailSplit {
    std::vector<std::int32_t> pages;
    std::int32_t pageCount = 1;
};

// The split in list order: a mail closes when the next entry would bring its
// sum to 5000 ko or more; with `isLimited` an entry of 5000 ko or more is left
// out. A mail never opens empty: an entry only opens a new mail when the
// current one already holds something.
MailSplit splitIntoMails(const std::vector<std::int32_t>& weightsKo,
                         const std::vector<bool>& checked, bool isLimited);

// Sum of the lengths of the checked entries' files, read now.
std::uint64_t checkedBytes(const AttachmentList& list);

// "Poids des fichiers : 12345 ko".
std::string weightText(const AttachmentList& list);

// The checked total in tenths of Mo, halves to the even neighbour.
std::int64_t weightTenthsMo(const AttachmentList& list);

// Tenths of Mo as the advice writes them: "12,3", or "12" without a decimal.
std::string formatTenths(std::int64_t tenths, const std::string& decimalSeparator);

// The weights and the split of the send box's entries. Called on the
// user-interface thread.
class AttachmentWeights {
public:
    // Writes the weight text into the status pane.
    static void AfficherPoids(const AttachmentList& list, SendUi& ui);

    // Checked total in Mo, one decimal.
    static float GetPoids(const AttachmentList& list);

    // Snapshot of every entry's weight in ko (rounded down).
    void SetTabPoids(const AttachmentList& list);

    // Mail number of every entry, and the number of mails.
    void SetTabPages(const AttachmentList& list, bool isLimited);

    // The user wants one mail: every checked entry goes in mail 1, the ones
    // the limit left out included.
    void putAllInOneMail(const AttachmentList& list);

    const std::vector<std::int32_t>& TabPoids() const { return m_tabPoids; }
    const std::vector<std::int32_t>& TabPages() const { return m_split.pages; }
    std::int32_t PageCount() const { return m_split.pageCount; }

private:
    std::vector<std::int32_t> m_tabPoids;
    MailSplit m_split;
};

}  // namespace ambrelo::mail
