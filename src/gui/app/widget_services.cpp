#include "gui/app/widget_services.h"

#include <QDesktopServices>
#include <memory>

#include "core/app/options.h"
#include "core/convert/image_engine.h"
#include "gui/app/about_page.h"
#include "gui/mail/account_forms.h"
#include "gui/mail/account_services.h"

namespace ambrelo::gui {

WidgetServices defaultServices()
{
    // The account dialog, filled with the settings at the end of the
    // slide-in, lives until the widget unloads.
    auto accounts = std::make_shared<AccountForms>();
    WidgetServices services;
    services.loadOptions = [accounts](app::AppState& state) { accounts->load(state); };
    services.unloadForms = [accounts] { accounts->unload(); };
    // What the send box asks of the account dialog and the address book.
    SendBoxServices sendBox = accountAndBookServices(accounts);
    services.saveOptions = [](app::AppState& state) { app::SaveOptions(state); };
    services.setImageEngine = [] { convert::ImageEngine::Init(); };
    services.webSite = [](const app::AppState& state) { return makerWebSite(state); };
    services.openUrl = [](const QUrl& url) {
        if (url.isValid()) {
            QDesktopServices::openUrl(url);
        }
    };
    // The send box comes with its own window; until then the hand-off has
    // nowhere to go and the copies wait in their Ambrelo_Web folder.
    services.openSendBox = [](app::AppState&) {};
    return services;
}

}  // namespace ambrelo::gui
