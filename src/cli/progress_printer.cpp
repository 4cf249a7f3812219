/*
 * Draws batch progress on a stream. On a terminal it redraws one line in place with "\r\033[K",
 * holding a 24-cell bar, the counter and the file name cut to the terminal width. Elsewhere it
 * writes one plain line per file. finish erases a drawn line so that later output starts on a
 * clean line.
 */
#include "cli/progress_printer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/terminal_text.h"
#include "core/app/paths.h"

namespace ambrelo::cli {

namespace {

std::size_t terminalColumns(std::FILE* stream) {
    winsize size{};
    // A failed query, such as on a non-terminal, or a width of 20 columns or fewer falls back to
    // 80.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 80;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += isContinuationByte(c) ? 0 : 1;
    return count;
}

}  // namespace

std::string fitToColumns(const std::string& text, std::size_t columns) {
    const std::size_t count = characterCount(text);
    if (count <= columns) return text;
    if (columns == 0) return {};
    // Keeps columns − 1 characters so that "…" fits: 10 characters into 5 columns drops 6 and
    // keeps the last 4.
    std::size_t skip = count - (columns - 1);  // characters to drop from the front
    std::size_t at = 0;
    while (at < text.size() && skip > 0) {
        ++at;
        while (at < text.size() && isContinuationByte(text[at])) ++at;
        --skip;
    }
    return "…" + text.substr(at);
}

ProgressPrinter::ProgressPrinter(std::FILE* stream)
    : m_stream(stream), m_terminal(::isatty(::fileno(stream)) != 0) {}

void ProgressPrinter::fileStarted(std::size_t index, std::size_t total, const std::string& path) {
    const std::string counter = std::to_string(index) + "/" + std::to_string(total);
    const std::string name = printable(app::GetFileName(path));
    if (!m_terminal) {
        std::fprintf(m_stream, "[%s] %s\n", counter.c_str(), name.c_str());
        std::fflush(m_stream);
        return;
    }
    constexpr std::size_t kBarWidth = 24;
    // index counts from 1, so the bar shows files already done: index 3 of 4 fills 2 × 24 / 4 = 12
    // cells.
    const std::size_t filled = total ? (index - 1) * kBarWidth / total : 0;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    const std::size_t used = kBarWidth + 2 + 1 + counter.size() + 1;
    const std::size_t columns = terminalColumns(m_stream);
    // used counts the bar, its brackets, the counter and the spaces around it; with 80 columns and
    // "3/4", the name gets 80 − 31 − 1 = 48 columns.
    const std::string shown = fitToColumns(name, columns > used + 1 ? columns - used - 1 : 0);
    std::fprintf(m_stream, "\r\033[K[%s] %s %s", bar.c_str(), counter.c_str(), shown.c_str());
    std::fflush(m_stream);
    m_drawn = true;
}

void ProgressPrinter::finish() {
    if (m_terminal && m_drawn) std::fprintf(m_stream, "\r\033[K");
    std::fflush(m_stream);
    m_drawn = false;
}

}  // namespace ambrelo::cli
