#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/app_state.h"

namespace ambrelo::mail {

// One line of the send box's attachment list: the full path, the text the
// list shows ("name   (245 ko)") and the check mark.
struct AttachmentEntry {
    std::string path;
    std::string display;
    bool checked = true;
};

// The length of a file in bytes; 0 for a file that vanished or cannot be read
// (the send's missing-files message names it later).
std::uint64_t fileLength(const std::string& path);

// Bytes to ko for the list text: divided by 1000, halves to the even neighbour.
std::uint64_t displayKo(std::uint64_t bytes);

// "P1_web.jpg   (245 ko)".
std::string attachmentDisplayText(const std::string& path);

// The entries a drop of a file list adds: when the first item is a folder,
// the visible regular files directly in it, sorted by name, and nothing
// else; otherwise every item in drop order. It lists folders and reads file
// lengths, so a window calls it off its user-interface thread.
std::vector<AttachmentEntry> droppedEntries(const std::vector<std::string>& items);

// The attachment entries of the send box, in list order. Every entry is
// checked when it is added; a path already listed is added again. The GUI
// shows `entries()` and calls SetTabPoids/AfficherPoids after an addition.
// Called on the user-interface thread.
class AttachmentList {
public:
    const std::vector<AttachmentEntry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // Appends one file; an empty path adds nothing. True when added.
    bool AddAttach(const std::string& path);

    // Appends the web copies of the last batch (`TabAttach`). Returns the
    // number of entries added.
    std::size_t TransfertAttach(const app::AppState& state);

    // A drop of a file list (see droppedEntries). Returns the number added.
    std::size_t addDropped(const std::vector<std::string>& items);
    // Appends entries prepared elsewhere, checked.
    void append(std::vector<AttachmentEntry> entries);

    void setChecked(std::size_t index, bool checked);

    // "Nouveau": the list becomes empty.
    void NewMail() { m_entries.clear(); }

private:
    std::vector<AttachmentEntry> m_entries;
};

}  // namespace ambrelo::mail
