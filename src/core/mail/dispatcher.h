#pragma once

#include <functional>

namespace ambrelo::mail {

// Runs work on the user-interface thread. The GUI posts to the Qt event
// loop; tests and the command line use `LoopDispatcher`. `post` may be called
// from any thread.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    virtual void post(std::function<void()> work) = 0;
};

}  // namespace ambrelo::mail
