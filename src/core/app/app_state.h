#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/app/mail_contact.h"
#include "core/app/shared_list.h"

namespace ambrelo::app {

// The state the forms and the worker share for the whole run.
//
// Lists are zero-based here: entry 0 is the first path. Thread contract:
// `TabDropped` and `WebDir` are written by the user-interface thread before a
// batch starts and only read by the worker while `IsBusy` is set; the worker
// appends to `TabAttach` and `TabWebCopies`, which are locked lists;
// `IsBusy`, `IsCancelled` and `IsNotMyMail` (read by the worker at the end of
// a batch) are atomics. Everything else belongs to the
// user-interface thread.
struct AppState {
    std::string CommonDataDir;   // machine-wide settings folder, no trailing '/'
    std::string UserDataDir;     // the user's data folder, no trailing '/'

    std::vector<std::string> TabDropped;  // paths queued for the current batch
    std::string WebDir;                   // web-copies folder, trailing '/'
    SharedList TabAttach;                 // copies of the current or last batch
    SharedList TabWebCopies;              // every copy made during the run

    bool MailOpen = false;
    std::atomic<bool> IsNotMyMail{false};  // the menu may toggle it mid-batch
    bool IsLimited = false;
    bool IsErase = false;
    bool IsFirstUse = false;
    std::atomic<bool> IsBusy{false};
    std::atomic<bool> IsCancelled{false};
    bool RunInline = false;

    int WidgetWidth = 0;
    int WidgetHeight = 0;

    // The send box's character style buttons: the user's last choice, kept
    // for the whole run across openings of the send box.
    bool IsBold = false;
    bool IsItalic = false;
    bool IsUnderline = false;

    std::vector<MailContact> TabMailTo;
    std::vector<MailContact> TabMailBcc;
    bool CarnetForBcc = false;

    // The one instance of the running program. Routines take an AppState&
    // so that tests can use their own.
    static AppState& instance();
};

}  // namespace ambrelo::app
