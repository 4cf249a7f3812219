#pragma once

namespace ambrelo::gui {

// Runs the desktop widget: one instance per user (a second start hands its
// paths to the first and returns at once), the slide-in, then the widget
// until it closes. Returns the process exit code.
int runGui(int argc, char** argv);

}  // namespace ambrelo::gui
