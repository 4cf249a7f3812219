// CPU time of 1,000 pointer moves over the widget at rest, through its zones
// (rest, cancel, close, logo, advert), each move handled by the pointer
// filter and followed by the repaint it asks for; beside the same moves over
// a bare window that repaints a 500 x 700 picture on every move.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>
#include <cstdio>
#include <ctime>

#include "core/app/app_state.h"
#include "gui/app/frm_bkg.h"

namespace {

// Moves per round; also the divisor for the per-move figure, so 12 ms of CPU over a round prints
// as 12.0 us a move.
constexpr int kMoves = 1000;
constexpr int kRounds = 7;  // alternated, the median kept: the machine is shared
// Widget-local points visited in turn; move i goes to kPath[i % 6] shifted right by i % 3 pixels,
// so move 7 lands on (400, 440) + (1, 0) = (401, 440).
const QPoint kPath[] = {{250, 300}, {400, 440}, {450, 50}, {100, 100}, {250, 600}, {320, 440}};

// CPU time of the whole process, all threads included, in seconds: 2 s and 500,000,000 ns give
// 2.5.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Each move is delivered synchronously by sendEvent, so the handler has run before the next line;
// processEvents then runs the repaint it asked for, so the round's CPU time covers both.
double moveOver(QWidget& target)
{
    const double start = cpuSeconds();
    for (int i = 0; i < kMoves; ++i) {
        const QPoint local = kPath[i % std::size(kPath)] + QPoint(i % 3, 0);
        // The global position comes from mapToGlobal so that it agrees with the local one wherever
        // the window sits.
        QMouseEvent move(QEvent::MouseMove, local, target.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
        QApplication::processEvents();
    }
    return cpuSeconds() - start;
}

// Takes a copy so sorting leaves the caller's rounds untouched; with 7 values it returns index 3,
// the middle one, and with an even count the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Bare : public QWidget {
public:
    Bare() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Without mouse tracking, moves with no button held would not reach mouseMoveEvent.
        setMouseTracking(true);
        resize(500, 700);
        m_image.fill(QColor(40, 44, 50));
    }

protected:
    void mouseMoveEvent(QMouseEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Source mode copies the picture's pixels, alpha included, instead of blending them over
        // the translucent background.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image{500, 700, QImage::Format_ARGB32_Premultiplied};
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ambrelo::app::AppState state;
    ambrelo::gui::frmBkg widget(state, {}, {});
    // An interval of 0 lets the slide-in advance without waiting, and the loop below blocks until
    // it has finished, so every timed move meets the widget at rest.
    widget.Timer1.setInterval(0);
    widget.Form_Load();
    while (!widget.slideInDone()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    Bare bare;
    bare.show();
    bare.move(0, 0);
    QApplication::processEvents();

    std::vector<double> widgetRounds;
    std::vector<double> bareRounds;
    // Each round times the widget and then the bare window, so that changing load on the shared
    // machine affects both sides.
    for (int round = 0; round < kRounds; ++round) {
        widgetRounds.push_back(moveOver(widget));
        bareRounds.push_back(moveOver(bare));
    }
    const double widgetCpu = median(widgetRounds);
    const double bareCpu = median(bareRounds);
    std::printf("pointer moves (median of %d rounds):\n", kRounds);
    std::printf("pointer moves: %d over the widget: %.1f ms CPU (%.1f us a move)\n", kMoves, widgetCpu * 1e3,
                widgetCpu * 1e6 / kMoves);
    std::printf("pointer moves: %d over a bare repainting window: %.1f ms CPU (%.1f us a move)\n", kMoves,
                bareCpu * 1e3, bareCpu * 1e6 / kMoves);
    // A ratio above 1 means a move over the widget costs more CPU than a move over the bare
    // window.
    std::printf("pointer moves: ratio widget / bare window = %.2f\n", widgetCpu / bareCpu);
    state.TabWebCopies.clear();
    widget.close();
    return 0;
}
