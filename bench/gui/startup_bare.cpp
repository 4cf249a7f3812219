// The least a Qt program does to show a 500 x 700 frameless, translucent
// picture window: the yardstick for the widget's start-up.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "first_paint.h"

namespace {

class Bare : public QWidget {
public:
    Bare() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(500, 700);
        m_image.fill(QColor(40, 44, 50));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image{500, 700, QImage::Format_ARGB32_Premultiplied};
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Bare window;
    QuitAfterFirstPaint quitter;
    window.installEventFilter(&quitter);
    window.show();
    return QApplication::exec();
}
