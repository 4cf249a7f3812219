#include "gui/app/widget_services.h"

#include <QDesktopServices>
#include <memory>

#include "core/app/data_dirs.h"
#include "core/app/options.h"
#include "core/convert/image_engine.h"
#include "core/mail/account_settings.h"
#include "core/mail/secret_store.h"
#include "core/registry/c_registry_key.h"
#include "core/registry/system_registry.h"
#include "gui/app/about_page.h"
#include "gui/mail/mail_forms.h"

namespace ambrelo::gui {
namespace {

// The mail account model that the settings loader fills at start (the
// account dialog shows it), with the system's mail accounts and keyring.
struct AccountContext {
    std::unique_ptr<registry::RegistryBackend> backend = registry::makeSystemRegistry();
    registry::cRegistryKey key{*backend};
    std::unique_ptr<mail::SecretStore> secrets = mail::makeSystemSecretStore();
    std::unique_ptr<mail::AccountSettings> account;
};

}  // namespace

WidgetServices defaultServices()
{
    auto accounts = std::make_shared<AccountContext>();
    WidgetServices services;
    services.loadOptions = [accounts](app::AppState& state) {
        accounts->account = std::make_unique<mail::AccountSettings>(app::settingsFilePath(state), *accounts->secrets);
        app::LoadOptions(state, *accounts->account, accounts->key);
    };
    services.saveOptions = [](app::AppState& state) { app::SaveOptions(state); };
    services.setImageEngine = [] { convert::ImageEngine::Init(); };
    services.webSite = [](const app::AppState& state) { return makerWebSite(state); };
    services.openUrl = [](const QUrl& url) {
        if (url.isValid()) {
            QDesktopServices::openUrl(url);
        }
    };
    // The account dialog and the address book, as the send box sees them.
    SendBoxServices sendBox;
    auto mailForms = std::make_shared<MailForms>(std::move(sendBox));
    services.openSendBox = [mailForms](app::AppState& state, QWidget& widget) {
        mailForms->openSendBox(state, widget);
    };
    services.unloadForms = [mailForms] { mailForms->unload(); };
    return services;
}

}  // namespace ambrelo::gui
