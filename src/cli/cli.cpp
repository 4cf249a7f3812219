/*
 * Runs the program without a window. It parses the arguments, answers --help and --version, and
 * notes which paths do not exist. It then queues the rest, prepares the web-copies folder, runs
 * the batch, prints the summary and returns the exit code. runBatch either converts on the calling
 * thread or starts an MTConnector worker; in both cases it waits on a promise that the batch's
 * ended callback fulfils. A SIGINT handler is installed only while the batch runs, and it reaches
 * the shared AppState through g_cancelTarget, which runCli sets just before installing it.
 */
#include "cli/cli.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string_view>

#include "cli/batch_report.h"
#include "cli/progress_printer.h"
#include "cli/terminal_text.h"
#include "core/app/app_state.h"
#include "core/app/paths.h"
#include "core/convert/batch.h"
#include "core/convert/intake.h"
#include "core/convert/library_log.h"
#include "core/convert/mt_connector.h"
#include "core/convert/web_dir.h"
#include "core/version.h"

namespace ambrelo::cli {

namespace {

constexpr const char* kHelp =
    "Usage : ambrelo [--headless] DOSSIER | PHOTO...\n"
    "\n"
    "Crée des copies légères des photos, prêtes pour le Web : JPEG dont le plus\n"
    "petit côté mesure 1000 pixels, dans un dossier « Ambrelo_Web » à côté des\n"
    "photos (ou dans le dossier donné). Aucun fichier existant n'est remplacé.\n"
    "\n"
    "Un seul dossier : toutes ses images (sans les sous-dossiers).\n"
    "Plusieurs fichiers : les copies vont à côté du premier.\n"
    "Formats : jpg, png, tif, bmp, gif, psd, raw des appareils photo (cr2, nef,\n"
    "dng, arw, orf...), ceux des téléphones et du Web (heic, heif, avif, webp,\n"
    "jxl : leurs copies sont toujours en JPEG) et d'autres ; jpeg et tiff écrits\n"
    "en entier sont ignorés.\n"
    "\n"
    "Options :\n"
    "  --headless   sans fenêtre (le cas aussi quand aucun écran n'est disponible)\n"
    "  --verbose    détaille chaque échec avec le texte des bibliothèques d'images\n"
    "  --help       affiche cette aide\n"
    "  --version    affiche la version\n"
    "\n"
    "Ctrl-C arrête le traitement après l'image en cours.\n"
    "Code de sortie : 0 réussite, 1 au moins un fichier en échec, 2 mauvais\n"
    "usage, 130 traitement annulé.\n";

// The signal handler has no other way to reach the state; runCli sets this before installing the
// handler.
app::AppState* g_cancelTarget = nullptr;

// First Ctrl-C: stop after the current file. A second one ends at once.
extern "C" void onInterrupt(int) {
    // Only an atomic store happens here, because the handler may interrupt any code.
    if (g_cancelTarget) g_cancelTarget->IsCancelled.store(true);
    static const char kNote[] = "\nAnnulation : arrêt après l'image en cours...\n";
    // write() is used because stdio functions must not be called from a signal handler; sizeof
    // kNote − 1 leaves out the terminating NUL.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
    // Restoring the default action makes a second Ctrl-C terminate the process at once.
    std::signal(SIGINT, SIG_DFL);
}

std::vector<std::string> missingPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> missing;
    for (const std::string& path : paths) {
        // A path is missing when it is neither a file nor a folder; the list keeps command-line
        // order and duplicates.
        if (!app::FileExists(path) && !app::FolderExists(path)) missing.push_back(path);
    }
    return missing;
}

convert::BatchCallbacks callbacksFor(ProgressPrinter& progress,
                                     std::promise<convert::BatchSummary>& done) {
    convert::BatchCallbacks callbacks;
    callbacks.fileStarted = [&progress](std::size_t index, std::size_t total, const std::string& path) {
        progress.fileStarted(index, total, path);
    };
    callbacks.hideProgress = [&progress] { progress.finish(); };
    // set_value may run only once: a second ended call would throw std::future_error, and no call
    // would leave runBatch waiting in get().
    callbacks.ended = [&done](const convert::BatchSummary& summary) { done.set_value(summary); };
    return callbacks;
}

// Runs the queued batch on the worker thread (or here, when asked) and
// waits for its end.
convert::BatchSummary runBatch(app::AppState& state, bool runInline) {
    ProgressPrinter progress(stderr);
    std::promise<convert::BatchSummary> done;
    std::future<convert::BatchSummary> summary = done.get_future();
    const convert::BatchCallbacks callbacks = callbacksFor(progress, done);
    if (runInline) {
        // In inline mode the busy flag is claimed here, and Traiter runs the batch on this thread;
        // get() then returns the summary that ended set.
        convert::ClaimBusy(state);
        convert::Traiter(state, callbacks);
        return summary.get();
    }
    // The connector forwards each (reason, message) pair to MTC_ThreadCallUs. The lambda holds
    // state and callbacks by reference, and they stay alive because this function waits for the
    // summary before returning.
    convert::MTConnector connector([&](std::int32_t reason, std::int32_t message) {
        convert::MTC_ThreadCallUs(reason, message, state, callbacks);
    });
    convert::StartBatch(state, connector, false);
    convert::BatchSummary result = summary.get();
    // The worker thread is ended only after the summary has arrived.
    connector.EndThread();
    return result;
}

// Several paths are taken as files: a folder among them is not entered.
void noteIgnoredFolders(const std::vector<std::string>& paths) {
    // A single path may be a folder that gets entered; only with two or more paths are folders
    // reported as ignored.
    if (paths.size() < 2) return;
    for (const std::string& path : paths) {
        if (app::FolderExists(path)) {
            std::fprintf(stderr, "ambrelo : dossier ignoré (un seul dossier à la fois) : %s\n",
                         printable(path).c_str());
        }
    }
}

int exitCode(const convert::BatchSummary& summary, const std::vector<std::string>& missing) {
    // Cancellation wins: a cancelled batch returns 130 even when some files failed.
    if (summary.cancelled) return kExitCancelled;
    return summary.failed() > 0 || !missing.empty() ? kExitSomeFailed : kExitOk;
}

}  // namespace

CliOptions parseArguments(int argc, char** argv) {
    CliOptions options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is taken as a path because options need at least two characters; after "--"
        // everything is a path, so a file named "-x" is passed as "-- -x".
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                options.help = true;
            } else if (arg == "--version") {
                options.version = true;
            } else if (arg == "--inline") {
                options.runInline = true;
            } else if (arg == "--verbose") {
                options.verbose = true;
            } else if (arg != "--headless") {
                options.error = "option inconnue : " + std::string(arg);
                // Parsing stops at the first unknown option, so "--help --bogus" still shows help
                // while "--bogus --help" is a usage error.
                return options;
            }
            continue;
        }
        options.paths.emplace_back(arg);
    }
    if (options.paths.empty() && !options.help && !options.version) {
        options.error = "aucune photo ni aucun dossier indiqué";
    }
    return options;
}

bool wantsHeadless(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Arguments after "--" are paths, so they cannot ask for headless mode.
        if (arg == "--") break;
        if (arg == "--headless" || arg == "--help" || arg == "-h" || arg == "--version") return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty DISPLAY or WAYLAND_DISPLAY counts as no display; the program runs headless only
    // when neither variable holds a value.
    return !(x11 && *x11) && !(wayland && *wayland);
}

int runCli(int argc, char** argv) {
    const CliOptions options = parseArguments(argc, argv);
    // Help is checked before version, and both come before the usage error.
    if (options.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("Ambrelo %s\n", version());
        return kExitOk;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "ambrelo : %s\nEssayez « ambrelo --help ».\n", printable(options.error).c_str());
        return kExitUsage;
    }

    // With --verbose, library warnings go to stderr through printable as they arrive; otherwise an
    // empty handler is passed.
    if (options.verbose) {
        convert::RouteLibraryWarnings([](const std::string& message) {
            std::fprintf(stderr, "ambrelo : %s\n", printable(message).c_str());
        });
    } else {
        convert::RouteLibraryWarnings({});
    }

    app::AppState& state = app::AppState::instance();
    state.RunInline = options.runInline;
    // Missing paths are found before intake, so they are reported as failures even when nothing
    // gets queued.
    const std::vector<std::string> missing = missingPaths(options.paths);
    noteIgnoredFolders(options.paths);
    convert::BatchSummary summary;
    if (convert::CommandeOuverture(state, options.paths) == convert::IntakeStatus::Queued) {
        // A web-copies folder that cannot be prepared ends the run with code 1 before the batch
        // starts.
        if (const Result<void> ready = convert::PrepareWebDir(state.WebDir); !ready) {
            std::fprintf(stderr, "ambrelo : %s\n", printable(ready.error().message).c_str());
            return kExitSomeFailed;
        }
        g_cancelTarget = &state;
        std::signal(SIGINT, onInterrupt);
        summary = runBatch(state, options.runInline);
        // The default action is restored after the batch, so Ctrl-C during the summary ends the
        // program directly.
        std::signal(SIGINT, SIG_DFL);
    } else if (missing.empty()) {
        std::printf("Aucun fichier à traiter.\n");
        return kExitOk;
    }
    printSummary(stdout, summary, missing, options.verbose);
    return exitCode(summary, missing);
}

}  // namespace ambrelo::cli
