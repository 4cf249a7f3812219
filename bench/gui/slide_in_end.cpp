// How long the widget keeps the pointer waiting at the end of its slide-in,
// when the program reads its settings, fills the account dialog and starts
// the image library: wall time from the load to the first pointer move the
// widget handles, with the program's own services beside the same widget
// with none. Run it beside a Secret Service that never answers and with a
// settings file that still holds a password (the worst case: the start then
// hands the password to the keyring); keyring_run.sh does both.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/app/app_state.h"
#include "gui/app/frm_bkg.h"
#include "gui/app/widget_services.h"

namespace {

constexpr int kRounds = 7;  // alternated, the median kept: the machine is shared

// Fresh data folders with a settings file of an older version (a password
// in it) and the first-use choice already made.
std::unique_ptr<QTemporaryDir> dataFolders()
{
    auto dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", (dir->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir->path() + QStringLiteral("/data")).toUtf8());
    QDir().mkpath(dir->path() + QStringLiteral("/config/Brevano"));
    QFile ini(dir->path() + QStringLiteral("/config/Brevano/Zir3Adadud.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("[Account]\r\ncmbServer=smtp.example.org\r\ntxtPassword=older\r\ntxtUsername=anne\r\n"
                  "[Options]\r\nIsNotMyMail=False\r\n");
    }
    return dir;
}

// Milliseconds from the load to the first pointer move handled after the
// slide-in; the move is posted as soon as the widget says it is done.
double loadToFirstMove(const ambrelo::gui::WidgetServices& services)
{
    const auto folders = dataFolders();
    ambrelo::app::AppState state;
    ambrelo::gui::frmBkg widget(state, services, {});
    widget.Timer1.setInterval(0);
    QObject::connect(&widget, &ambrelo::gui::frmBkg::slideInFinished, &widget, [&widget] {
        const QPoint at(400, 440);  // the cancel button
        QCoreApplication::postEvent(&widget, new QMouseEvent(QEvent::MouseMove, at, widget.mapToGlobal(at),
                                                             Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    });
    QElapsedTimer clock;
    clock.start();
    widget.Form_Load();
    while (!widget.HoverCancel) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.TabWebCopies.clear();
    widget.close();
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::vector<double> bare;
    std::vector<double> withServices;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(loadToFirstMove({}));
        withServices.push_back(loadToFirstMove(ambrelo::gui::defaultServices()));
    }
    const double b = median(bare);
    const double s = median(withServices);
    std::printf("slide-in end (median of %d rounds), load to first pointer move handled:\n", kRounds);
    std::printf("slide-in end: widget with the program's services: %.1f ms\n", s);
    std::printf("slide-in end: widget without services: %.1f ms\n", b);
    std::printf("slide-in end: the services keep the pointer waiting %.1f ms (goal: under 100 ms)\n", s - b);
    return 0;
}
