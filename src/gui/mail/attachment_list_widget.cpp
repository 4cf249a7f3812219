/*
 * A drop-only list whose lines are checked, checkable entries that carry their full path under
 * Qt::UserRole. A drop is reduced to local paths and announced through filesDropped.
 */
#include "gui/mail/attachment_list_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "gui/convert/drop_paths.h"

namespace ambrelo::gui {

AttachmentListWidget::AttachmentListWidget(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("lstAttachments"));
    setAccessibleName(QStringLiteral("Fichiers joints"));
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);  // thousands of lines lay out at once
}

void AttachmentListWidget::addEntry(const QString& display, const QString& path)
{
    auto* item = new QListWidgetItem(display);
    // Lines cannot be edited: only enabling, selection and the check box are allowed.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    item->setData(Qt::UserRole, path);
    addItem(item);
}

QString AttachmentListWidget::pathAt(int row) const
{
    const QListWidgetItem* line = item(row);
    // A row out of range gives no item, and so an empty path.
    return line != nullptr ? line->data(Qt::UserRole).toString() : QString();
}

void AttachmentListWidget::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void AttachmentListWidget::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void AttachmentListWidget::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const std::optional<std::vector<std::string>> paths = droppedFiles(*event->mimeData());
    // A drop with no local files still emits, with an empty list, so listeners see every drop.
    emit filesDropped(paths.value_or(std::vector<std::string>{}));
}

}  // namespace ambrelo::gui
