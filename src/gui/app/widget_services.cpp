#include "gui/app/widget_services.h"

#include <QDesktopServices>
#include <memory>

#include "core/app/options.h"
#include "core/convert/image_engine.h"
#include "gui/app/about_page.h"
#include "gui/mail/account_forms.h"
#include "gui/mail/account_services.h"
#include "gui/mail/mail_forms.h"

namespace ambrelo::gui {

WidgetServices defaultServices()
{
    // The account dialog, filled with the settings at the end of the
    // slide-in, lives until the widget unloads.
    auto accounts = std::make_shared<AccountForms>();
    WidgetServices services;
    services.loadOptions = [accounts](app::AppState& state) { accounts->load(state); };
    services.saveOptions = [](app::AppState& state) { app::SaveOptions(state); };
    services.setImageEngine = [] { convert::ImageEngine::Init(); };
    services.webSite = [](const app::AppState& state) { return makerWebSite(state); };
    services.openUrl = [](const QUrl& url) {
        if (url.isValid()) {
            QDesktopServices::openUrl(url);
        }
    };
    // The send box, with the account dialog and the address book as it sees
    // them. At the widget's end the account dialog goes, then the send box,
    // which stops a send in progress before it goes.
    auto mailForms = std::make_shared<MailForms>(accountAndBookServices(accounts));
    services.openSendBox = [mailForms](app::AppState& state, QWidget& widget) {
        mailForms->openSendBox(state, widget);
    };
    services.unloadForms = [accounts, mailForms] {
        accounts->unload();
        mailForms->unload();
    };
    return services;
}

}  // namespace ambrelo::gui
