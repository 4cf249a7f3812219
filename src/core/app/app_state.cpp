/*
 * Function-local static: created on the first call, then reused.
 */
#include "core/app/app_state.h"

namespace ambrelo::app {

AppState& AppState::instance() {
    static AppState state;
    return state;
}

}  // namespace ambrelo::app
