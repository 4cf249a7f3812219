#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <map>

#include "core/html/rich_text.h"

class QTextDocument;

namespace ambrelo::gui {

// The pictures of a loaded message, kept as RTF described them so that they
// are written back byte for byte. Each is shown in the editor through a
// document image resource named after it.
class PictureStore {
public:
    // Keeps `picture`, registers its image with `document` and returns the
    // name the document's image format refers to it by. Past a budget of
    // pixels per document the image is not made: Qt shows its own small
    // placeholder, and a message of a million pictures cannot exhaust memory.
    QString add(const html::Picture& picture, QTextDocument& document);
    // The picture shown under `name`; null when the name is not ours.
    const html::Picture* find(const QString& name) const;
    void clear();

    // The size the picture takes in the text, in pixels at 96 dots per inch.
    static QSize displaySize(const html::Picture& picture);

private:
    static QImage displayImage(const html::Picture& picture, QSize size);

    std::map<QString, html::Picture> m_pictures;
    unsigned m_serial = 0;
    qint64 m_pixelsShown = 0;
};

}  // namespace ambrelo::gui
