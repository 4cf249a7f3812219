#include "gui/app/widget_services.h"

#include <QDesktopServices>

#include "core/convert/image_engine.h"
#include "gui/app/about_page.h"

namespace ambrelo::gui {

WidgetServices defaultServices()
{
    WidgetServices services;
    services.setImageEngine = [] { convert::ImageEngine::Init(); };
    services.webSite = [](const app::AppState& state) { return aboutPageUrl(state); };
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
