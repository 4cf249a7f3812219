#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app/app_state.h"

namespace ambrelo::convert {

class MTConnector;

// What an intake did with the paths it was given.
enum class IntakeStatus {
    Queued,         // TabDropped and WebDir are set: start the batch
    NothingQueued,  // nothing to convert; no batch starts
    Busy,           // a batch is running: the drop is refused, state untouched
};

// Names (no folder) of the visible regular files directly in `folder`,
// sorted by name; hidden files and sub-folders are left out. Empty when the
// folder cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

// Splits a raw Windows command line (quotes still in it) at every `" "`
// (quote, blank, quote). The parts keep their remaining quotes.
std::vector<std::string> SplitCommandLine(std::string_view raw);

// Creates the web-copies folder, one level only (its parent must exist).
// False when it does not exist afterwards.
bool EnsureWebDir(const std::string& webDir);

// A drop of file paths on the widget, in drop order. Called on the
// user-interface thread. Busy when a batch runs (the caller shows the busy
// message box). Otherwise clears IsCancelled and, when `dropped` is not
// empty, fills TabDropped and WebDir (a first item that is a folder is
// expanded into its files and the other items are ignored), creates the web
// folder, empties TabAttach and returns Queued, even for an empty folder.
IntakeStatus DropIntake(app::AppState& state, const std::vector<std::string>& dropped);

// The program's arguments (already split by the shell or the system). One
// argument naming a folder is taken like a dropped folder; otherwise every
// argument that is an existing file is queued, in order, and the web folder
// goes beside the first argument. An empty list or "%1" queues nothing.
// Relative paths are made absolute. Empties TabAttach when something is
// queued. Called on the user-interface thread; does not look at IsBusy.
IntakeStatus CommandeOuverture(app::AppState& state, const std::vector<std::string>& args);

// The same for the raw command-line text after the program name, as Windows
// hands it: quoted paths separated by blanks, or one folder.
IntakeStatus CommandeOuvertureRaw(app::AppState& state, std::string_view rawCommandLine);

// Claims the busy flag; false when a batch already holds it.
bool ClaimBusy(app::AppState& state);

// Starts the queued batch on the worker thread: ends the connector's current
// thread (waiting for it) and starts a fresh one when `restartThread`, else
// starts one only if none runs; then claims IsBusy and calls the thread with
// Reason 0. Returns false, starting nothing, when IsBusy was already set.
bool StartBatch(app::AppState& state, MTConnector& connector, bool restartThread);

}  // namespace ambrelo::convert
