/*
 * Shows a converter message as a modal dark box with only OK, using the program's name when the
 * message has no title and the critical icon only for errors.
 */
#include "gui/mail/message_box_sink.h"

#include <QMessageBox>

#include "gui/mail/dark_style.h"

namespace ambrelo::gui {

void MessageBoxSink::show(const html::Message& message)
{
    const QString title = message.title.empty() ? QStringLiteral("Brevano-Ambrelo") : QString::fromStdString(message.title);
    const QMessageBox::Icon icon = message.icon == html::MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, title, QString::fromStdString(message.text), QMessageBox::Ok, m_owner);
    applyDarkStyle(box);
    box.exec();
}

}  // namespace ambrelo::gui
