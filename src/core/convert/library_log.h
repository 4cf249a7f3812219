#pragma once

#include <functional>
#include <string>

namespace ambrelo::convert {

// Takes the warnings the image libraries log (libvips, libjpeg, libtiff
// through libvips, GLib) off the standard error stream, where they would
// mix English text into the program's own output. Each warning goes to
// `sink` instead, or nowhere when it is empty. Call once, early; the sink
// may be called on any thread.
void RouteLibraryWarnings(std::function<void(const std::string& message)> sink);

}  // namespace ambrelo::convert
