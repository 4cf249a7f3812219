/*
 * Sends the warnings and messages GLib logs for libvips and GLib to one replaceable callback, each
 * as a single trimmed line.
 */
#include "core/convert/library_log.h"

#include <glib.h>

namespace ambrelo::convert {

namespace {

std::function<void(const std::string&)>& sink() {
    // Function-local static, built on first use and shared by every thread; RouteLibraryWarnings
    // replaces it.
    static std::function<void(const std::string&)> instance;
    return instance;
}

void onMessage(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
    if (!sink()) return;
    // Prefixed "domain : " when the domain is known; trailing newlines and spaces are then
    // removed.
    std::string text = domain ? std::string(domain) + " : " : std::string();
    if (message) text += message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    sink()(text);
}

}  // namespace

void RouteLibraryWarnings(std::function<void(const std::string& message)> target) {
    sink() = std::move(target);
    // Information and debugging stay with GLib, which shows them only when
    // G_MESSAGES_DEBUG asks for them.
    constexpr auto kQuiet = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    for (const char* domain : {"VIPS", "GLib", "GLib-GObject", "GModule"}) {
        g_log_set_handler(domain, kQuiet, onMessage, nullptr);
    }
    // The null domain covers messages logged with no domain.
    g_log_set_handler(nullptr, kQuiet, onMessage, nullptr);
}

}  // namespace ambrelo::convert
