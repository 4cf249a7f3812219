#pragma once

#include <QTextEdit>
#include <cstddef>
#include <cstdint>

#include "core/html/rich_text_box.h"
#include "core/html/rich_text_document.h"
#include "gui/mail/picture_store.h"
#include "gui/mail/position_map.h"

namespace ambrelo::gui {

// The send box's message editor: a QTextEdit that is also the RichTextBox
// the HTML converter walks, answering exactly as the core's
// RichTextDocument does for the same document.
//
// Reads are answered by a RichTextDocument snapshot of the QTextDocument,
// rebuilt only after the document changed, so that the converter's walk of
// one position at a time costs what it costs on the core model. Writes go to
// the QTextDocument through QTextCursor; the snapshot decides what they
// write (the format of replaced text, the paragraphs an alignment covers) so
// the two can never disagree on the rules.
//
// The converter's selection lives in plain-text units (a line end is two)
// and may sit inside a line end, which a QTextCursor cannot; the visible
// cursor follows it once control returns to the event loop, and a selection
// the user makes replaces it.
//
// RTF goes through the project's reader and writer only; clipboard, drops and
// pastes carry plain text, never formatting. User-interface thread only.
class RichTextEditor : public QTextEdit, public html::RichTextBox {
    Q_OBJECT
public:
    explicit RichTextEditor(QWidget* parent = nullptr);
    ~RichTextEditor() override;

    std::u16string Text() const override;
    void setText(std::u16string_view text) override;
    std::int64_t SelStart() const override;
    void setSelStart(std::int64_t start) override;
    std::int64_t SelLength() const override;
    void setSelLength(std::int64_t length) override;
    std::u16string SelText() const override;
    void setSelText(std::u16string_view text) override;
    std::uint32_t SelColor() const override;
    bool SelBold() const override;
    void setSelBold(bool on) override;
    bool SelItalic() const override;
    void setSelItalic(bool on) override;
    bool SelUnderline() const override;
    void setSelUnderline(bool on) override;
    std::string SelFontName() const override;
    float SelFontSize() const override;
    int SelAlignment() const override;
    void setSelAlignment(int alignment) override;
    std::string selLink() const override;
    bool selSuperscript() const override;
    bool selSubscript() const override;
    bool selStrikethrough() const override;
    std::string SelRTF() const override;
    std::string TextRTF() const override;
    html::Status setTextRTF(std::string_view rtf) override;
    // Reads the whole file on this thread: for a file that may be large, read
    // it into a RichTextDocument on a worker and hand it to setRichText.
    html::Status LoadFile(const std::filesystem::path& path) override;
    html::Status SaveFile(const std::filesystem::path& path, html::FileType type) const override;

    // The longest message the editor takes, in UTF-16 units: beyond it a
    // QTextEdit stops answering for seconds at every change.
    static constexpr std::size_t kMaxUnits = 1'000'000;

    // Replaces the content with `text` (from a file read elsewhere); fails,
    // changing nothing, beyond kMaxUnits.
    html::Status setRichText(const html::RichText& text);
    // The content as the converter sees it.
    const html::RichText& richText() const;

    // Empties the content ("Nouveau").
    void clearContent();
    // The clipboard commands on the selection, as plain text: "Couper" and
    // "Copier" do nothing without a selection; "Coller" replaces the
    // selection with the clipboard's text in the selection's format.
    void cutPlainText();
    void copyPlainText();
    void pastePlainText();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    QVariant loadResource(int type, const QUrl& name) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    html::RichTextDocument& model() const;
    void rebuild() const;
    void takeWidgetSelection() const;
    void keepSelection(const html::RichTextDocument& m);

    void showSelection();
    void scheduleShowSelection();
    QTextCursor documentCursor(std::size_t from, std::size_t to) const;
    template <class Change>
    void changeFormat(Change change);
    void pushFormats(std::size_t from, std::size_t to);
    void pushAlignments();
    html::Status replaceContent(const html::RichText& text, const std::string& origin);
    void render(const html::RichText& text);
    void resetTypingFormat();

    // Counts our own edits and cursor moves: the widget's signals during
    // them are not the user's.
    struct OwnChange {
        explicit OwnChange(RichTextEditor& e) : editor(e) { ++editor.m_ownChange; }
        ~OwnChange() { --editor.m_ownChange; }
        RichTextEditor& editor;
    };

    html::CharFormat m_defaultFormat;
    PictureStore m_pictures;
    mutable html::RichTextDocument m_model;
    mutable PositionMap m_positions;
    mutable std::size_t m_selStart = 0;
    mutable std::size_t m_selLength = 0;
    mutable bool m_stale = true;          // the document changed since the snapshot
    mutable bool m_selFromWidget = false; // the user moved the cursor since
    bool m_showPending = false;
    int m_ownChange = 0;
};

}  // namespace ambrelo::gui
