// Times the HTML converter reading the send box's editor (a shown QTextEdit)
// against reading the core's document model, on the same RTF messages.
//   editor_vs_core RUNS FILE.rtf...
// Each run starts from a document the converter has not read yet: the
// editor right after an edit (its snapshot stale, as after the user typed),
// the core model freshly built. Prints the median and the fastest of RUNS per
// file and side, and the median cost of the editor's snapshot alone.
#include <QApplication>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/html/rich_text_document.h"
#include "core/html/rtf2html.h"
#include "core/html/rtf_reader.h"
#include "gui/mail/rich_text_editor.h"

namespace {

using namespace ambrelo;
using Clock = std::chrono::steady_clock;

class SilentSink : public html::MessageSink {
public:
    void show(const html::Message&) override {}
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double timeConversion(html::RichTextBox& box, std::size_t& htmlSize)
{
    SilentSink sink;
    bool warn = true;
    const auto start = Clock::now();
    htmlSize = html::Rtf2Html(box, warn, false, sink).size();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An edit that leaves the text as it was but makes the editor's snapshot stale.
void touch(gui::RichTextEditor& editor)
{
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" "));
    cursor.deletePreviousChar();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_vs_core RUNS FILE.rtf...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    for (int f = 2; f < argc; ++f) {
        std::ifstream in(argv[f], std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto text = html::readRtf(bytes.str());
        if (!text) {
            std::fprintf(stderr, "%s: %s\n", argv[f], text.error().message.c_str());
            return 1;
        }
        gui::RichTextEditor editor;
        editor.resize(700, 500);
        editor.show();
        editor.setRichText(text.value());
        QCoreApplication::processEvents();

        std::vector<double> core, viaEditor, snapshot;
        std::size_t coreHtml = 0, editorHtml = 0;
        for (int r = 0; r < runs; ++r) {
            html::RichTextDocument model(text.value());
            core.push_back(timeConversion(model, coreHtml));
            touch(editor);
            viaEditor.push_back(timeConversion(editor, editorHtml));
            touch(editor);
            const auto start = Clock::now();
            editor.richText();
            snapshot.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (coreHtml != editorHtml) {
            std::fprintf(stderr, "%s: the editor's HTML differs from the core's\n", argv[f]);
            return 1;
        }
        std::printf("%s chars=%zu core_ms=%.2f editor_ms=%.2f snapshot_ms=%.2f core_min_ms=%.2f editor_min_ms=%.2f\n",
                    argv[f], editor.Text().size(), median(core), median(viaEditor), median(snapshot), fastest(core),
                    fastest(viaEditor));
    }
    return 0;
}
