/*
 * Maps an error code to the short French text a user reads, by a linear search of one constant
 * table that pairs engine, LibRaw and save codes with a reason. Several codes share one text
 * through the named constants below. A code missing from the table falls back by its sign: a
 * negative code reads as a damaged file, any other as a conversion that could not be done.
 */
#include "core/convert/failure_reason.h"

#include <libraw/libraw_const.h>

#include <array>

#include "core/convert/image_engine.h"
#include "core/convert/name_claim.h"

namespace ambrelo::convert {

namespace {

// Shared texts, named so that codes which mean the same thing to a user (a missing file, a read
// error, closed input) show the same words.
constexpr const char* kUnreadable = "fichier illisible";
constexpr const char* kDamaged = "fichier endommagé";
constexpr const char* kUnknownFormat = "format d'image inconnu";
constexpr const char* kTooLarge = "image trop grande";
constexpr const char* kNoSpace = "plus de place sur le disque";
constexpr const char* kNoPermission = "permission refusée";
constexpr const char* kNameTooLong = "nom de fichier trop long";

struct Reason {
    int code;
    const char* text;
};

// The table is searched front to back, so if a code were listed twice only its first entry would
// count. The order otherwise does not matter.
constexpr std::array kReasons{
    Reason{kEngineFileMissing, kUnreadable},
    Reason{kEngineReadFailed, kUnreadable},
    Reason{kEngineFileEmpty, "fichier vide"},
    Reason{kEngineNoPermission, kNoPermission},
    Reason{kEngineDecodeFailed, kDamaged},
    Reason{kEngineUnknownFormat, kUnknownFormat},
    Reason{kEngineImageTooLarge, kTooLarge},
    Reason{kEngineFileTooLarge, kTooLarge},
    Reason{kEngineUnavailable, "bibliothèque d'images indisponible"},
    Reason{LIBRAW_FILE_UNSUPPORTED, kUnknownFormat},
    Reason{LIBRAW_IO_ERROR, kUnreadable},
    Reason{LIBRAW_INPUT_CLOSED, kUnreadable},
    Reason{LIBRAW_UNSUFFICIENT_MEMORY, kTooLarge},
    Reason{LIBRAW_TOO_BIG, kTooLarge},
    Reason{LIBRAW_MEMPOOL_OVERFLOW, kTooLarge},
    Reason{LIBRAW_DATA_ERROR, kDamaged},
    Reason{LIBRAW_UNSPECIFIED_ERROR, kDamaged},
    Reason{kSaveNoSpace, kNoSpace},
    Reason{kSaveNoPermission, kNoPermission},
    Reason{kSaveNameTooLong, kNameTooLong},
    Reason{kSaveNoFolder, "dossier des copies introuvable"},
    Reason{kSaveNoFreeName, "aucun nom libre pour la copie"},
};

}  // namespace

std::string FailureReason(int code) {
    for (const Reason& reason : kReasons) {
        if (reason.code == code) return reason.text;
    }
    return code < 0 ? kDamaged : "conversion impossible";
}

}  // namespace ambrelo::convert
