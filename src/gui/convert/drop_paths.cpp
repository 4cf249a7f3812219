/*
 * Turns the URL list of a drop into cleaned local paths with native separators, skipping any URL
 * that is not a local file; when none remain the caller gets nothing instead of an empty list.
 */
#include "gui/convert/drop_paths.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace ambrelo::gui {

std::optional<std::vector<std::string>> droppedFiles(const QMimeData& data)
{
    if (!data.hasUrls()) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        QString path = QDir::cleanPath(url.toLocalFile());
        paths.push_back(QDir::toNativeSeparators(path).toStdString());
    }
    if (paths.empty()) {
        return std::nullopt;
    }
    return paths;
}

}  // namespace ambrelo::gui
