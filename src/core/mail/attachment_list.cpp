/*
 * Turns file paths into attachment entries holding the name, the length in ko read from disk and a
 * check mark, kept in list order. droppedEntries expands a dropped folder or takes the items as
 * given; append then forces every prepared entry's check mark on.
 */
#include "core/mail/attachment_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/app/paths.h"

namespace ambrelo::mail {

namespace fs = std::filesystem;

std::uint64_t fileLength(const std::string& path) {
    std::error_code ec;
    // The error_code overloads turn a missing, unreadable or non-regular path, a folder included,
    // into 0 instead of an exception.
    if (path.empty() || !fs::is_regular_file(path, ec)) return 0;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

std::uint64_t displayKo(std::uint64_t bytes) {
    std::uint64_t ko = bytes / 1000;
    const std::uint64_t rest = bytes % 1000;
    // Halves go to the even neighbour: 1500 bytes give 1 rest 500, 1 is odd, so 2 ko; 2500 bytes
    // give 2 ko; 2501 give 3.
    if (rest > 500 || (rest == 500 && ko % 2 == 1)) ++ko;
    return ko;
}

std::string attachmentDisplayText(const std::string& path) {
    return app::GetFileName(path) + "   (" + std::to_string(displayKo(fileLength(path))) + " ko)";
}

bool AttachmentList::AddAttach(const std::string& path) {
    if (path.empty()) return false;
    m_entries.push_back(AttachmentEntry{path, attachmentDisplayText(path), true});
    return true;
}

std::size_t AttachmentList::TransfertAttach(const app::AppState& state) {
    std::size_t added = 0;
    for (const std::string& path : state.TabAttach.snapshot()) added += AddAttach(path) ? 1 : 0;
    return added;
}

namespace {

// The files a dropped folder contributes: regular, not hidden, by name.
std::vector<std::string> folderFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error opening or advancing the folder ends the listing quietly, keeping what was found so
    // far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // A name starting with a dot counts as hidden; an entry whose type cannot be read is
        // skipped.
        if (name.empty() || name.front() == '.' || !it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Case-insensitive order, exact bytes breaking ties: A.jpg comes before a.jpg, both before
        // b.jpg.
        const std::string la = app::lowerAscii(a), lb = app::lowerAscii(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

}  // namespace

std::vector<AttachmentEntry> droppedEntries(const std::vector<std::string>& items) {
    std::vector<AttachmentEntry> entries;
    if (items.empty()) return entries;
    auto add = [&entries](const std::string& path) {
        if (!path.empty()) entries.push_back(AttachmentEntry{path, attachmentDisplayText(path), true});
    };
    // Only the first item is tested: when it is a folder, the other dropped items are ignored.
    if (app::FolderExists(items.front())) {
        std::string folder = items.front();
        if (folder.back() != app::kPathSep) folder += app::kPathSep;
        for (const std::string& name : folderFiles(folder)) add(folder + name);
        return entries;
    }
    for (const std::string& item : items) add(item);
    return entries;
}

std::size_t AttachmentList::addDropped(const std::vector<std::string>& items) {
    std::vector<AttachmentEntry> entries = droppedEntries(items);
    const std::size_t added = entries.size();
    append(std::move(entries));
    return added;
}

void AttachmentList::append(std::vector<AttachmentEntry> entries) {
    for (AttachmentEntry& entry : entries) {
        entry.checked = true;
        m_entries.push_back(std::move(entry));
    }
}

void AttachmentList::setChecked(std::size_t index, bool checked) {
    if (index < m_entries.size()) m_entries[index].checked = checked;
}

}  // namespace ambrelo::mail
