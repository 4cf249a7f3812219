#pragma once

#include <chrono>
#include <string>

#include "core/result.h"

namespace ambrelo::mail {

// Why a word-processor document could not be imported. The texts beside
// the codes are what the send box shows, in a warning box, as they stand.
enum WordImportError {
    kWordNotInstalled = 1,  // LibreOffice is not installed
    kWordConversionFailed,  // not a Word document, damaged, or nothing came out
    kWordTimedOut,          // LibreOffice did not finish in time
    kWordFileUnreadable,    // the document vanished or cannot be read
};

inline constexpr const char* kWordNotInstalledText =
    "Impossible d'importer ce document : aucun traitement de texte n'est installé.";
inline constexpr const char* kWordConversionFailedText =
    "Impossible d'importer ce document : ce n'est pas un document Word lisible, ou il est endommagé.";
inline constexpr const char* kWordTimedOutText =
    "Impossible d'importer ce document : le traitement de texte n'a pas répondu à temps.";
inline constexpr const char* kWordFileUnreadableText =
    "Impossible d'importer ce document : le fichier est introuvable ou illisible.";

// The text above for an error code of importWordDocument.
const char* wordImportMessage(int code);

struct WordImportOptions {
    // LibreOffice's launcher, searched in PATH when it holds no '/'.
    std::string program = "soffice";
    // A first conversion also builds LibreOffice's profile: allow for a slow
    // machine.
    std::chrono::milliseconds timeout = std::chrono::seconds(90);
    // Where the private working folder is made; empty for the system's
    // temporary folder.
    std::string tempRoot;
};

// Imports a Word document (.doc) as RTF for the editor, through LibreOffice
// run headless. The document is copied, under a name of our making, into a
// new folder that only this user can enter, together with a LibreOffice
// profile of its own (a LibreOffice the user has open is neither used nor
// disturbed); the program is started without a shell; at the time-out it is
// killed with every process it started; the folder is removed in every case.
// Only files that look like a word processor's (Word's binary formats, RTF,
// or a zipped document) are handed over. The error's message is the French
// text to show.
//
// Blocks for seconds (LibreOffice starts for each call): run it on a worker
// thread. Safe on several threads at once.
Result<std::string> importWordDocument(const std::string& path, const WordImportOptions& options = {});

}  // namespace ambrelo::mail
