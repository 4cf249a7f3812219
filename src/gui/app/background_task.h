#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace ambrelo::gui {

// Runs `work` on Qt's thread pool and hands its result to `then` on the
// user-interface thread, unless `context` is gone by then: disk scans,
// keyring look-ups, imports and decodes never hold up a window. `work` must
// not touch any widget.
template <typename Work, typename Then>
void runInBackground(QObject* context, Work work, Then then)
{
    using Value = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Value>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, then = std::move(then)]() mutable {
                         then(watcher->result());
                         watcher->deleteLater();
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace ambrelo::gui
