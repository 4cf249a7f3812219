#include "core/addressbook/address_book_file.h"

#include <vector>

#include "core/app/cp1252.h"
#include "core/app/file_io.h"
#include "core/app/paths.h"
#include "core/app/text_utils.h"

namespace ambrelo::addressbook {

namespace {

// An address book of this size would hold about a million contacts.
constexpr std::size_t kMaxBookBytes = 64 * 1024 * 1024;

// Lines ended by CR LF, and also by a lone LF or CR for files edited
// elsewhere. A final line without its end still counts.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, stop - pos));
        pos = stop + ((text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::string oneLine(const std::string& value) {
    return app::utf8ToCp1252(app::flattenLineBreaks(value));
}

}  // namespace

Result<void> readBookFile(const std::string& path, AddressList& list) {
    const auto bytes = app::readWholeFile(path, kMaxBookBytes);
    if (!bytes) return bytes.error();
    const std::vector<std::string> lines = splitLines(app::cp1252ToUtf8(*bytes));
    for (std::size_t i = 0; i < lines.size(); i += AddressList::kColumnCount) {
        // A missing address line leaves the last value read: the name.
        const std::string& mail = i + 1 < lines.size() ? lines[i + 1] : lines[i];
        list.append(BookRow{lines[i], mail, false});
    }
    return {};
}

Result<void> writeBookFile(const std::string& path, const AddressList& list) {
    std::string bytes;
    for (const BookRow& row : list.rows()) {
        bytes += oneLine(row.name) + "\r\n" + oneLine(row.mail) + "\r\n";
    }
    return app::writeFileAtomically(path, bytes);
}

Result<void> AddressBookFile::LoadBook(AddressList& list) {
    m_unreadable = false;
    if (!app::FileExists(m_bookPath)) return {};
    auto loaded = readBookFile(m_bookPath, list);
    m_unreadable = !loaded.ok();
    return loaded;
}

Result<void> AddressBookFile::SaveBook(const AddressList& list) {
    if (m_unreadable) {
        return makeError(kBookNotLoaded, m_bookPath + " could not be read; it is left as it is");
    }
    return writeBookFile(m_bookPath, list);
}

}  // namespace ambrelo::addressbook
