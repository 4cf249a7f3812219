#include "gui/app/skins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace ambrelo::gui {
namespace {

// The pointer's tip in its 32 x 32 picture.
constexpr int kPointerHotX = 2;
constexpr int kPointerHotY = 2;

QStringList resourceFolders()
{
    QStringList folders;
    const QString fromEnv = qEnvironmentVariable("AMBRELO_RESOURCE_DIR");
    if (!fromEnv.isEmpty()) {
        folders << fromEnv;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    folders << appDir + QStringLiteral("/resources") << appDir + QStringLiteral("/../resources")
            << appDir + QStringLiteral("/../share/ambrelo");
    return folders;
}

}  // namespace

QString resourceFile(const QString& relative)
{
    for (const QString& folder : resourceFolders()) {
        const QFileInfo candidate(QDir(folder), relative);
        if (candidate.isFile()) {
            return candidate.absoluteFilePath();
        }
    }
    return {};
}

QImage loadSkin(int id)
{
    const QString path = resourceFile(QStringLiteral("skins/%1.png").arg(id));
    if (path.isEmpty()) {
        return {};
    }
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QCursor widgetPointer()
{
    const QPixmap picture(resourceFile(QStringLiteral("skins/pointer.png")));
    if (picture.isNull()) {
        return QCursor(Qt::PointingHandCursor);
    }
    return QCursor(picture, kPointerHotX, kPointerHotY);
}

QIcon programIcon()
{
    return QIcon(resourceFile(QStringLiteral("skins/icon.png")));
}

}  // namespace ambrelo::gui
