/*
 * Runs the desktop widget from load to unload. It sets up the data folders and decodes the six
 * skins, then slides the window and its companion frmControls in from the right edge; only after
 * that does it load the options and take the command line and any paths forwarded meanwhile. Three
 * timers drive it: Timer1 the slide, Timer2 the advert's alternation and Timer4 the delayed
 * opening of the send box. BatchBridge's signals move the progress panel and start Timer4, and the
 * pointer's hover state picks which skin DrawImage shows.
 */
#include "gui/app/frm_bkg.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "core/app/data_dirs.h"
#include "gui/app/frm_controls.h"
#include "gui/app/frm_premiere.h"
#include "gui/app/skin_shape.h"
#include "gui/app/skins.h"
#include "gui/app/widget_hook.h"
#include "gui/app/widget_menu.h"
#include "gui/convert/batch_bridge.h"
#include "gui/convert/drop_relay.h"

namespace ambrelo::gui {
namespace {

// Positions of the slide-in, in pixels: each step moves the windows by 13 1/3
// pixels; at rest the bottom 20 pixels of the window (transparent in the
// skin) lie below the screen's edge.
constexpr double kSlideStep = 40.0 / 3.0;
constexpr int kRestBelowEdge = 20;
// Cast to int this is 3, so the window starts 3 pixels lower than the screen's bottom edge allows,
// then drops to the 20-pixel rest height at the first slide step.
constexpr double kStartBelowEdge = 10.0 / 3.0;
// The slide's pace. One step every 16 ms makes the glide last about 0.6 s.
constexpr int kSlideIntervalMs = 16;
constexpr int kAdvertIntervalMs = 3000;
constexpr int kHandOffDelayMs = 100;

const QSize kDefaultSkinSize{500, 700};
const QString kPremiereFromMenu = QStringLiteral("                        Choix du logiciel de messagerie");

// Picks the skin pair: 0 at rest, 2 over Cancel and 4 over Close, with Cancel winning if both are
// set. drawPair adds 1 for the advert's second image, so hovering Close on the second image shows
// skin 101 + 5 = 106.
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
    // Falls back to the primary screen, then to a 1024 x 768 area when Qt reports no screen at
    // all.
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
    // The progress panel covers the drop target: a drop there is the widget's.
    new DropRelay(*m_controls, [this](QDropEvent& event) { dropEvent(&event); });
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
    // Recorded after the first skin has fixed the size; zoneAt measures the pointer's zones
    // against these values.
    m_state.WidgetWidth = width();
    m_state.WidgetHeight = height();
    // The companion takes the widget's size, so its panel coordinates fall on the same pixels of
    // the skin while both windows move together.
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
    // A skin that fails to decode still leaves a 500 x 700 window, which paintEvent then fills
    // with transparency.
    setFixedSize(first.isNull() ? kDefaultSkinSize : first.size());
    QTimer::singleShot(0, this, [this] {
        for (int i = 1; i < 6; ++i) {
            ensureSkin(i);
        }
    });
}

void frmBkg::ensureSkin(int index)
{
    // The load is also skipped once the widget has unloaded, so the deferred decode cannot reload
    // skins that Form_Unload has just released.
    if (m_skins[index] || m_unloaded) {
        return;
    }
    m_skins[index] = loadSkinBitmap(101 + index);
    // The opaque pixels become the window's mask; it is computed once per skin, so DrawImage only
    // swaps regions.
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
    // Each batch shows the panel with its bar at 1 and puts the companion back exactly on the
    // widget.
    connect(MTC, &BatchBridge::progressShown, m_controls, [this](int total) {
        m_controls->showProgress(total, 1);
        m_controls->move(pos());
    });
    connect(MTC, &BatchBridge::fileDone, m_controls, [this](int index, int) { m_controls->setProgress(index); });
    connect(MTC, &BatchBridge::progressHidden, m_controls, &frmControls::hideProgress);
    connect(MTC, &BatchBridge::pointerReset, this, [this] { setCursor(Qt::ArrowCursor); });
    // The send box is not opened inside the batch's signal; it opens 100 ms later, from Timer4.
    connect(MTC, &BatchBridge::sendBoxWanted, this, [this] { Timer4.start(); });
    connect(MTC, &BatchBridge::batchNoticed, this, [this](const BatchNotice& notice) { showBatchNotice(this, notice); });
}

void frmBkg::DrawImage(int index)
{
    // Pointer moves ask for the skin already shown most of the time: the
    // window then keeps its frame.
    if (index == m_current) {
        return;
    }
    ensureSkin(index);
    m_current = index;
    const QRegion& shape = m_shapes[index];
    // A skin whose region is empty keeps the previous mask, and an unchanged region is not set
    // again.
    if (!shape.isEmpty() && shape != mask()) {
        setMask(shape);
    }
    update();
}

void frmBkg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Source mode writes the skin's alpha as it is instead of blending it over the last frame, so
    // transparent pixels stay transparent on the translucent window.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRegion(event->region());
    static const QImage none;
    const QImage& skin = m_current >= 0 && m_skins[m_current] ? skinImage(*m_skins[m_current]) : none;
    if (skin.isNull()) {
        painter.fillRect(rect(), Qt::transparent);
        return;
    }
    painter.drawImage(0, 0, skin);
}

void frmBkg::Timer1_Timer()
{
    const QRect area = screenArea(*this);
    // On a 1920-pixel-wide area with a 500-pixel window, m_slideLeft starts at 1920 and loses 13
    // 1/3 per tick. After 37 ticks it is about 1426.67, which is below 1420 + 13.33, so the slide
    // ends; at 16 ms a tick this takes about 0.6 s.
    m_slideLeft -= kSlideStep;
    const int top = area.y() + area.height() - height() + kRestBelowEdge;
    const double right = area.x() + area.width();
    if (m_slideLeft < right - width() + kSlideStep) {
        Timer1.stop();
        endSlideIn();
        return;
    }
    // During the slide the widget is drawn one step left of m_slideLeft while the companion sits
    // at m_slideLeft itself; endSlideIn then puts both windows in the same place.
    move(static_cast<int>(std::lround(m_slideLeft - kSlideStep)), top);
    m_controls->move(static_cast<int>(std::lround(m_slideLeft)), top);
}

void frmBkg::endSlideIn()
{
    const QRect area = screenArea(*this);
    const int top = area.y() + area.height() - height() + kRestBelowEdge;
    // In the example above, this settles the left edge at lround(1426.67 - 13.33) = 1413.
    moveBoth(QPoint(static_cast<int>(std::lround(m_slideLeft - kSlideStep)), top));
    m_slideDone = true;
    // Options and the image engine wait until the slide has ended; each service is optional and
    // skipped when it is not set.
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
        m_services.openSendBox(m_state, *this);
    }
    // Stopping here makes Timer4 fire once per start; starting it again before it fires only
    // restarts the 100 ms wait.
    Timer4.stop();
}

void frmBkg::drawPair() { DrawImage(pairBase(HoverCancel, HoverClose) + (ShowSecondImage ? 1 : 0)); }

void frmBkg::moveBoth(QPoint topLeft)
{
    move(topLeft);
    m_controls->move(topLeft);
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
        // These are plain toggles of the shared state; IsErase later decides in QueryUnload
        // whether the run's copies are deleted without asking.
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

}  // namespace ambrelo::gui
