// Writes the widget's artwork into the folder given as first argument:
// 101.png .. 106.png (normal, cancel-hover and close-hover pairs, each with
// both advert variants), pointer.png and icon.png. With a second folder, also
// writes the desktop icon there at every hicolor theme size (16.png ..
// 512.png), painted at each size rather than scaled so small ones stay sharp.
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "skin.h"

namespace {

bool save(const QImage& image, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG", 0)) {
        std::fprintf(stderr, "skinmaker: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void loadFonts()
{
    const QDir fonts(QStringLiteral("/usr/share/fonts/truetype/dejavu"));
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        QFontDatabase::addApplicationFont(fonts.filePath(QString::fromLatin1(file)));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: skinmaker <skins folder> [<icons folder>]\n");
        return 2;
    }
    loadFonts();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const skins::Hover pairs[] = {skins::Hover::None, skins::Hover::Cancel, skins::Hover::Close};
    bool ok = true;
    int id = 101;
    for (const skins::Hover hover : pairs) {
        for (int advert = 0; advert < 2; ++advert) {
            ok &= save(skins::paintSkin(advert, hover), out, QString::number(id++) + ".png");
        }
    }
    ok &= save(skins::paintPointer(), out, QStringLiteral("pointer.png"));
    ok &= save(skins::paintIcon(256), out, QStringLiteral("icon.png"));
    if (argc == 3) {
        const QDir icons(QString::fromLocal8Bit(argv[2]));
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            ok &= save(skins::paintIcon(size), icons, QString::number(size) + QStringLiteral(".png"));
        }
    }
    return ok ? 0 : 1;
}
