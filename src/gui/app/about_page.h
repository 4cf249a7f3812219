#pragma once

#include <QUrl>

#include "core/app/app_state.h"

namespace ambrelo::gui {

// The maker's page opened by the widget's advert: the program's own "about"
// page, written (in French, with the version) into the user's data folder
// and given as a local address. Empty when it cannot be written.
QUrl aboutPageUrl(const app::AppState& state);

// The maker's web site: the web address of the setting "WebSite" (section
// "Options") when there is one, else the about page. Only http and https
// addresses are taken from the file: it never gets to open anything else.
QUrl makerWebSite(const app::AppState& state);

}  // namespace ambrelo::gui
