#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

#include "core/app/app_state.h"

namespace ambrelo::gui {

// What the widget asks of the rest of the program. Each member may be left
// empty: the widget then skips that step. The program fills them in
// `defaultServices()`; tests put recorders in their place.
struct WidgetServices {
    // Settings of section "Options" (and the account dialog) read at the end
    // of the slide-in, written when the widget unloads.
    std::function<void(app::AppState&)> loadOptions;
    std::function<void(app::AppState&)> saveOptions;
    // Prepares the image library once, after the slide-in.
    std::function<void()> setImageEngine;
    // Tick of the 100 ms hand-off timer: give TabAttach to the send box,
    // which opens beside `widget`.
    std::function<void(app::AppState&, QWidget& widget)> openSendBox;
    // Unloads the account dialog and the send box when the widget unloads.
    std::function<void()> unloadForms;
    // The maker's web site, and how an address is opened.
    std::function<QUrl(const app::AppState&)> webSite;
    std::function<void(const QUrl&)> openUrl;
};

// The program's own services.
WidgetServices defaultServices();

}  // namespace ambrelo::gui
