#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace ambrelo::cli {

// Shows a batch's progress on a stream: a bar redrawn in place on a
// terminal, one plain line per file otherwise (logs, pipes).
class ProgressPrinter {
public:
    explicit ProgressPrinter(std::FILE* stream);
    void fileStarted(std::size_t index, std::size_t total, const std::string& path);
    // Clears the bar so that what follows starts on a clean line.
    void finish();

private:
    std::FILE* m_stream;
    bool m_terminal;
    bool m_drawn = false;
};

// At most `columns` characters of UTF-8 text (never cutting a character),
// with "…" in front when something was cut.
std::string fitToColumns(const std::string& text, std::size_t columns);

}  // namespace ambrelo::cli
