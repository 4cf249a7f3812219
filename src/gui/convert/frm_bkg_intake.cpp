// The widget's intakes: the command line taken once after the slide-in, the
// drops of files and folders, the paths a second start hands over; and the
// start of the batch they queue.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>

#include "core/convert/intake.h"
#include "core/convert/web_dir.h"
#include "gui/app/app_title.h"
#include "gui/app/frm_bkg.h"
#include "gui/app/frm_controls.h"
#include "gui/convert/batch_bridge.h"
#include "gui/convert/drop_paths.h"

namespace ambrelo::gui {
namespace {

const QString kBusyTitle = QStringLiteral("  Brevano-Ambrelo  ");
const QString kBusyText = QStringLiteral("Traitement en cours...");

}  // namespace

bool frmBkg::CommandeOuverture()
{
    m_state.IsCancelled = false;
    const bool queued = convert::CommandeOuverture(m_state, m_commandLine) == convert::IntakeStatus::Queued &&
                        webDirReady();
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

// Every drag is welcome: what it carries is looked at only once it is
// dropped, after the busy test, so that a drop during a batch is always
// answered, whatever it holds.
void frmBkg::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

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
    if (paths.empty()) {
        return;
    }
    if (!m_slideDone) {
        m_earlyPaths.push_back(paths);
        return;
    }
    takeDrop(paths);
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
    if (convert::DropIntake(m_state, *paths) != convert::IntakeStatus::Queued || !webDirReady()) {
        return;
    }
    m_controls->prepareProgress(static_cast<int>(m_state.TabDropped.size()));
    if (m_state.IsFirstUse) {
        showPremiere({});
    }
    startBatch(true);
}

// A folder that cannot take the copies is said once, before any photo is
// decoded, rather than through as many failures as there are photos.
bool frmBkg::webDirReady()
{
    const Result<void> ready = convert::PrepareWebDir(m_state.WebDir);
    if (ready) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, kAppTitle, QString::fromStdString(ready.error().message),
                    QMessageBox::Ok, this);
    box.exec();
    return false;
}

void frmBkg::startBatch(bool restartThread) { MTC->start(restartThread); }

}  // namespace ambrelo::gui
