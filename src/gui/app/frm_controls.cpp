/*
 * Builds the companion window's progress panel, a dark frame holding a bar and a caption, and
 * updates it while a batch runs. The window is masked to the panel's rectangle, so only the panel
 * shows and takes clicks. showProgress reveals the panel and the window together, setProgress
 * moves the bar and hideProgress hides both. Each change rewrites the caption from the bar's own
 * value and maximum.
 */
#include "gui/app/frm_controls.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

namespace ambrelo::gui {
namespace {

// The panel is placed in the companion window's coordinates; the bar and the caption are placed
// inside the panel.
const QRect kPanel{72, 336, 361, 73};
const QRect kBar{8, 40, 342, 14};
const QRect kCaption{8, 12, 342, 20};

}  // namespace

frmControls::frmControls(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("frmControls"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the window does not take focus from whichever window is active.
    setAttribute(Qt::WA_ShowWithoutActivating);

    cnrProgressBar = new QFrame(this);
    cnrProgressBar->setObjectName(QStringLiteral("cnrProgressBar"));
    cnrProgressBar->setGeometry(kPanel);
    cnrProgressBar->setFrameShape(QFrame::NoFrame);
    cnrProgressBar->setStyleSheet(QStringLiteral("#cnrProgressBar { background: rgb(24,24,24); }"));

    ProgressBar = new QProgressBar(cnrProgressBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(kBar);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: rgb(24,24,24); border: 1px solid rgb(60,60,60); }"
        "QProgressBar::chunk { background: rgb(92,151,32); }"));

    lblEtat = new QLabel(cnrProgressBar);
    lblEtat->setGeometry(kCaption);
    lblEtat->setStyleSheet(QStringLiteral("color: rgb(220,224,228);"));

    // Only the panel is ever drawn; everything else must let the pointer
    // through to the widget below.
    setMask(QRegion(kPanel));
    cnrProgressBar->hide();
}

void frmControls::prepareProgress(int maximum)
{
    // The floor of 1 keeps the range non-empty: an empty batch gives 0..1 and the caption reads "1
    // / 1", while 12 photos read "1 / 12".
    ProgressBar->setRange(0, qMax(1, maximum));
    ProgressBar->setValue(1);
    showCount();
}

void frmControls::showProgress(int maximum, int value)
{
    ProgressBar->setRange(0, qMax(1, maximum));
    ProgressBar->setValue(value);
    showCount();
    cnrProgressBar->show();
    show();
}

void frmControls::setProgress(int value)
{
    ProgressBar->setValue(value);
    showCount();
}

void frmControls::hideProgress()
{
    cnrProgressBar->hide();
    hide();
}

// Checks the panel's own hidden flag, not whether the companion window is on screen.
bool frmControls::progressVisible() const { return !cnrProgressBar->isHidden(); }

void frmControls::showCount()
{
    lblEtat->setText(QStringLiteral("Conversion des photos : %1 / %2")
                         .arg(ProgressBar->value())
                         .arg(ProgressBar->maximum()));
}

}  // namespace ambrelo::gui
