#include "cli/batch_report.h"

#include "core/app/paths.h"

namespace ambrelo::cli {

using convert::BatchSummary;
using convert::FileOutcome;

std::string countOf(std::size_t n, const char* singular, const char* plural) {
    return std::to_string(n) + " " + (n > 1 ? plural : singular);
}

namespace {

std::vector<const FileOutcome*> ofKind(const BatchSummary& summary, FileOutcome::Kind kind) {
    std::vector<const FileOutcome*> files;
    for (const FileOutcome& file : summary.files) {
        if (file.kind == kind) files.push_back(&file);
    }
    return files;
}

}  // namespace

void printSummary(std::FILE* out, const BatchSummary& summary, const std::vector<std::string>& missing) {
    const std::size_t made = summary.converted();
    if (made > 0) {
        std::fprintf(out, "%s dans %s\n", countOf(made, "copie web créée", "copies web créées").c_str(),
                     summary.webDir.c_str());
    } else {
        std::fprintf(out, "Aucune copie web créée.\n");
    }

    std::vector<const FileOutcome*> warned;
    for (const FileOutcome* file : ofKind(summary, FileOutcome::Kind::Converted)) {
        if (!file->warning.empty()) warned.push_back(file);
    }
    if (!warned.empty()) {
        std::fprintf(out, "%s :\n", countOf(warned.size(), "avertissement", "avertissements").c_str());
        for (const FileOutcome* file : warned) {
            std::fprintf(out, "  %s : %s\n", file->source.c_str(), file->warning.c_str());
        }
    }

    const auto passed = ofKind(summary, FileOutcome::Kind::PassedOver);
    if (!passed.empty()) {
        std::fprintf(out, "%s (pas une image d'un format connu) :\n",
                     countOf(passed.size(), "fichier ignoré", "fichiers ignorés").c_str());
        for (const FileOutcome* file : passed) std::fprintf(out, "  %s\n", app::GetFileName(file->source).c_str());
    }

    const auto failed = ofKind(summary, FileOutcome::Kind::Failed);
    if (!failed.empty() || !missing.empty()) {
        std::fprintf(out, "%s :\n", countOf(failed.size() + missing.size(), "échec", "échecs").c_str());
        for (const FileOutcome* file : failed) {
            std::fprintf(out, "  %s : %s\n", file->source.c_str(), file->reason.c_str());
        }
        for (const std::string& path : missing) std::fprintf(out, "  %s : fichier introuvable\n", path.c_str());
    }

    if (summary.cancelled) {
        std::fprintf(out, "Traitement annulé : %s.\n",
                     countOf(summary.files.size(), "fichier traité", "fichiers traités").c_str());
    }
}

}  // namespace ambrelo::cli
