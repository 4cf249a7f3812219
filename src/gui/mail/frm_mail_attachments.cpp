// The send box's attachment list: the three ways of filling it, the check
// marks and the weight text, and the preview of a clicked picture.
#include <QListWidget>

#include "core/mail/attachment_weights.h"
#include "core/app/paths.h"
#include "core/convert/thumbnail.h"
#include "gui/app/background_task.h"
#include "gui/mail/attachment_list_widget.h"
#include "gui/mail/attachment_preview.h"
#include "gui/mail/frm_mail.h"
#include "gui/mail/send_box_ui.h"

namespace ambrelo::gui {

void frmMail::TransfertAttach()
{
    IsFilling = true;
    m_attachments->TransfertAttach(m_state);
    showNewEntries();
    IsFilling = false;
}

void frmMail::AddAttachFromDialog(const QString& chosen)
{
    IsFilling = true;
    m_attachments->AddAttachFromDialog(chosen.toStdString());
    showNewEntries();
    IsFilling = false;
}

void frmMail::addAttachmentFromDialog()
{
    IsFilling = true;
    const QString chosen = chooseFile ? chooseFile(FileQuestion::AddAttachment) : QString();
    AddAttachFromDialog(chosen);
}

// A folder of thousands of files, or a slow network share, is listed and
// weighed on a worker; the list takes the lines when they are ready. Drops
// made meanwhile wait their turn, so the order of drops is kept.
void frmMail::dropOnList(const std::vector<std::string>& items)
{
    if (IsFilling) {
        m_waitingDrops.push_back(items);
        return;
    }
    IsFilling = true;
    runInBackground(
        this, [items] { return mail::droppedEntries(items); },
        [this](std::vector<mail::AttachmentEntry> entries) {
            m_attachments->addDropped(std::move(entries));
            showNewEntries();
            IsFilling = false;
            emit dropFilled();
            if (!m_waitingDrops.empty()) {
                std::vector<std::string> next = std::move(m_waitingDrops.front());
                m_waitingDrops.erase(m_waitingDrops.begin());
                dropOnList(next);
            }
        });
}

// Lines for the entries the list does not show yet; "Nouveau" empties both.
void frmMail::showNewEntries()
{
    const auto& entries = m_attachments->list().entries();
    if (entries.size() < std::size_t(lstAttachments->count())) {
        lstAttachments->clear();
    }
    lstAttachments->setUpdatesEnabled(false);
    for (std::size_t i = std::size_t(lstAttachments->count()); i < entries.size(); ++i) {
        lstAttachments->addEntry(QString::fromStdString(entries[i].display),
                                 QString::fromStdString(entries[i].path));
    }
    lstAttachments->setUpdatesEnabled(true);
}

// A check mark changed, by the pointer or the keyboard: the weight text
// follows at once.
void frmMail::syncCheck(int row)
{
    if (IsFilling || row < 0) {
        return;
    }
    const bool checked = lstAttachments->item(row)->checkState() == Qt::Checked;
    const auto& entries = m_attachments->list().entries();
    if (std::size_t(row) < entries.size() && entries[std::size_t(row)].checked != checked) {
        m_attachments->Click(std::size_t(row), checked);
    }
}

void frmMail::clickEntry(int row)
{
    if (IsFilling || row < 0 || row >= lstAttachments->count()) {
        return;
    }
    syncCheck(row);
    showWeights();
    const std::string path = lstAttachments->pathAt(row).toStdString();
    if (convert::PreviewKindOf(app::GetExtension(path, false)) == convert::PreviewKind::None) {
        imgEngine1->slideUp();
        return;
    }
    imgEngine1->showFile(path);
}

void frmMail::showWeights() { mail::AttachmentWeights::AfficherPoids(m_attachments->list(), *m_ui); }

}  // namespace ambrelo::gui
