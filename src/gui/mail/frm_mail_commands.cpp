// The send box's commands: the Execute dispatch and the editor commands.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <memory>

#include "core/app/paths.h"
#include "core/html/rich_text_document.h"
#include "core/mail/word_import.h"
#include "gui/app/app_title.h"
#include "gui/app/background_task.h"
#include "gui/mail/attachment_list_widget.h"
#include "gui/mail/attachment_preview.h"
#include "gui/mail/dark_style.h"
#include "gui/mail/frm_mail.h"
#include "gui/mail/mail_bars.h"
#include "gui/mail/rich_text_editor.h"

namespace ambrelo::gui {
namespace {


// The editor's alignment numbers: 0 left, 1 right, 2 centre.
int editorAlignment(int alignChoice) { return alignChoice == 1 ? 2 : alignChoice == 2 ? 1 : 0; }

// A modal warning under the application's title, given the dark look first; exec returns only when
// OK is pressed.
void warn(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, kAppTitle, text, QMessageBox::Ok, owner);
    applyDarkStyle(box);
    box.exec();
}

}  // namespace

// ".txt" gets plain text, any other name (none included) rich text: the
// name decides, not the filter chosen in the dialog.
html::FileType saveTypeFor(const QString& path)
{
    // The dot test comes first, so a name with no dot is rich text whatever GetExtension would
    // return for it.
    const std::string name = app::GetFileName(path.toStdString());
    return name.find('.') != std::string::npos && app::GetExtension(name, false) == "txt" ? html::FileType::Text
                                                                                          : html::FileType::Rtf;
}

QString askFile(QWidget* owner, FileQuestion question)
{
    QFileDialog dialog(owner);
    // The default asks for an existing file; only the save question switches to any name.
    dialog.setFileMode(QFileDialog::ExistingFile);
    switch (question) {
    case FileQuestion::OpenMessage:
        dialog.setWindowTitle(QStringLiteral("Open"));
        dialog.setNameFilter(QStringLiteral("Import Message (*)"));
        break;
    case FileQuestion::SaveMessage:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("Tous les fichiers (*)"), QStringLiteral("Fichiers de texte (*.txt)")});
        dialog.selectNameFilter(QStringLiteral("Fichiers de texte (*.txt)"));
        break;
    // The attachment question keeps the defaults: one existing file, with no filter or title set
    // here.
    case FileQuestion::AddAttachment: break;
    }
    applyDarkStyle(dialog);
    // A cancel and an empty selection both give an empty string, which callers take as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void frmMail::runCommand(int number)
{
    imgEngine1->slideUp();  // any command of the bars takes the preview away
    switch (number) {
    case kEnvoyer: SendMail(); break;
    case kConfigurer:
        if (m_services.showAccountDialog) m_services.showAccountDialog(this, true);
        break;
    case kNouveau: NewMail(); break;
    case kOuvrir: OpenMessage(); break;
    case kEnregistrer: SaveTexte(); break;
    case kCouper: CutText(); break;
    case kCopier: CopyText(); break;
    case kColler: PasteText(); break;
    case kGras:
    case kItalique:
    case kSouligne: toggleStyle(number); break;
    // The bar's left, centre and right set AlignChoice 0, 1 and 2; editorAlignment swaps 1 and 2,
    // so centre reaches the editor as 2.
    case kAlignGauche: align(0); break;
    case kAlignCentre: align(1); break;
    case kAlignDroite: align(2); break;
    case kCarnetTo: openAddressBook(false); break;
    case kCarnetBcc: openAddressBook(true); break;
    case kAjouterFichier: addAttachmentFromDialog(); break;
    case kArreter: Arreter(); break;
    case kFermer: CloseMail(); break;
    default: break;  // printing is never offered
    }
    // Runs after every command, unknown numbers included, so the bars show flags changed above
    // such as the style toggles, the alignment and the send state.
    refreshBars();
}

// The fields, the editor, the attachment box and its list are emptied together so that list rows
// stay matched to the box's entries.
void frmMail::NewMail()
{
    txtTo->clear();
    txtBcc->clear();
    txtSubject->clear();
    rtfMail->clearContent();
    m_attachments->NewMail();
    lstAttachments->clear();
}

void frmMail::OpenMessage()
{
    const QString path = chooseFile ? chooseFile(FileQuestion::OpenMessage) : QString();
    // A cancelled or blank answer opens nothing.
    if (!path.trimmed().isEmpty()) {
        openMessageFile(path);
    }
}

void frmMail::openMessageFile(const QString& path)
{
    // A .doc goes to the Word import; every other extension is loaded as a message file.
    if (app::GetExtension(path.toStdString(), false) == "doc") {
        importWordDocument(path);
        return;
    }
    // A message file may be large: it is read and parsed on a worker, and
    // only the finished document reaches the editor.
    struct Loaded {
        html::RichTextDocument document;
        // Starts as success and is replaced by LoadFile's result.
        html::Status status = html::Done{};
    };
    runInBackground(
        this,
        [file = path.toStdString()] {
            // Filled on the worker and handed over as a shared pointer, so only the pointer passes
            // between threads.
            auto loaded = std::make_shared<Loaded>();
            loaded->status = loaded->document.LoadFile(file);
            return loaded;
        },
        [this](const std::shared_ptr<Loaded>& loaded) {
            html::Status status = loaded->status;
            // The editor takes the document only if loading worked; a failure at either step gives
            // one warning with its message.
            if (status) {
                status = rtfMail->setRichText(loaded->document.document());
            }
            if (!status) {
                warn(this, QStringLiteral("Impossible d'ouvrir ce message : %1")
                               .arg(QString::fromStdString(status.error().message)));
            }
            // Emitted on success and on failure, after any warning has been closed.
            emit messageLoaded(status.ok());
        });
}

// LibreOffice takes seconds: it runs on a worker while the window answers.
void frmMail::importWordDocument(const QString& path)
{
    runInBackground(
        this, [file = path.toStdString()] { return mail::importWordDocument(file); },
        [this](const Result<std::string>& rtf) {
            // A failed conversion shows its own error message; a result the editor rejects shows
            // the fixed conversion-failed text.
            bool ok = rtf.ok();
            if (ok) {
                const html::Status loaded = rtfMail->setTextRTF(*rtf);
                ok = loaded.ok();
                if (!ok) warn(this, QString::fromUtf8(mail::kWordConversionFailedText));
            } else {
                warn(this, QString::fromStdString(rtf.error().message));
            }
            emit messageLoaded(ok);
        });
}

void frmMail::SaveTexte()
{
    const QString path = chooseFile ? chooseFile(FileQuestion::SaveMessage) : QString();
    // A path with no file name part, or a blank answer, saves nothing.
    if (!app::GetFileName(path.toStdString()).empty() && !path.trimmed().isEmpty()) {
        saveMessageFile(path);
    }
}

void frmMail::saveMessageFile(const QString& path)
{
    const html::Status saved = rtfMail->SaveFile(path.toStdString(), saveTypeFor(path));
    if (!saved) {
        warn(this, QStringLiteral("Impossible d'enregistrer ce message : %1").arg(QString::fromStdString(saved.error().message)));
    }
}

// Cut, copy and paste use the editor's plain-text versions.
void frmMail::CutText() { rtfMail->cutPlainText(); }

void frmMail::CopyText() { rtfMail->copyPlainText(); }

void frmMail::PasteText() { rtfMail->pastePlainText(); }

// The flag flips and the selection takes it; the focus stays where it is.
void frmMail::toggleStyle(int number)
{
    // Each case flips the flag in the shared state first and then applies the new value; any
    // number other than bold or italic counts as underline, and runCommand sends only kSouligne
    // here.
    switch (number) {
    case kGras:
        m_state.IsBold = !m_state.IsBold;
        rtfMail->setSelBold(m_state.IsBold);
        break;
    case kItalique:
        m_state.IsItalic = !m_state.IsItalic;
        rtfMail->setSelItalic(m_state.IsItalic);
        break;
    default:
        m_state.IsUnderline = !m_state.IsUnderline;
        rtfMail->setSelUnderline(m_state.IsUnderline);
        break;
    }
}

void frmMail::align(int choice)
{
    AlignChoice = choice;
    rtfMail->setSelAlignment(editorAlignment(choice));
    // Unlike the style toggles, alignment gives the editor the focus.
    rtfMail->setFocus();
}

void frmMail::openAddressBook(bool forBcc)
{
    // Stored in the shared state before the book opens; AfficherTo reads that state and fills To
    // or Cc, only when the service exists and returns true.
    m_state.CarnetForBcc = forBcc;
    if (m_services.showAddressBook && m_services.showAddressBook(this)) {
        AfficherTo();
    }
}

}  // namespace ambrelo::gui
