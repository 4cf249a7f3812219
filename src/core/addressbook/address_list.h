#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/app/app_state.h"

namespace ambrelo::addressbook {

// One contact as the book shows it: "Nom", "Mail" and its check mark.
struct BookRow {
    std::string name;
    std::string mail;
    bool checked = false;

    bool operator==(const BookRow&) const = default;
};

// The address book's list: rows in display order, which is also the order
// the file is saved in. Nothing is de-duplicated or validated.
// User-interface thread only.
class AddressList {
public:
    static constexpr int kNameColumn = 0;
    static constexpr int kMailColumn = 1;
    static constexpr int kColumnCount = 2;

    void append(BookRow row) { m_rows.push_back(std::move(row)); }
    void remove(std::size_t index);
    void clear() { m_rows.clear(); }

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const std::vector<BookRow>& rows() const { return m_rows; }
    BookRow& row(std::size_t index) { return m_rows.at(index); }
    const BookRow& row(std::size_t index) const { return m_rows.at(index); }

    // The text of a column (0 "Nom", 1 "Mail").
    static const std::string& columnText(const BookRow& row, int column);

    // Stable sort by a column, comparing as people read: letter case and
    // accents aside first ("émile" beside "Emile"), exact text to break ties.
    void sortByColumn(int column, bool ascending);

private:
    std::vector<BookRow> m_rows;
};

// The picked contacts live in `TabMailTo` (To field) or `TabMailBcc` (the
// second field) of the application state, chosen by `CarnetForBcc`. Like
// every list of the state they are zero-based: element 0 is the first pick.

// Ticks every row whose name equals a picked contact's name exactly
// (letter case counts). Never unticks.
void SetChecked(AddressList& list, const app::AppState& state);

// Replaces the current field's picks by the ticked rows, in list order, then
// calls `AfficherTo` so the send box shows them, unless the list has no row
// at all (the field then keeps its text although the picks were reset).
void TakePicks(const AddressList& list, app::AppState& state, const std::function<void()>& AfficherTo);

}  // namespace ambrelo::addressbook
