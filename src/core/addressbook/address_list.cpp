/*
 * Holds the address book's rows, sorts them by a folded key, and moves tick marks between the rows
 * and the picked contacts in AppState. sortKey converts text to Windows-1252 and folds each byte
 * through foldByte. SetChecked ticks rows from the current field's picks, and TakePicks writes the
 * ticked rows back; both choose the field by CarnetForBcc.
 */
#include "core/addressbook/address_list.h"

#include <algorithm>
#include <array>

#include "core/app/cp1252.h"

namespace ambrelo::addressbook {

namespace {

// Windows-1252 letters 0xC0..0xFF without their accents, lower case.
constexpr std::array<const char*, 64> kLatinFold = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "*", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y"};

std::string foldByte(unsigned char b) {
    if (b >= 'A' && b <= 'Z') return std::string(1, static_cast<char>(b - 'A' + 'a'));
    // Bytes 0xC0 and above index kLatinFold; the switch maps a few bytes below that range, and
    // every other byte is kept as it is.
    if (b >= 0xC0) return kLatinFold[b - 0xC0];
    switch (b) {
    case 0x8A: case 0x9A: return "s";
    case 0x8C: case 0x9C: return "oe";
    case 0x8E: case 0x9E: return "z";
    case 0x9F: return "y";
    default: return std::string(1, static_cast<char>(b));
    }
}

std::string sortKey(const std::string& text) {
    std::string key;
    for (char c : app::utf8ToCp1252(text)) key += foldByte(static_cast<unsigned char>(c));
    return key;
}


// Writable counterpart of the field selection that SetChecked makes on a const state.
std::vector<app::MailContact>& currentPicks(app::AppState& state) {
    return state.CarnetForBcc ? state.TabMailBcc : state.TabMailTo;
}

}  // namespace

void AddressList::remove(std::size_t index) {
    // An index past the end is ignored.
    if (index < m_rows.size()) m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
}

const std::string& AddressList::columnText(const BookRow& row, int column) {
    // Any column other than kMailColumn reads the name.
    return column == kMailColumn ? row.mail : row.name;
}

void AddressList::sortByColumn(int column, bool ascending) {
    struct Keyed {
        std::string key;
        BookRow row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_rows.size());
    // Each key is computed once per row rather than in every comparison; rows are moved out here
    // and moved back below, so m_rows keeps its size.
    for (BookRow& row : m_rows) keyed.push_back({sortKey(columnText(row, column)), std::move(row)});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const std::string& textA = columnText(a.row, column);
        const std::string& textB = columnText(b.row, column);
        // Equal keys fall back to exact byte order: "Bob" and "bob" share the key "bob", and "Bob"
        // sorts first ascending since 'B' < 'b'.
        const bool less = a.key != b.key ? a.key < b.key : textA < textB;
        const bool greater = a.key != b.key ? a.key > b.key : textA > textB;
        // Descending uses the reverse test rather than !less, so equal rows keep their previous
        // order in both directions.
        return ascending ? less : greater;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) m_rows[i] = std::move(keyed[i].row);
}

void SetChecked(AddressList& list, const app::AppState& state) {
    if (list.empty()) return;
    const auto& picks = state.CarnetForBcc ? state.TabMailBcc : state.TabMailTo;
    for (const app::MailContact& pick : picks) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Every row carrying a picked name is ticked, duplicates included.
            if (list.row(i).name == pick.Name) list.row(i).checked = true;
        }
    }
}

void TakePicks(const AddressList& list, app::AppState& state, const std::function<void()>& AfficherTo) {
    std::vector<app::MailContact>& picks = currentPicks(state);
    // Cleared first, so when no row is ticked the field ends up with no picks.
    picks.clear();
    for (const BookRow& row : list.rows()) {
        if (row.checked) picks.push_back(app::MailContact{row.name, row.mail});
    }
    if (!list.empty() && AfficherTo) AfficherTo();
}

}  // namespace ambrelo::addressbook
