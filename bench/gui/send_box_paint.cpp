// The send box's first painted frame after a batch's end: from the hand-off
// (the widget's 100 ms timer tick) to the first frame of the window, with
// the copies of a 7-photo batch, measured inside the program. With "--bare",
// the same for a plain Qt main window holding a text editor, the floor any
// window of that kind pays. Prints the milliseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>

#include "core/app/app_state.h"
#include "gui/mail/mail_forms.h"
#include "gui/mail/frm_mail.h"

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QElapsedTimer& clock) : m_clock(clock) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                std::printf("%.2f\n", double(m_clock.nsecsElapsed()) / 1e6);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QElapsedTimer& m_clock;
    bool m_seen = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool bare = argc > 1 && QByteArray(argv[1]) == "--bare";
    ambrelo::app::AppState state;
    for (int i = 2; i < argc; ++i) {
        state.TabAttach.append(argv[i]);
    }
    QWidget widget;
    widget.setGeometry(780, 100, 500, 700);
    ambrelo::gui::MailForms forms{ambrelo::gui::SendBoxServices{}};
    QMainWindow plain;
    QElapsedTimer clock;
    FirstPaint watcher(clock);
    QTimer::singleShot(300, [&] {
        clock.start();
        if (bare) {
            plain.setCentralWidget(new QTextEdit);
            plain.resize(467, 533);
            plain.installEventFilter(&watcher);
            plain.show();
            return;
        }
        forms.openSendBox(state, widget);
        forms.sendBox()->installEventFilter(&watcher);
    });
    return QApplication::exec();
}
