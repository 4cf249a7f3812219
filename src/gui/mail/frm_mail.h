#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/html/rich_text_box.h"
#include "core/mail/attachment_box.h"
#include "gui/mail/send_box_services.h"

class QLineEdit;

namespace ambrelo::mail {
class SendFlow;
class SmtpSender;
struct MailDraft;
}  // namespace ambrelo::mail

namespace ambrelo::gui {

class AttachmentListWidget;
class AttachmentPreview;
class MailBars;
class UiDispatcher;
class RichTextEditor;
class SendBoxUi;

// What the send box asks the user through a file dialog.
enum class FileQuestion { OpenMessage, SaveMessage, AddAttachment };

// The file dialog for a question; empty when cancelled.
QString askFile(QWidget* owner, FileQuestion question);

// How "Enregistrer" writes a message: plain text for a ".txt" name, rich
// text for any other name.
html::FileType saveTypeFor(const QString& path);

// "Boîte d'envoi": the mail composer that slides up beside the widget with
// the web copies of a batch as checked attachments. Its command bars hold
// the editing commands and the To, Cc and subject fields; the attachment
// list shows a preview of a clicked picture over the editor; "Envoyer"
// sends through the SMTP sender, split into mails under 5000 ko when the
// user wants. It lives from its opening to "Fermer" (or the widget's end).
// User-interface thread only.
class frmMail : public QMainWindow {
    Q_OBJECT
public:
    // `widget` is the desktop widget the window stands beside.
    frmMail(app::AppState& state, SendBoxServices services, QWidget& widget);
    ~frmMail() override;

    // The load: size, place beside the widget, slide-in started, recipient
    // picks emptied, bars, sender, MailOpen, the batch's copies.
    void Form_Load();

    // The web copies of the last batch (TabAttach), appended and checked.
    void TransfertAttach();
    // The picked contacts' names into the To or the Cc field.
    void AfficherTo();
    // A file chosen in the dialog; blank adds nothing.
    void AddAttachFromDialog(const QString& chosen);
    // Files or a folder dropped on the list: prepared off the user-interface
    // thread, then appended (dropFilled tells when).
    void dropOnList(const std::vector<std::string>& items);
    // A click on line `row` (also the one that changes its check mark).
    void clickEntry(int row);

    // Execute: the command with this number.
    void runCommand(int number);
    // "Fermer": a send in progress is stopped first; then the window goes.
    void CloseMail();

    // The editor commands that take a file, once it is chosen.
    void openMessageFile(const QString& path);
    void saveMessageFile(const QString& path);

    // Dialog for files: tests answer in its place. Empty = cancelled.
    std::function<QString(FileQuestion)> chooseFile;

    bool slideInDone() const { return !Timer1.isActive(); }
    bool isFilling() const { return IsFilling; }
    bool isSending() const;
    // Update: the bars' enabled and checked states from the window's.
    void refreshBars();
    int alignChoice() const { return AlignChoice; }

    QLineEdit* txtTo = nullptr;
    QLineEdit* txtBcc = nullptr;
    QLineEdit* txtSubject = nullptr;
    AttachmentListWidget* lstAttachments = nullptr;
    QWidget* cnrMail = nullptr;
    RichTextEditor* rtfMail = nullptr;
    AttachmentPreview* imgEngine1 = nullptr;
    MailBars* CommandBars = nullptr;
    QTimer Timer1;  // slide-in

    const mail::AttachmentBox& attachments() const { return *m_attachments; }

signals:
    // The window has unloaded (MailOpen is false again).
    void unloaded();
    // A drop's entries are in the list.
    void dropFilled();
    // A .doc import or a message file finished loading into the editor.
    void messageLoaded(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFields();
    void buildBars();
    void createSender();
    void placeBesideWidget();
    void Timer1_Timer();
    void layoutFields();
    void Form_Unload();

    void showNewEntries();
    void syncCheck(int row);
    void showWeights();

    void NewMail();
    void OpenMessage();
    void importWordDocument(const QString& path);
    void SaveTexte();
    void CutText();
    void CopyText();
    void PasteText();
    void toggleStyle(int number);
    void align(int choice);
    void openAddressBook(bool forBcc);
    void addAttachmentFromDialog();

    void SendMail();
    void accountFetched(const mail::MailAccount& account);
    void Arreter();
    mail::MailDraft readDraft() const;
    void writeHtmlBody(mail::MailDraft& draft);
    void refreshDraft(mail::MailDraft& draft);

    app::AppState& m_state;
    SendBoxServices m_services;
    QWidget& m_widget;
    double m_topTwips = 0;  // the slide's position, kept exact in 1/1440 inch
    int AlignChoice = 0;
    bool IsFilling = false;
    bool m_fetchingAccount = false;
    bool m_unloaded = false;
    std::vector<std::vector<std::string>> m_waitingDrops;

    std::unique_ptr<SendBoxUi> m_ui;
    std::unique_ptr<mail::AttachmentBox> m_attachments;
    // Declared before the sender: it outlives the sender's worker thread.
    std::unique_ptr<UiDispatcher> m_dispatcher;
    std::unique_ptr<mail::SmtpSender> objSmtpMail;
    std::unique_ptr<mail::SendFlow> m_sendFlow;
};

}  // namespace ambrelo::gui
