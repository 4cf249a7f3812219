/*
 * Runs each way the window changes the attachments through the list, then refreshes the status
 * weight text and, after an addition, the weight snapshot; a check-mark change only rewrites the
 * text, as the snapshot ignores check marks.
 */
#include "core/mail/attachment_box.h"

#include "core/mail/send_ui.h"

namespace ambrelo::mail {

void AttachmentBox::TransfertAttach(const app::AppState& state) {
    if (m_list.TransfertAttach(state) == 0) return;
    AttachmentWeights::AfficherPoids(m_list, m_ui);
    m_weights.SetTabPoids(m_list);
}

void AttachmentBox::AddAttachFromDialog(const std::string& chosenPath) {
    // An empty or all-space path finds no non-space character and adds nothing.
    if (chosenPath.find_first_not_of(' ') == std::string::npos) return;
    m_list.AddAttach(chosenPath);
    AttachmentWeights::AfficherPoids(m_list, m_ui);
    m_weights.SetTabPoids(m_list);
}

void AttachmentBox::Drop(const std::vector<std::string>& items) {
    addDropped(droppedEntries(items));
}

void AttachmentBox::addDropped(std::vector<AttachmentEntry> entries) {
    m_list.append(std::move(entries));
    m_weights.SetTabPoids(m_list);
    AttachmentWeights::AfficherPoids(m_list, m_ui);
}

void AttachmentBox::Click(std::size_t index, bool checked) {
    m_list.setChecked(index, checked);
    AttachmentWeights::AfficherPoids(m_list, m_ui);
}

}  // namespace ambrelo::mail
