#pragma once

#include <QListWidget>
#include <string>
#include <vector>

namespace ambrelo::gui {

// lstAttachments: the attachment entries, one checkable line each, with the
// entry's full path kept beside it on the line (Qt::UserRole). Takes drops
// of local files and folders from the desktop.
class AttachmentListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit AttachmentListWidget(QWidget* parent = nullptr);

    // Appends a checked line.
    void addEntry(const QString& display, const QString& path);
    QString pathAt(int row) const;

signals:
    // Local paths of a drop, in the drop's order; empty when the drop held
    // no file list.
    void filesDropped(const std::vector<std::string>& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace ambrelo::gui
