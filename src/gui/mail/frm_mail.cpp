// The send box's window: its fields and bars, its place beside the widget
// and the slide-in, its layout, and its end.
#include "gui/mail/frm_mail.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QScreen>

#include "core/mail/send_flow.h"
#include "core/mail/smtp_sender.h"
#include "gui/mail/attachment_list_widget.h"
#include "gui/mail/attachment_preview.h"
#include "gui/mail/dark_style.h"
#include "gui/mail/mail_bars.h"
#include "gui/mail/ui_dispatcher.h"
#include "gui/mail/rich_text_editor.h"
#include "gui/mail/send_box_ui.h"

namespace ambrelo::gui {
namespace {

// Sizes and positions are kept in twips and turned into pixels by pixels(): at 15 twips per pixel
// the 7000 by 8000 twip window is 467 by 533 pixels and one slide step is about 13 pixels.
constexpr double kTwipsPerPixel = 15.0;
constexpr int kWidthTwips = 7000;
constexpr int kHeightTwips = 8000;
constexpr int kSlideStepTwips = 200;
// The slide ends once the window's top passes the line at which its bottom would sit 1000 twips,
// about 67 pixels, above the screen's bottom.
constexpr int kRestAboveBottomTwips = 1000;
constexpr int kFieldMarginPx = 80;  // the fields are this much narrower than the window
// About 62 ticks a second, each moving the window by one step.
constexpr int kSlideTickMs = 16;

// Rounds by adding a half and truncating: 7000 twips gives 466.67 + 0.5, so 467.
int pixels(double twips) { return int(twips / kTwipsPerPixel + 0.5); }

QLineEdit* makeField(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessibleName);
    return field;
}

}  // namespace

frmMail::frmMail(app::AppState& state, SendBoxServices services, QWidget& widget)
    : m_state(state), m_services(std::move(services)), m_widget(widget)
{
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(QStringLiteral("Boîte d'envoi"));
    // Closing hides the window rather than deleting it; the teardown is Form_Unload, run from
    // CloseMail or the destructor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // No system menu and no close box: "Fermer" closes the window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Timer1.setInterval(kSlideTickMs);
    // The timer is only started in Form_Load.
    connect(&Timer1, &QTimer::timeout, this, &frmMail::Timer1_Timer);
    chooseFile = [this](FileQuestion question) { return askFile(this, question); };
    buildFields();
}

frmMail::~frmMail()
{
    // Form_Unload guards itself with m_unloaded, so a window already closed through CloseMail is
    // not torn down twice.
    Form_Unload();
}

void frmMail::buildFields()
{
    txtTo = makeField(this, "txtTo", QStringLiteral("A :"));
    txtBcc = makeField(this, "txtBcc", QStringLiteral("Cc :"));
    txtSubject = makeField(this, "txtSubject", QStringLiteral("Objet :"));
    lstAttachments = new AttachmentListWidget(this);
    lstAttachments->setFixedHeight(84);
    cnrMail = new QWidget(this);
    cnrMail->setObjectName(QStringLiteral("cnrMail"));
    // The window watches the container so that its resizes reach eventFilter, which lays out the
    // editor and the preview.
    cnrMail->installEventFilter(this);
    setCentralWidget(cnrMail);
    rtfMail = new RichTextEditor(cnrMail);
    rtfMail->setObjectName(QStringLiteral("rtfMail"));
    rtfMail->setAccessibleName(QStringLiteral("Message"));
    imgEngine1 = new AttachmentPreview(*cnrMail);
    // Clicks and check changes are passed on as row numbers; both handlers return early while
    // IsFilling is set.
    connect(lstAttachments, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { clickEntry(lstAttachments->row(item)); });
    connect(lstAttachments, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { syncCheck(lstAttachments->row(item)); });
    connect(lstAttachments, &AttachmentListWidget::filesDropped, this, &frmMail::dropOnList);
}

void frmMail::Form_Load()
{
    // The size is set first because placeBesideWidget reads the window's width.
    resize(pixels(kWidthTwips), pixels(kHeightTwips));
    placeBesideWidget();
    const QRect screen = m_widget.screen()->geometry();
    // The start is kept in twips at the screen's bottom edge: a screen ending at pixel 1080 gives
    // 16200 twips, so the window begins below the visible area.
    m_topTwips = double(screen.y() + screen.height()) * kTwipsPerPixel;
    move(x(), pixels(m_topTwips));
    Timer1.start();
    m_state.TabMailTo.clear();
    m_state.TabMailBcc.clear();
    // Bars come before the sender because SendBoxUi takes them, and refreshBars returns at its
    // null check until both exist.
    buildBars();
    createSender();
    refreshBars();
    m_state.MailOpen = true;
    // m_attachments is created in createSender, so the batch's copies can only be added after it.
    TransfertAttach();
    // The image library was prepared by the widget at the end of its
    // slide-in; the preview's loader uses the same engine settings.
}

void frmMail::buildBars()
{
    CommandBars = new MailBars(*this, {{kHostTo, txtTo},
                                       {kHostBcc, txtBcc},
                                       {kHostObjet, txtSubject},
                                       {kHostAttachments, lstAttachments}});
    connect(CommandBars, &MailBars::executed, this, &frmMail::runCommand);
    // Applied after the fields and bars exist, since the style reaches only children present at
    // the call.
    applyDarkStyle(*this);
}

void frmMail::createSender()
{
    SendBoxUi::Hooks hooks;
    hooks.showAccountSettings = [this] {
        if (m_services.showAccountDialog) m_services.showAccountDialog(this, false);
    };
    hooks.writeHtmlBody = [this](mail::MailDraft& draft) { writeHtmlBody(draft); };
    hooks.refreshDraft = [this](mail::MailDraft& draft) { refreshDraft(draft); };
    hooks.statesChanged = [this] { refreshBars(); };
    // Creation follows dependencies: SendBoxUi needs the bars, the attachment box and send flow
    // need SendBoxUi, and the sender needs the dispatcher, which the header declares first so it
    // is destroyed after the sender.
    m_ui = std::make_unique<SendBoxUi>(*this, *CommandBars, std::move(hooks));
    m_attachments = std::make_unique<mail::AttachmentBox>(*m_ui);
    m_dispatcher = std::make_unique<UiDispatcher>();
    objSmtpMail = std::make_unique<mail::SmtpSender>(*m_dispatcher);
    // Certificates are handed to the sender only when the service provides them.
    if (m_services.trustedCertificates) {
        objSmtpMail->setTrustedCertificates(m_services.trustedCertificates());
    }
    m_sendFlow = std::make_unique<mail::SendFlow>(*objSmtpMail, *m_ui, m_attachments->list(),
                                                  m_attachments->weights(), m_state);
}

// Left of the widget when there is room for the whole window there, else
// right of it.
void frmMail::placeBesideWidget()
{
    const QRect screen = m_widget.screen()->geometry();
    const int widgetLeft = m_widget.x();
    const int ownWidth = frameGeometry().width();
    // Example: a widget at x 900 on a screen starting at 0 and a 480-pixel window gives 900 ≥ 480,
    // so left is 420; with the widget at x 300 the window goes to 300 plus the widget's width.
    const int left = widgetLeft - screen.x() >= ownWidth ? widgetLeft - ownWidth : widgetLeft + m_widget.width();
    move(left, y());
}

void frmMail::Timer1_Timer()
{
    // Placed again on each tick, so the window follows the widget if it moves during the slide.
    placeBesideWidget();
    // The position moves in exact twips and is rounded only for move(), so the 13.33-pixel steps
    // do not drift.
    m_topTwips -= kSlideStepTwips;
    const QRect screen = m_widget.screen()->geometry();
    // With a 1080-pixel screen and a 533-pixel frame: 16200 − 7995 − 1000 = 7205 twips, about
    // pixel 480.
    const double restLine = double(screen.y() + screen.height()) * kTwipsPerPixel -
                            double(frameGeometry().height()) * kTwipsPerPixel - kRestAboveBottomTwips;
    move(x(), pixels(m_topTwips));
    // The move comes before this test, so the last step ends above the rest line by less than one
    // step.
    if (m_topTwips < restLine) {
        Timer1.stop();
    }
}

void frmMail::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only a show made by the program, not one from the window system, puts the focus in the To
    // field.
    if (!event->spontaneous()) {
        txtTo->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void frmMail::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutFields();
}

void frmMail::layoutFields()
{
    // Fields are the window's width minus 80 pixels, never under 120: a 467-pixel window gives
    // 387.
    const int fieldWidth = qMax(120, width() - kFieldMarginPx);
    for (QWidget* field : {static_cast<QWidget*>(txtTo), static_cast<QWidget*>(txtBcc),
                           static_cast<QWidget*>(txtSubject), static_cast<QWidget*>(lstAttachments)}) {
        field->setFixedWidth(fieldWidth);
    }
}

// cnrMail follows the free area the bars leave; the editor fills it and the
// preview lies over it.
bool frmMail::eventFilter(QObject* watched, QEvent* event)
{
    // Only the container's resizes are acted on; every event still goes on to the base class, so
    // none is swallowed.
    if (watched == cnrMail && event->type() == QEvent::Resize) {
        const QSize area = cnrMail->size();
        rtfMail->setGeometry(0, 0, area.width(), area.height());
        imgEngine1->fitContainer(area);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMail::refreshBars()
{
    // Both are set only by Form_Load's buildBars and createSender; before that this does nothing.
    if (CommandBars == nullptr || m_ui == nullptr) {
        return;
    }
    BarStates states;
    states.alignChoice = AlignChoice;
    states.isBold = m_state.IsBold;
    states.isItalic = m_state.IsItalic;
    states.isUnderline = m_state.IsUnderline;
    states.progressVisible = m_ui->progressVisible();
    // The bars show a send in progress while the send button is disabled or while the account is
    // still being fetched.
    states.sending = !m_ui->sendEnabled() || m_fetchingAccount;
    CommandBars->update(states);
}

bool frmMail::isSending() const { return m_sendFlow != nullptr && m_sendFlow->isSending(); }

void frmMail::closeEvent(QCloseEvent* event)
{
    // The window manager's close, if it offers one anyway, is "Fermer".
    CloseMail();
    // Accepted after CloseMail has already hidden the window and emitted unloaded.
    event->accept();
}

void frmMail::CloseMail()
{
    Form_Unload();
    hide();
    emit unloaded();
}

// A send in progress is stopped and its worker waited for, so nothing is
// left talking to a window that is gone.
void frmMail::Form_Unload()
{
    // Runs once: CloseMail and the destructor both call it.
    if (m_unloaded) {
        return;
    }
    m_unloaded = true;
    Timer1.stop();
    // A running send is stopped before release; the flow goes before the sender because it was
    // built on it.
    if (m_sendFlow != nullptr && m_sendFlow->isSending()) {
        m_sendFlow->Arreter();
    }
    m_sendFlow.reset();
    objSmtpMail.reset();
    m_state.MailOpen = false;
}

}  // namespace ambrelo::gui
