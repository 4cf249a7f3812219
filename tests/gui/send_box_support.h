#pragma once

#include <QApplication>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "core/app/app_state.h"
#include "core/mail/mail_account.h"
#include "gui/mail/frm_mail.h"
#include "gui_test_support.h"

namespace ambrelo::gui::test {

// A send box opened beside a stand-in for the widget, with recorders in
// place of the account dialog and the address book.
struct SendBoxFixture {
    explicit SendBoxFixture(QPoint widgetAt = QPoint(260, 40))
    {
        widget.setGeometry(QRect(widgetAt, QSize(500, 700)));
        SendBoxServices services;
        services.currentAccount = [this] { return account; };
        services.fetchAccount = [this](std::function<void(const mail::MailAccount&)> ready) {
            ++accountFetches;
            ready(account);
        };
        services.showAccountDialog = [this](QWidget*, bool modal) { accountDialogs << modal; };
        services.showAddressBook = [this](QWidget*) {
            ++addressBookOpenings;
            state.TabMailTo = picksTo;
            state.TabMailBcc = picksBcc;
            return true;
        };
        box = std::make_unique<frmMail>(state, services, widget);
    }

    // Loads the window and lets it finish its slide-in.
    void open()
    {
        box->Form_Load();
        box->Timer1.setInterval(0);
        box->show();
        QTRY_VERIFY(box->slideInDone());
    }

    DataFolders folders;
    app::AppState state;
    QWidget widget;
    mail::MailAccount account;
    int accountFetches = 0;
    QList<bool> accountDialogs;
    int addressBookOpenings = 0;
    std::vector<app::MailContact> picksTo;
    std::vector<app::MailContact> picksBcc;
    std::unique_ptr<frmMail> box;
};

// Writes `bytes` bytes into folder/name and returns the path.
inline QString writeBytes(const QString& folder, const QString& name, qint64 bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(int(bytes), 'x'));
    return path;
}

// The copies a batch hands to the send box.
inline void setTabAttach(app::AppState& state, const QStringList& paths)
{
    state.TabAttach.clear();
    for (const QString& path : paths) {
        state.TabAttach.append(path.toStdString());
    }
}

}  // namespace ambrelo::gui::test
