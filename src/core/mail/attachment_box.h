#pragma once

#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/mail/attachment_list.h"
#include "core/mail/attachment_weights.h"

namespace ambrelo::mail {

class SendUi;

// The send box's attachments as its window drives them: each way of adding
// entries also refreshes the weight text and the weights. The window shows
// `list()` and hands `list()` and `weights()` to the send. Called on the
// user-interface thread.
class AttachmentBox {
public:
    explicit AttachmentBox(SendUi& ui) : m_ui(ui) {}

    // The web copies of the last batch, appended and checked.
    void TransfertAttach(const app::AppState& state);

    // "Ajoutez un fichier joint": the file chosen in the dialog, if any.
    void AddAttachFromDialog(const std::string& chosenPath);

    // Files or a folder dropped on the list.
    void Drop(const std::vector<std::string>& items);
    // The same with the entries already prepared by droppedEntries (which
    // a window runs off its user-interface thread).
    void addDropped(std::vector<AttachmentEntry> entries);

    // A click on an entry, which may have changed its check mark.
    void Click(std::size_t index, bool checked);

    // "Nouveau": the list empties; the weight text and the weights stay as
    // they were until the next change.
    void NewMail() { m_list.NewMail(); }

    const AttachmentList& list() const { return m_list; }
    AttachmentWeights& weights() { return m_weights; }
    const AttachmentWeights& weights() const { return m_weights; }

private:
    SendUi& m_ui;
    AttachmentList m_list;
    AttachmentWeights m_weights;
};

}  // namespace ambrelo::mail
