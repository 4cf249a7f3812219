#pragma once

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/imaging/bitmap32.h"
#include "gui/app/widget_services.h"

class QMimeData;

namespace ambrelo::gui {

class BatchBridge;
class frmControls;

// The desktop widget: a frameless, per-pixel transparent window painted from
// one of six skins, with its companion window frmControls laid over it. It
// slides in at the bottom right of the screen, recognises its active zones
// under the pointer, can be dragged anywhere, takes drops of photos and
// closes on its close button or a double-click. It owns the skins and the
// worker connector; the program ends when it has unloaded.
class frmBkg : public QWidget {
    Q_OBJECT
public:
    frmBkg(app::AppState& state, WidgetServices services, std::vector<std::string> commandLine,
           QWidget* parent = nullptr);
    ~frmBkg() override;

    // The load: data folders, skins, both windows placed off the right edge
    // of the screen and shown, the pointer filter, and the slide-in started.
    void Form_Load();
    bool slideInDone() const { return m_slideDone; }

    // Shows skin 101 + index (0..5).
    void DrawImage(int index);
    int currentSkin() const { return 101 + m_current; }

    // Pointer handlers, in client pixels.
    void WidgetMouseDown(int x, int y);
    void WidgetMouseMove(int x, int y);
    void WidgetMouseUp(int x, int y);

    // The logo's menu, built anew and shown at the pointer.
    void AfficherMenu();

    // The intakes: the command line once after the slide-in, a drop, and the
    // paths a second start of the program forwards (taken as a drop).
    bool CommandeOuverture();
    void Form_OLEDragDrop(const QMimeData& dropped);
    void takeForwardedPaths(const std::vector<std::string>& paths);

    frmControls& controls() { return *m_controls; }

    bool ShowSecondImage = false;
    bool HoverCancel = false;
    bool HoverClose = false;
    bool IsDragging = false;
    double DragOriginX = 0;
    double DragOriginY = 0;

    QTimer Timer1;  // slide-in
    QTimer Timer2;  // advert alternation, every 3 s
    QTimer Timer4;  // hand-off to the send box, 100 ms after a batch

signals:
    void slideInFinished();
    void unloaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void loadSkins();
    void ensureSkin(int index);
    void placeOffScreen();
    void wireBatch();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer4_Timer();
    void endSlideIn();
    void drawPair();
    void setPointer(bool custom);
    void openWebSite();
    void runMenuCommand(int id);
    void showPremiere(const QString& caption);
    void takeDrop(const std::optional<std::vector<std::string>>& paths);
    bool webDirReady();
    void startBatch(bool restartThread);
    void moveBoth(QPoint topLeft);
    void QueryUnload();
    void Form_Unload();

    app::AppState& m_state;
    WidgetServices m_services;
    std::vector<std::string> m_commandLine;
    std::array<std::unique_ptr<imaging::cBitmap32>, 6> m_skins;
    std::array<QRegion, 6> m_shapes;
    int m_current = -1;  // index of the skin shown, none yet
    frmControls* m_controls = nullptr;
    BatchBridge* MTC = nullptr;
    double m_slideLeft = 0;
    bool m_slideDone = false;
    bool m_unloaded = false;
    std::vector<std::vector<std::string>> m_earlyPaths;
};

}  // namespace ambrelo::gui
