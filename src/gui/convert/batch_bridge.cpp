/*
 * Connects the widget to the batch loop. start either hands the batch to the MTConnector worker
 * or, with RunInline, claims the busy flag and runs it on the spot. The worker reaches
 * ThreadCallUs through the connector's callback. ThreadCallUs acts only on reason 0 and runs
 * Traiter with callbacks that re-emit each report as a signal.
 */
#include "gui/convert/batch_bridge.h"

#include <QCoreApplication>

#include "core/convert/intake.h"
#include "core/convert/mt_connector.h"

namespace ambrelo::gui {

BatchBridge::BatchBridge(app::AppState& state, QObject* parent)
    : QObject(parent),
      m_state(state),
      MTC(std::make_unique<convert::MTConnector>(
          [this](std::int32_t reason, std::int32_t message) { ThreadCallUs(reason, message); }))
{
}

// The bridge must outlive the worker that calls back into it, so it cancels and waits here.
BatchBridge::~BatchBridge() { cancelAndWait(); }

bool BatchBridge::start(bool restartThread)
{
    if (!m_state.RunInline) {
        return convert::StartBatch(m_state, *MTC, restartThread);
    }
    if (!convert::ClaimBusy(m_state)) {
        return false;
    }
    ThreadCallUs(0, 0);
    return true;
}

void BatchBridge::cancelAndWait()
{
    if (m_state.IsBusy) {
        // Only a running batch is flagged, so a later batch does not start out cancelled.
        m_state.IsCancelled = true;
    }
    MTC->EndThread();
}

void BatchBridge::ThreadCallUs(int reason, int message)
{
    (void)message;
    if (reason != 0) {
        return;
    }
    convert::Traiter(m_state, callbacks());
}

convert::BatchCallbacks BatchBridge::callbacks()
{
    convert::BatchCallbacks cb;
    // Read once when the callbacks are built, so a change of RunInline during the run does not
    // change how files are reported.
    const bool inlineRun = m_state.RunInline;
    cb.showProgress = [this](std::size_t total) { emit progressShown(static_cast<int>(total)); };
    cb.fileDone = [this, inlineRun](std::size_t index, std::size_t total,
                                    const convert::FileOutcome& outcome) {
        if (!outcome.warning.empty()) {
            emit fileWarned(QString::fromStdString(outcome.source), QString::fromStdString(outcome.warning));
        }
        emit fileDone(static_cast<int>(index), static_cast<int>(total));
        if (inlineRun) {
            // Inline runs keep the widget alive between two files.
            QCoreApplication::processEvents();
        }
    };
    cb.hideProgress = [this] { emit progressHidden(); };
    cb.resetPointer = [this] { emit pointerReset(); };
    cb.startTimer4 = [this] { emit sendBoxWanted(); };
    cb.ended = [this](const convert::BatchSummary& summary) {
        if (const auto notice = batchNoticeOf(summary)) emit batchNoticed(*notice);
        emit batchEnded(static_cast<int>(summary.converted()), static_cast<int>(summary.failed()),
                        summary.cancelled);
    };
    return cb;
}

}  // namespace ambrelo::gui
