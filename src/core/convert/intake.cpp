/*
 * Turns dropped paths and program arguments into a conversion queue. Each intake resets
 * IsCancelled, fills AppState's TabDropped with full file paths and WebDir with the web folder
 * beside them, creates that folder and empties TabAttach. A folder is expanded through ListFolder
 * into its visible regular files. StartBatch then hands the queue to the connector's worker
 * thread, claiming IsBusy atomically so only one batch runs.
 */
#include "core/convert/intake.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/app/data_dirs.h"
#include "core/app/paths.h"
#include "core/convert/mt_connector.h"

namespace ambrelo::convert {

namespace fs = std::filesystem;
using app::AppState;
using app::kPathSep;

namespace {

// Appends kPathSep unless the path already ends in '/' or kPathSep, so a folder given either way
// yields one separator; an empty path becomes the separator alone.
std::string withTrailingSep(std::string path) {
    if (path.empty() || (path.back() != '/' && path.back() != kPathSep)) path += kPathSep;
    return path;
}

std::string webDirIn(const std::string& folderWithSep) {
    return folderWithSep + app::kWebFolderName + kPathSep;
}

std::string removeQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '"') out += c;
    }
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool isHidden(const std::string& name) {
    return !name.empty() && name.front() == '.';
}

// Byte order would put every capital first; people expect names sorted the
// way a file manager shows them.
bool byName(const std::string& a, const std::string& b) {
    // Compares lower-cased copies, so "a.jpg" sorts before "B.jpg"; names equal apart from case
    // fall back to byte order, which keeps the ordering strict for std::sort and the result
    // repeatable.
    const std::string la = app::lowerAscii(a);
    const std::string lb = app::lowerAscii(b);
    return la != lb ? la < lb : a < b;
}

// A dropped or named folder: the web folder inside it, its files queued.
void queueFolder(AppState& state, const std::string& folder) {
    const std::string prefix = withTrailingSep(folder);
    state.WebDir = webDirIn(prefix);
    // Created before the listing; being a folder, it never shows up among the regular files
    // ListFolder returns.
    EnsureWebDir(state.WebDir);
    state.TabDropped.clear();
    for (const std::string& name : ListFolder(folder)) state.TabDropped.push_back(prefix + name);
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    const fs::path abs = fs::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

}  // namespace

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // An error opening the folder or advancing ends the loop, keeping the names found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (!isHidden(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), byName);
    return names;
}

std::vector<std::string> SplitCommandLine(std::string_view raw) {
    static constexpr std::string_view kSeparator = "\" \"";
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        // For '"a b" "c"' the parts are '"a b' and 'c"'; text without the separator, even empty
        // text, gives one part, so the result is never empty.
        const std::size_t at = raw.find(kSeparator, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(raw.substr(start, at - start));
        start = at + kSeparator.size();
    }
    parts.emplace_back(raw.substr(start));
    return parts;
}

bool EnsureWebDir(const std::string& webDir) {
    if (app::FolderExists(webDir)) return true;
    std::error_code ec;
    fs::create_directory(webDir, ec);
    return app::FolderExists(webDir);
}

IntakeStatus DropIntake(AppState& state, const std::vector<std::string>& dropped) {
    // Checked before anything is written, so a refused drop leaves IsCancelled and the queue as
    // they were.
    if (state.IsBusy.load()) return IntakeStatus::Busy;
    state.IsCancelled = false;
    if (dropped.empty()) return IntakeStatus::NothingQueued;

    const std::string& first = dropped.front();
    if (app::FolderExists(first)) {
        queueFolder(state, first);
    } else {
        // Dropped files are queued as given, without checking that they exist, and the web folder
        // goes beside the first one.
        state.TabDropped = dropped;
        state.WebDir = webDirIn(app::GetFolderPart(first));
        EnsureWebDir(state.WebDir);
    }
    state.TabAttach.clear();
    return IntakeStatus::Queued;
}

IntakeStatus CommandeOuverture(AppState& state, const std::vector<std::string>& args) {
    state.IsCancelled = false;
    if (args.empty() || (args.size() == 1 && (args[0].empty() || args[0] == "%1"))) {
        return IntakeStatus::NothingQueued;
    }
    if (args.size() == 1 && app::FolderExists(args[0])) {
        queueFolder(state, absolute(args[0]));
    } else {
        // The web folder goes beside the first argument even when that argument is not an existing
        // file.
        state.WebDir = webDirIn(app::GetFolderPart(absolute(args[0])));
        state.TabDropped.clear();
        for (const std::string& arg : args) {
            // Existence is checked on the argument as given, but its absolute form is queued.
            if (app::FileExists(arg)) state.TabDropped.push_back(absolute(arg));
        }
        // Only made when there is something to put in it: a mistyped path
        // leaves no stray folder behind.
        if (!state.TabDropped.empty()) EnsureWebDir(state.WebDir);
    }
    // Unlike DropIntake, an empty folder here reports NothingQueued.
    if (state.TabDropped.empty()) return IntakeStatus::NothingQueued;
    state.TabAttach.clear();
    return IntakeStatus::Queued;
}

IntakeStatus CommandeOuvertureRaw(AppState& state, std::string_view rawCommandLine) {
    state.IsCancelled = false;
    rawCommandLine = trimBlanks(rawCommandLine);
    // Quotes are removed from the whole line first, to test whether it names a single folder,
    // possibly one with blanks in its name.
    const std::string whole = removeQuotes(rawCommandLine);
    if (whole.empty() || whole == "%1") return IntakeStatus::NothingQueued;

    if (app::FolderExists(whole)) {
        queueFolder(state, whole);
    } else {
        const std::vector<std::string> parts = SplitCommandLine(rawCommandLine);
        // Here the web folder is created before any file is checked, and queued paths are not made
        // absolute.
        state.WebDir = webDirIn(removeQuotes(app::GetFolderPart(parts.front())));
        EnsureWebDir(state.WebDir);
        state.TabDropped.clear();
        for (const std::string& part : parts) {
            std::string path = removeQuotes(part);
            if (app::FileExists(path)) state.TabDropped.push_back(std::move(path));
        }
    }
    if (state.TabDropped.empty()) return IntakeStatus::NothingQueued;
    state.TabAttach.clear();
    return IntakeStatus::Queued;
}

bool ClaimBusy(AppState& state) {
    bool expected = false;
    return state.IsBusy.compare_exchange_strong(expected, true);
}

bool StartBatch(AppState& state, MTConnector& connector, bool restartThread) {
    if (restartThread) connector.EndThread();
    connector.StartThread();
    // When the claim fails the thread stays started but no call is queued.
    if (!ClaimBusy(state)) return false;
    connector.CallThread(0, 0);
    return true;
}

}  // namespace ambrelo::convert
