/*
 * Weighs the send box's entries and splits them into mails. Totals for the status text and the
 * advice read file lengths afresh over checked entries, while the split works from the TabPoids
 * snapshot taken by SetTabPoids; SetTabPages re-takes it when the entry count no longer matches.
 */
#include "core/mail/attachment_weights.h"

#include <limits>

#include "core/mail/send_ui.h"

namespace ambrelo::mail {

MailSplit splitIntoMails(const std::vector<std::int32_t>& weightsKo,
                         const std::vector<bool>& checked, bool isLimited) {
    MailSplit split;
    split.pages.assign(weightsKo.size(), 0);
    std::int64_t sum = 0;
    bool currentHoldsSomething = false;
    for (std::size_t i = 0; i < weightsKo.size(); ++i) {
        // Unchecked entries, and entries without a check flag, keep mail 0.
        if (i >= checked.size() || !checked[i]) continue;
        const std::int32_t w = weightsKo[i];
        if (w >= kMailLimitKo && isLimited) continue;
        sum += w;
        // Trace 3000, 2500, 1000 ko: 3000 opens mail 1; 5500 reaches the limit, so 2500 opens mail
        // 2 with a fresh sum; 1000 joins it at 3500.
        if (sum >= kMailLimitKo && currentHoldsSomething) {
            ++split.pageCount;
            sum = w;
        }
        split.pages[i] = split.pageCount;
        currentHoldsSomething = true;
    }
    return split;
}

std::uint64_t checkedBytes(const AttachmentList& list) {
    std::uint64_t total = 0;
    for (const AttachmentEntry& e : list.entries()) {
        if (e.checked) total += fileLength(e.path);
    }
    return total;
}

std::string weightText(const AttachmentList& list) {
    // Rounds down, unlike the list's ko: 12345678 bytes show 12345 ko.
    return "Poids des fichiers : " + std::to_string(checkedBytes(list) / 1000) + " ko";
}

std::int64_t weightTenthsMo(const AttachmentList& list) {
    const std::uint64_t bytes = checkedBytes(list);
    std::uint64_t tenths = bytes / 100000;
    const std::uint64_t rest = bytes % 100000;
    // Halves to even: 150000 bytes give 1 tenth rest 50000, 1 is odd, so 0.2 Mo.
    if (rest > 50000 || (rest == 50000 && tenths % 2 == 1)) ++tenths;
    return static_cast<std::int64_t>(tenths);
}

std::string formatTenths(std::int64_t tenths, const std::string& decimalSeparator) {
    std::string text = std::to_string(tenths / 10);
    // 123 gives "12" plus the separator and "3"; 120 gives "12".
    if (tenths % 10 != 0) text += decimalSeparator + std::to_string(tenths % 10);
    return text;
}

void AttachmentWeights::AfficherPoids(const AttachmentList& list, SendUi& ui) {
    ui.setStatusText(weightText(list));
}

float AttachmentWeights::GetPoids(const AttachmentList& list) {
    return static_cast<float>(weightTenthsMo(list)) / 10.0F;
}

void AttachmentWeights::SetTabPoids(const AttachmentList& list) {
    m_tabPoids.clear();
    for (const AttachmentEntry& e : list.entries()) {
        const std::uint64_t ko = fileLength(e.path) / 1000;
        // Clamped to the largest int32 so a huge file cannot wrap negative.
        const auto cap = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        m_tabPoids.push_back(static_cast<std::int32_t>(ko < cap ? ko : cap));
    }
}

void AttachmentWeights::SetTabPages(const AttachmentList& list, bool isLimited) {
    // TabPoids is a snapshot of the last addition; entries added since (or
    // after "Nouveau") are weighed now so that every entry has a weight.
    if (m_tabPoids.size() != list.size()) SetTabPoids(list);
    std::vector<bool> checked;
    for (const AttachmentEntry& e : list.entries()) checked.push_back(e.checked);
    m_split = splitIntoMails(m_tabPoids, checked, isLimited);
}

void AttachmentWeights::putAllInOneMail(const AttachmentList& list) {
    // One mail even when nothing is checked; unchecked entries stay at 0.
    m_split.pageCount = 1;
    m_split.pages.assign(list.size(), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list.entries()[i].checked) m_split.pages[i] = 1;
    }
}

}  // namespace ambrelo::mail
