// Ambrelo: the widget when a display is there, the headless converter
// otherwise or when asked.

#include "cli/cli.h"
#include "core/convert/library_log.h"
#include "core/convert/temp_folder.h"

#ifdef AMBRELO_WITH_GUI
#include "gui/gui_main.h"
#endif

int main(int argc, char** argv) {
    // Before any thread or image library: they take their temporary folder
    // from here.
    ambrelo::convert::SetUpTempFolder();
#ifdef AMBRELO_WITH_GUI
    if (!ambrelo::cli::wantsHeadless(argc, argv)) {
        ambrelo::convert::RouteLibraryWarnings({});
        return ambrelo::gui::runGui(argc, argv);
    }
#endif
    return ambrelo::cli::runCli(argc, argv);
}
