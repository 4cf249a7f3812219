/*
 * Prints the end-of-batch report in French. It gives a count of copies made, then the converted
 * files that carry a warning, the files passed over, the failures together with paths that did not
 * exist, and a cancellation line. ofKind picks the outcomes of one kind in batch order, and
 * countOf chooses the word form. Every path and message goes through printable before it reaches
 * the stream.
 */
#include "cli/batch_report.h"

#include "cli/terminal_text.h"
#include "core/app/paths.h"

namespace ambrelo::cli {

using convert::BatchSummary;
using convert::FileOutcome;

std::string countOf(std::size_t n, const char* singular, const char* plural) {
    // Only counts above one take the plural, so 0 and 1 both read singular: countOf(0, "échec",
    // "échecs") gives "0 échec".
    return std::to_string(n) + " " + (n > 1 ? plural : singular);
}

namespace {

// The pointers point into summary.files, so they stay valid only while that summary lives
// unchanged.
std::vector<const FileOutcome*> ofKind(const BatchSummary& summary, FileOutcome::Kind kind) {
    std::vector<const FileOutcome*> files;
    for (const FileOutcome& file : summary.files) {
        if (file.kind == kind) files.push_back(&file);
    }
    return files;
}

// One line per line of the libraries' text, under the failure it explains.
void printDetail(std::FILE* out, const std::string& detail) {
    std::size_t start = 0;
    while (start < detail.size()) {
        std::size_t end = detail.find('\n', start);
        if (end == std::string::npos) end = detail.size();
        // Empty lines, such as the one between two consecutive '\n', are skipped; each kept line
        // is indented six spaces so it sits under its failure.
        if (end > start) std::fprintf(out, "      %s\n", printable(detail.substr(start, end - start)).c_str());
        // A trailing '\n' sets start to detail.size(), which ends the loop without printing an
        // empty line.
        start = end + 1;
    }
}

}  // namespace

void printSummary(std::FILE* out, const BatchSummary& summary, const std::vector<std::string>& missing,
                  bool verbose) {
    const std::size_t made = summary.converted();
    if (made > 0) {
        std::fprintf(out, "%s dans %s\n", countOf(made, "copie web créée", "copies web créées").c_str(),
                     printable(summary.webDir).c_str());
    } else {
        std::fprintf(out, "Aucune copie web créée.\n");
    }

    std::vector<const FileOutcome*> warned;
    // Only converted outcomes are searched for warnings, so a warning on any other kind is not
    // printed.
    for (const FileOutcome* file : ofKind(summary, FileOutcome::Kind::Converted)) {
        if (!file->warning.empty()) warned.push_back(file);
    }
    if (!warned.empty()) {
        std::fprintf(out, "%s :\n", countOf(warned.size(), "avertissement", "avertissements").c_str());
        for (const FileOutcome* file : warned) {
            std::fprintf(out, "  %s : %s\n", printable(file->source).c_str(), printable(file->warning).c_str());
        }
    }

    const auto passed = ofKind(summary, FileOutcome::Kind::PassedOver);
    if (!passed.empty()) {
        std::fprintf(out, "%s (pas une image d'un format connu) :\n",
                     countOf(passed.size(), "fichier ignoré", "fichiers ignorés").c_str());
        // Passed-over files show only their file name, whereas warnings and failures show the full
        // source path.
        for (const FileOutcome* file : passed) std::fprintf(out, "  %s\n", printable(app::GetFileName(file->source)).c_str());
    }

    const auto failed = ofKind(summary, FileOutcome::Kind::Failed);
    if (!failed.empty() || !missing.empty()) {
        // Missing paths count as failures: 2 failed files and 1 missing path print "3 échecs".
        std::fprintf(out, "%s :\n", countOf(failed.size() + missing.size(), "échec", "échecs").c_str());
        for (const FileOutcome* file : failed) {
            std::fprintf(out, "  %s : %s\n", printable(file->source).c_str(), printable(file->reason).c_str());
            // The detail is shown only with --verbose, and only when it says more than the reason
            // already printed on the line.
            if (verbose && file->detail != file->reason) printDetail(out, file->detail);
        }
        for (const std::string& path : missing) std::fprintf(out, "  %s : fichier introuvable\n", printable(path).c_str());
    }

    if (summary.cancelled) {
        // The count covers every outcome recorded before the stop, whatever its kind.
        std::fprintf(out, "Traitement annulé : %s.\n",
                     countOf(summary.files.size(), "fichier traité", "fichiers traités").c_str());
    }
}

}  // namespace ambrelo::cli
