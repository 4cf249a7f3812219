#include "gui/app/frm_bkg.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>

#include "core/app/data_dirs.h"
#include "core/convert/intake.h"
#include "gui/app/frm_controls.h"
#include "gui/app/frm_premiere.h"
#include "gui/app/frm_suppression.h"
#include "gui/app/skin_shape.h"
#include "gui/app/skins.h"
#include "gui/app/web_copies.h"
#include "gui/app/widget_hook.h"
#include "gui/app/widget_menu.h"
#include "gui/app/widget_zones.h"
#include "gui/convert/batch_bridge.h"
#include "gui/convert/drop_paths.h"

namespace ambrelo::gui {
namespace {

// Positions of the slide-in, in pixels: each step moves the windows by 13 1/3
// pixels; at rest the bottom 20 pixels of the window (transparent in the
// skin) lie below the screen's edge.
constexpr double kSlideStep = 40.0 / 3.0;
constexpr int kRestBelowEdge = 20;
constexpr double kStartBelowEdge = 10.0 / 3.0;
// The slide's pace. One step every 16 ms makes the glide last about 0.6 s.
constexpr int kSlideIntervalMs = 16;
constexpr int kAdvertIntervalMs = 3000;
constexpr int kHandOffDelayMs = 100;

const QSize kDefaultSkinSize{500, 700};
const QString kBusyTitle = QStringLiteral("  Brevano-Ambrelo  ");
const QString kBusyText = QStringLiteral("Traitement en cours...");
const QString kPremiereFromMenu = QStringLiteral("                        Choix du logiciel de messagerie");

int pairBase(bool hoverCancel, bool hoverClose)
{
    if (hoverCancel) {
        return 2;
    }
    return hoverClose ? 4 : 0;
}

QRect screenArea(const QWidget& widget)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

frmBkg::frmBkg(app::AppState& state, WidgetServices services, std::vector<std::string> commandLine,
               QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_state(state),
      m_services(std::move(services)),
      m_commandLine(std::move(commandLine))
{
    setObjectName(QStringLiteral("frmBkg"));
    setWindowTitle(QStringLiteral("Ambrelo"));
    setWindowIcon(programIcon());
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setAcceptDrops(true);

    Timer1.setInterval(kSlideIntervalMs);
    Timer2.setInterval(kAdvertIntervalMs);
    Timer4.setInterval(kHandOffDelayMs);
    connect(&Timer1, &QTimer::timeout, this, &frmBkg::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &frmBkg::Timer2_Timer);
    connect(&Timer4, &QTimer::timeout, this, &frmBkg::Timer4_Timer);

    m_controls = new frmControls(this);
    MTC = new BatchBridge(m_state, this);
    wireBatch();
}

frmBkg::~frmBkg()
{
    if (!m_unloaded) {
        Form_Unload();
    }
}

void frmBkg::Form_Load()
{
    m_state.CommonDataDir = app::GetCommonAppDataDir();
    m_state.UserDataDir = app::GetUserAppDataDir();
    app::VerifDossierBrevanoUser(m_state);
    app::VerifDossierBrevanoAll(m_state);

    loadSkins();
    DrawImage(0);
    m_state.WidgetWidth = width();
    m_state.WidgetHeight = height();
    m_controls->resize(size());
    placeOffScreen();

    show();
    HookWidget(*this);
    m_state.TabDropped.clear();
    m_state.TabAttach.clear();
    m_state.TabWebCopies.clear();
    Timer2.start();
    Timer1.start();
}

void frmBkg::loadSkins()
{
    // Skin 101 is needed for the first frame; the other five are decoded
    // right after it, before the pointer or the advert timer can ask for them.
    ensureSkin(0);
    const QImage& first = skinImage(*m_skins[0]);
    setFixedSize(first.isNull() ? kDefaultSkinSize : first.size());
    QTimer::singleShot(0, this, [this] {
        for (int i = 1; i < 6; ++i) {
            ensureSkin(i);
        }
    });
}

void frmBkg::ensureSkin(int index)
{
    if (m_skins[index] || m_unloaded) {
        return;
    }
    m_skins[index] = loadSkinBitmap(101 + index);
    m_shapes[index] = opaqueRegion(skinImage(*m_skins[index]));
}

void frmBkg::placeOffScreen()
{
    const QRect area = screenArea(*this);
    m_slideLeft = area.x() + area.width();
    const int top = area.y() + area.height() - height() + static_cast<int>(kStartBelowEdge);
    moveBoth(QPoint(static_cast<int>(m_slideLeft), top));
}

void frmBkg::wireBatch()
{
    connect(MTC, &BatchBridge::progressShown, m_controls, [this](int total) {
        m_controls->showProgress(total, 1);
        m_controls->move(pos());
    });
    connect(MTC, &BatchBridge::fileDone, m_controls, [this](int index, int) { m_controls->setProgress(index); });
    connect(MTC, &BatchBridge::progressHidden, m_controls, &frmControls::hideProgress);
    connect(MTC, &BatchBridge::pointerReset, this, [this] { setCursor(Qt::ArrowCursor); });
    connect(MTC, &BatchBridge::sendBoxWanted, this, [this] { Timer4.start(); });
}

void frmBkg::DrawImage(int index)
{
    ensureSkin(index);
    m_current = index;
    const QRegion& shape = m_shapes[index];
    if (!shape.isEmpty() && shape != mask()) {
        setMask(shape);
    }
    update();
}

void frmBkg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRegion(event->region());
    static const QImage none;
    const QImage& skin = m_skins[m_current] ? skinImage(*m_skins[m_current]) : none;
    if (skin.isNull()) {
        painter.fillRect(rect(), Qt::transparent);
        return;
    }
    painter.drawImage(0, 0, skin);
}

void frmBkg::Timer1_Timer()
{
    const QRect area = screenArea(*this);
    m_slideLeft -= kSlideStep;
    const int top = area.y() + area.height() - height() + kRestBelowEdge;
    const double right = area.x() + area.width();
    if (m_slideLeft < right - width() + kSlideStep) {
        Timer1.stop();
        endSlideIn();
        return;
    }
    move(static_cast<int>(std::lround(m_slideLeft - kSlideStep)), top);
    m_controls->move(static_cast<int>(std::lround(m_slideLeft)), top);
}

void frmBkg::endSlideIn()
{
    const QRect area = screenArea(*this);
    const int top = area.y() + area.height() - height() + kRestBelowEdge;
    moveBoth(QPoint(static_cast<int>(std::lround(m_slideLeft - kSlideStep)), top));
    m_slideDone = true;
    if (m_services.loadOptions) {
        m_services.loadOptions(m_state);
    }
    if (m_services.setImageEngine) {
        m_services.setImageEngine();
    }
    CommandeOuverture();
    emit slideInFinished();
    // Paths a second start forwarded while the widget was still sliding in.
    for (const auto& paths : std::exchange(m_earlyPaths, {})) {
        takeForwardedPaths(paths);
    }
}

void frmBkg::Timer2_Timer()
{
    ShowSecondImage = !ShowSecondImage;
    drawPair();
}

void frmBkg::Timer4_Timer()
{
    if (m_services.openSendBox) {
        m_services.openSendBox(m_state);
    }
    Timer4.stop();
}

void frmBkg::drawPair() { DrawImage(pairBase(HoverCancel, HoverClose) + (ShowSecondImage ? 1 : 0)); }

void frmBkg::setPointer(bool custom)
{
    static const QCursor pointer = widgetPointer();
    setCursor(custom ? pointer : QCursor(Qt::SizeAllCursor));
}

void frmBkg::moveBoth(QPoint topLeft)
{
    move(topLeft);
    m_controls->move(topLeft);
}

void frmBkg::WidgetMouseDown(int x, int y)
{
    IsDragging = true;
    DragOriginX = x;
    DragOriginY = y;
}

void frmBkg::WidgetMouseMove(int x, int y)
{
    if (IsDragging) {
        const QPoint by(static_cast<int>(x - DragOriginX), static_cast<int>(y - DragOriginY));
        if (!by.isNull()) {
            moveBoth(pos() + by);
        }
        return;
    }
    switch (zoneAt(x, y, m_state.WidgetWidth, m_state.WidgetHeight)) {
    case WidgetZone::Advert:
        HoverCancel = HoverClose = false;
        setPointer(true);
        break;
    case WidgetZone::Cancel:
        HoverCancel = true;
        HoverClose = false;
        setPointer(true);
        break;
    case WidgetZone::Close:
        HoverCancel = false;
        HoverClose = true;
        setPointer(true);
        break;
    case WidgetZone::Logo:
        HoverCancel = HoverClose = false;
        setPointer(true);
        return;  // the drawing stays as it is
    case WidgetZone::Rest:
        HoverCancel = HoverClose = false;
        setPointer(false);
        break;
    }
    drawPair();
}

void frmBkg::WidgetMouseUp(int x, int y)
{
    IsDragging = false;
    switch (zoneAt(x, y, m_state.WidgetWidth, m_state.WidgetHeight)) {
    case WidgetZone::Advert:
        openWebSite();
        break;
    case WidgetZone::Cancel:
        m_state.IsCancelled = true;
        break;
    case WidgetZone::Close:
        close();
        break;
    case WidgetZone::Logo:
        AfficherMenu();
        break;
    case WidgetZone::Rest:
        break;
    }
}

void frmBkg::openWebSite()
{
    if (m_services.webSite && m_services.openUrl) {
        m_services.openUrl(m_services.webSite(m_state));
    }
}

void frmBkg::AfficherMenu()
{
    WidgetMenu menu(m_state, this);
    const int chosen = menu.exec(QCursor::pos());
    if (chosen != 0) {
        runMenuCommand(chosen);
    }
}

void frmBkg::runMenuCommand(int id)
{
    switch (id) {
    case WidgetMenu::kChoixMessagerie:
        showPremiere(kPremiereFromMenu);
        break;
    case WidgetMenu::kOuvrirMessagerie:
        Timer4.start();
        break;
    case WidgetMenu::kLimiter:
        m_state.IsLimited = !m_state.IsLimited;
        break;
    case WidgetMenu::kSupprimer:
        m_state.IsErase = !m_state.IsErase;
        break;
    default:
        break;
    }
}

void frmBkg::showPremiere(const QString& caption)
{
    frm_Premiere dialog(m_state);
    if (!caption.isEmpty()) {
        dialog.setWindowTitle(caption);
    }
    dialog.exec();
}

bool frmBkg::CommandeOuverture()
{
    m_state.IsCancelled = false;
    const bool queued = convert::CommandeOuverture(m_state, m_commandLine) == convert::IntakeStatus::Queued;
    if (queued) {
        m_controls->prepareProgress(static_cast<int>(m_state.TabDropped.size()));
    }
    if (m_state.IsFirstUse) {
        showPremiere({});
    }
    if (queued) {
        startBatch(false);
    }
    return queued;
}

void frmBkg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void frmBkg::dropEvent(QDropEvent* event)
{
    // The drop is taken once the file manager has been answered: the busy
    // message and the first-use dialog are modal and must not hold it.
    std::optional<std::vector<std::string>> paths = droppedFiles(*event->mimeData());
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, paths] { takeDrop(paths); });
}

void frmBkg::Form_OLEDragDrop(const QMimeData& dropped) { takeDrop(droppedFiles(dropped)); }

void frmBkg::takeForwardedPaths(const std::vector<std::string>& paths)
{
    if (!m_slideDone) {
        m_earlyPaths.push_back(paths);
        return;
    }
    takeDrop(paths.empty() ? std::nullopt : std::optional(paths));
}

void frmBkg::takeDrop(const std::optional<std::vector<std::string>>& paths)
{
    if (m_state.IsBusy) {
        QMessageBox box(QMessageBox::NoIcon, kBusyTitle, kBusyText, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    m_state.IsCancelled = false;
    if (!paths) {
        return;
    }
    if (convert::DropIntake(m_state, *paths) != convert::IntakeStatus::Queued) {
        return;
    }
    m_controls->prepareProgress(static_cast<int>(m_state.TabDropped.size()));
    if (m_state.IsFirstUse) {
        showPremiere({});
    }
    startBatch(true);
}

void frmBkg::startBatch(bool restartThread) { MTC->start(restartThread); }

void frmBkg::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

void frmBkg::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        QueryUnload();
        Form_Unload();
    }
    event->accept();
}

void frmBkg::QueryUnload()
{
    // A running batch stops after its current file first, so that every copy
    // it made is on the list the closing works from.
    MTC->cancelAndWait();
    const std::vector<std::string> copies = m_state.TabWebCopies.snapshot();
    if (copies.empty()) {
        return;
    }
    if (!m_state.IsErase) {
        frm_Suppression dialog(m_state);
        dialog.exec();
        return;
    }
    deleteWebCopies(copies);
}

void frmBkg::Form_Unload()
{
    m_unloaded = true;
    Timer1.stop();
    Timer2.stop();
    Timer4.stop();
    UnhookWidget(*this);
    delete MTC;
    MTC = nullptr;
    for (auto& skin : m_skins) {
        skin.reset();
    }
    if (m_services.saveOptions) {
        m_services.saveOptions(m_state);
    }
    if (m_services.unloadForms) {
        m_services.unloadForms();
    }
    m_controls->hide();
    emit unloaded();
}

}  // namespace ambrelo::gui
