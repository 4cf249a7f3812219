/*
 * Checks, and creates when needed, the folder that web copies are written to, and turns any
 * obstacle into a French sentence. PrepareWebDir strips trailing separators, asks problemWith for
 * a cause, and wraps a non-empty cause in an error with code 1. problemWith inspects the path
 * itself with lstat, following a link once with stat, then checks access; when the path is absent
 * it checks the parent and creates one level with mkdir. writeRefusal turns the errno of a failed
 * access or mkdir into a cause that names the folder concerned.
 */
#include "core/convert/web_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/app/paths.h"

namespace ambrelo::convert {

namespace {

std::string quoted(const std::string& path) { return "« " + path + " »"; }

// Strips every trailing '/' or app::kPathSep but keeps at least one character, so a root such as
// "/" stays "/" instead of becoming empty.
std::string withoutTrailingSep(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == app::kPathSep)) path.pop_back();
    return path;
}

// Why nothing can be written in `folder` (an existing folder), for `error`.
std::string writeRefusal(const std::string& folder, int error) {
    switch (error) {
    case EROFS: return "le support de " + quoted(folder) + " est en lecture seule";
    case EACCES: case EPERM: return "le dossier " + quoted(folder) + " est protégé en écriture";
    case ENOSPC: case EDQUOT: return "plus de place sur le disque";
    case ENAMETOOLONG: return "chemin trop long";
    default: return std::strerror(error);
    }
}

// The cause, or empty when the folder is ready.
std::string problemWith(const std::string& dir) {
    // The parent is worked out first because the absent-path branch names it in messages and
    // passes it to writeRefusal, since the parent is what refuses a failed mkdir.
    const std::string parent = withoutTrailingSep(app::GetFolderPart(dir));
    struct stat info {};
    if (::lstat(dir.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            struct stat target {};
            // stat follows the link, so a failure here means the link's target is gone.
            if (::stat(dir.c_str(), &target) != 0) {
                return "c'est un lien vers un emplacement qui n'existe pas";
            }
            if (!S_ISDIR(target.st_mode)) return "c'est un lien vers un fichier, pas vers un dossier";
        } else if (!S_ISDIR(info.st_mode)) {
            return "un fichier porte déjà ce nom";
        }
        // Creating files inside a folder needs both write and search permission; the errno left by
        // access picks the wording.
        if (::access(dir.c_str(), W_OK | X_OK) != 0) return writeRefusal(withoutTrailingSep(dir), errno);
        return {};
    }
    // errno still holds lstat's failure here, so a name that is too long is reported before the
    // parent is looked at.
    if (errno == ENAMETOOLONG) return "chemin trop long";
    struct stat parentInfo {};
    if (::stat(parent.c_str(), &parentInfo) != 0) return "le dossier " + quoted(parent) + " n'existe pas";
    if (!S_ISDIR(parentInfo.st_mode)) return quoted(parent) + " n'est pas un dossier";
    // Mode 0777 is narrowed by the process umask; EEXIST counts as success because the folder may
    // have appeared between lstat and mkdir.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return writeRefusal(parent, errno);
    return {};
}

}  // namespace

Result<void> PrepareWebDir(const std::string& webDir) {
    const std::string dir = withoutTrailingSep(webDir);
    const std::string cause = problemWith(dir);
    if (cause.empty()) return {};
    return makeError(1, "Impossible d'enregistrer les copies web dans " + quoted(dir) + " : " + cause + ".");
}

}  // namespace ambrelo::convert
