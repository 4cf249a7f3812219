#pragma once

#include <QObject>
#include <memory>

#include "core/app/app_state.h"
#include "core/convert/batch.h"
#include "gui/convert/batch_notice.h"

namespace ambrelo::convert {
class MTConnector;
}

namespace ambrelo::gui {

// Runs the queued batch (TabDropped, WebDir) on the worker thread and turns
// the batch loop's reports into signals. The signals are emitted on the
// worker thread; connected to objects of the user-interface thread they are
// queued, so no widget is touched off that thread. With RunInline set the
// batch runs on the calling thread instead.
class BatchBridge : public QObject {
    Q_OBJECT
public:
    explicit BatchBridge(app::AppState& state, QObject* parent = nullptr);
    ~BatchBridge() override;  // waits for the file in progress

    // Starts the queued batch: a fresh worker thread when `restartThread`
    // (a drop), the first one otherwise (the command line). False, with
    // nothing started, when a batch already holds IsBusy.
    bool start(bool restartThread);

    // Asks the running batch to stop after its current file and waits for it.
    void cancelAndWait();

signals:
    void progressShown(int total);
    void fileDone(int index, int total);
    // A copy was made but lacks something (a photo cut short): `warning`,
    // in French, is for the batch's report.
    void fileWarned(const QString& source, const QString& warning);
    void progressHidden();
    void pointerReset();
    void sendBoxWanted();
    void batchEnded(int converted, int failed, bool cancelled);
    // The batch left photos unconverted or copies with a warning: what the
    // user is to be told (emitted just before batchEnded).
    void batchNoticed(const ambrelo::gui::BatchNotice& notice);

private:
    void ThreadCallUs(int reason, int message);  // on the worker thread
    convert::BatchCallbacks callbacks();

    app::AppState& m_state;
    std::unique_ptr<convert::MTConnector> MTC;
};

}  // namespace ambrelo::gui
