/*
 * Support for the GUI tests: DataFolders moves the XDG config and data paths into its own
 * temporary folder, and WidgetFixture builds an frmBkg whose services only count or record their
 * calls. The fixture then loads the widget and waits until its slide-in is done. onNextModal polls
 * every 10 ms for the next popup or modal widget, passes it to a callback, then closes it, once
 * per watch. writePhoto writes a one-colour JPEG and returns its path.
 */
#include "gui_test_support.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QtTest>

namespace ambrelo::gui::test {

DataFolders::DataFolders()
{
    // Both variables are set when a DataFolders is built, so any later lookup in this process
    // resolves under m_dir.
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toUtf8());
}

WidgetFixture::WidgetFixture(std::vector<std::string> commandLine)
{
    WidgetServices services;
    services.openSendBox = [this](app::AppState&, QWidget&) { ++sendBoxOpenings; };
    services.saveOptions = [this](app::AppState&) { ++optionsSaved; };
    services.webSite = [](const app::AppState&) { return QUrl(QStringLiteral("file:///about.html")); };
    services.openUrl = [this](const QUrl& url) { openedUrls << url.toString(); };
    widget = std::make_unique<frmBkg>(state, services, std::move(commandLine));
    // With an interval of 0, Timer1 fires on the next turn of the event loop.
    widget->Timer1.setInterval(0);
    widget->Form_Load();
    QTRY_VERIFY(widget->slideInDone());
}

WidgetFixture::~WidgetFixture()
{
    // Only a visible widget is closed, and TabWebCopies is emptied first so closing finds no
    // copies to ask about.
    if (widget && widget->isVisible()) {
        // Leave without the closing dialog.
        state.TabWebCopies.clear();
        widget->close();
    }
}

std::shared_ptr<ModalWatch> onNextModal(std::function<void(QWidget&)> inspect,
                                        std::function<void(QWidget&)> close)
{
    auto watch = std::make_shared<ModalWatch>();
    watch->timer = std::make_unique<QTimer>();
    watch->timer->setInterval(10);
    ModalWatch* w = watch.get();
    // The timer is the connection's context, so the slot lives no longer than the watch's timer; a
    // popup is looked for before a modal widget.
    QObject::connect(w->timer.get(), &QTimer::timeout, w->timer.get(), [w, inspect, close] {
        QWidget* modal = QApplication::activePopupWidget();
        if (!modal) {
            modal = QApplication::activeModalWidget();
        }
        if (!modal || !modal->isVisible()) {
            return;
        }
        // The timer stops before inspect runs, so each watch acts on at most one widget.
        w->timer->stop();
        inspect(*modal);
        w->ran = true;
        if (close) {
            close(*modal);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    watch->timer->start();
    return watch;
}

QString writePhoto(const QString& folder, const QString& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QString path = folder + QLatin1Char('/') + name;
    // The result of save is not checked; the path is returned either way.
    image.save(path, "JPEG");
    return path;
}

}  // namespace ambrelo::gui::test
