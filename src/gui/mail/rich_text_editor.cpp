#include "gui/mail/rich_text_editor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <cmath>

#include "core/html/rtf_reader.h"
#include "gui/mail/rich_text_formats.h"
#include "gui/mail/rich_text_inserter.h"
#include "gui/mail/rich_text_snapshot.h"

namespace ambrelo::gui {

RichTextEditor::RichTextEditor(QWidget* parent) : QTextEdit(parent)
{
    setAccessibleName(QStringLiteral("Message"));
    setAcceptRichText(false);
    // A message is written on white paper in the colours it will be mailed
    // in, whatever the look of the window around it.
    QPalette paper = palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    setPalette(paper);
    QFont font(QString::fromStdString(m_defaultFormat.fontName));
    font.setPointSizeF(m_defaultFormat.halfPoints / 2.0);
    document()->setDefaultFont(font);
    m_model.setDefaultFormat(m_defaultFormat);
    resetTypingFormat();

    connect(document(), &QTextDocument::contentsChange, this, [this] { m_stale = true; });
    const auto userMoved = [this] {
        if (m_ownChange == 0) {
            m_selFromWidget = true;
            m_showPending = false;
        }
    };
    connect(this, &QTextEdit::cursorPositionChanged, this, userMoved);
    connect(this, &QTextEdit::selectionChanged, this, userMoved);
}

RichTextEditor::~RichTextEditor()
{
    // QTextEdit tears the document down after our members are gone.
    disconnect(document(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

// --- the snapshot and the selection ----------------------------------------

html::RichTextDocument& RichTextEditor::model() const
{
    if (m_stale) {
        rebuild();
    }
    if (m_selFromWidget) {
        takeWidgetSelection();
    }
    return m_model;
}

void RichTextEditor::rebuild() const
{
    RichTextSnapshot snapshot = RichTextSnapshot::of(*document(), m_pictures, m_defaultFormat);
    m_model = html::RichTextDocument(std::move(snapshot.text));
    m_model.setDefaultFormat(m_defaultFormat);
    m_positions = std::move(snapshot.positions);
    m_stale = false;
    m_model.setSelStart(std::int64_t(m_selStart));
    m_model.setSelLength(std::int64_t(m_selLength));
    m_selStart = std::size_t(m_model.SelStart());
    m_selLength = std::size_t(m_model.SelLength());
}

void RichTextEditor::takeWidgetSelection() const
{
    m_selFromWidget = false;
    const QTextCursor cursor = textCursor();
    const std::size_t start = m_positions.textPosition(std::size_t(cursor.selectionStart()));
    const std::size_t end = m_positions.textPosition(std::size_t(cursor.selectionEnd()));
    if (start == m_selStart && end - start == m_selLength) {
        return;   // unchanged: a pending typing format stays
    }
    m_model.setSelStart(std::int64_t(start));
    m_model.setSelLength(std::int64_t(end - start));
    m_selStart = std::size_t(m_model.SelStart());
    m_selLength = std::size_t(m_model.SelLength());
}

void RichTextEditor::keepSelection(const html::RichTextDocument& m)
{
    m_selStart = std::size_t(m.SelStart());
    m_selLength = std::size_t(m.SelLength());
}

QTextCursor RichTextEditor::documentCursor(std::size_t from, std::size_t to) const
{
    QTextCursor cursor(document());
    cursor.setPosition(int(m_positions.documentPosition(from)));
    cursor.setPosition(int(m_positions.documentPosition(to)), QTextCursor::KeepAnchor);
    return cursor;
}

// The converter moves the selection at every position: the visible cursor
// follows once, when control returns to the event loop.
void RichTextEditor::scheduleShowSelection()
{
    if (m_showPending) {
        return;
    }
    m_showPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_showPending) {
            showSelection();
        }
    });
}

void RichTextEditor::showSelection()
{
    m_showPending = false;
    model();
    const QTextCursor wanted = documentCursor(m_selStart, m_selStart + m_selLength);
    const QTextCursor current = textCursor();
    if (current.selectionStart() == wanted.selectionStart() && current.selectionEnd() == wanted.selectionEnd()) {
        return;   // keeps the cursor's typing format
    }
    OwnChange own(*this);
    setTextCursor(wanted);
}

// --- reads -----------------------------------------------------------------

std::u16string RichTextEditor::Text() const { return model().Text(); }
std::int64_t RichTextEditor::SelStart() const { return model().SelStart(); }
std::int64_t RichTextEditor::SelLength() const { return model().SelLength(); }
std::u16string RichTextEditor::SelText() const { return model().SelText(); }
std::uint32_t RichTextEditor::SelColor() const { return model().SelColor(); }
bool RichTextEditor::SelBold() const { return model().SelBold(); }
bool RichTextEditor::SelItalic() const { return model().SelItalic(); }
bool RichTextEditor::SelUnderline() const { return model().SelUnderline(); }
std::string RichTextEditor::SelFontName() const { return model().SelFontName(); }
float RichTextEditor::SelFontSize() const { return model().SelFontSize(); }
int RichTextEditor::SelAlignment() const { return model().SelAlignment(); }
std::string RichTextEditor::selLink() const { return model().selLink(); }
bool RichTextEditor::selSuperscript() const { return model().selSuperscript(); }
bool RichTextEditor::selSubscript() const { return model().selSubscript(); }
bool RichTextEditor::selStrikethrough() const { return model().selStrikethrough(); }
std::string RichTextEditor::SelRTF() const { return model().SelRTF(); }
std::string RichTextEditor::TextRTF() const { return model().TextRTF(); }
const html::RichText& RichTextEditor::richText() const { return model().document(); }

html::Status RichTextEditor::SaveFile(const std::filesystem::path& path, html::FileType type) const
{
    return model().SaveFile(path, type);
}

// --- selection writes --------------------------------------------------------

void RichTextEditor::setSelStart(std::int64_t start)
{
    html::RichTextDocument& m = model();
    m.setSelStart(start);
    keepSelection(m);
    scheduleShowSelection();
}

void RichTextEditor::setSelLength(std::int64_t length)
{
    html::RichTextDocument& m = model();
    m.setSelLength(length);
    keepSelection(m);
    scheduleShowSelection();
}

// The snapshot replaces the selection first: its units and their format are
// what the document receives.
void RichTextEditor::setSelText(std::u16string_view text)
{
    html::RichTextDocument& m = model();
    QTextCursor cursor = documentCursor(m_selStart, m_selStart + m_selLength);
    const std::size_t from = m_selStart;
    m.setSelText(text);
    const std::size_t to = std::size_t(m.SelStart());
    {
        OwnChange own(*this);
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        insertRichText(cursor, m.document(), from, to, m_pictures);
        pushAlignments();   // paragraphs merged or split: one undo step with the text
        cursor.endEditBlock();
    }
    m_stale = true;
    m_selStart = to;
    m_selLength = 0;
    scheduleShowSelection();
}

// --- format writes -----------------------------------------------------------

template <class Change>
void RichTextEditor::changeFormat(Change change)
{
    html::RichTextDocument& m = model();
    change(m);
    if (m_selLength > 0) {
        pushFormats(m_selStart, m_selStart + m_selLength);
        return;
    }
    // A caret: the text typed next takes the new format, here as in the
    // snapshot; the charset stays the cursor's own.
    html::CharFormat typing;
    typing.fontName = m.SelFontName();
    typing.halfPoints = int(std::lround(m.SelFontSize() * 2.0f));
    typing.color = m.SelColor();
    typing.bold = m.SelBold();
    typing.italic = m.SelItalic();
    typing.underline = m.SelUnderline();
    QTextCharFormat format = toQtFormat(typing);
    format.clearProperty(kCharsetProperty);
    showSelection();
    OwnChange own(*this);
    mergeCurrentCharFormat(format);
}

// Gives units [from, to) of the document the formats the snapshot holds.
void RichTextEditor::pushFormats(std::size_t from, std::size_t to)
{
    const html::RichText& text = m_model.document();
    OwnChange own(*this);
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (std::size_t i = from; i < to;) {
        std::size_t j = i + 1;
        while (j < to && text.formatId(j) == text.formatId(i)) {
            ++j;
        }
        QTextCursor run = documentCursor(i, j);
        run.mergeCharFormat(toQtFormat(text.format(i)));
        i = j;
    }
    edit.endEditBlock();
    m_stale = true;
}

// Aligns every paragraph of the document as the snapshot's paragraph that
// holds the same text.
void RichTextEditor::pushAlignments()
{
    const html::RichText& text = m_model.document();
    std::size_t at = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && at < text.size(); block = block.next()) {
        const Qt::Alignment wanted = toQtAlignment(text.alignment(at));
        if (fromQtAlignment(block.blockFormat().alignment()) != text.alignment(at)) {
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setAlignment(wanted);
            cursor.setBlockFormat(format);
        }
        at += std::size_t(block.length() - 1) + 2;
    }
    m_stale = true;
}

void RichTextEditor::setSelBold(bool on)
{
    changeFormat([on](html::RichTextDocument& m) { m.setSelBold(on); });
}

void RichTextEditor::setSelItalic(bool on)
{
    changeFormat([on](html::RichTextDocument& m) { m.setSelItalic(on); });
}

void RichTextEditor::setSelUnderline(bool on)
{
    changeFormat([on](html::RichTextDocument& m) { m.setSelUnderline(on); });
}

void RichTextEditor::setSelAlignment(int alignment)
{
    if (alignment < 0 || alignment > 2) {
        return;
    }
    html::RichTextDocument& m = model();
    m.setSelAlignment(alignment);
    OwnChange own(*this);
    QTextCursor caret = documentCursor(m_selStart, m_selStart);
    caret.beginEditBlock();
    pushAlignments();
    // The paragraph of the caret too, even an empty one, so that what is
    // typed there next takes the alignment the user just chose.
    if (m_selLength == 0) {
        QTextBlockFormat format = caret.blockFormat();
        format.setAlignment(toQtAlignment(html::Alignment(alignment)));
        caret.setBlockFormat(format);
    }
    caret.endEditBlock();
}

// --- whole content -----------------------------------------------------------

void RichTextEditor::render(const html::RichText& text)
{
    {
        OwnChange own(*this);
        document()->setUndoRedoEnabled(false);
        document()->clear();
        m_pictures.clear();
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        QTextBlockFormat first;
        first.setAlignment(toQtAlignment(text.empty() ? html::Alignment::Left : text.alignment(0)));
        cursor.setBlockFormat(first);
        cursor.setBlockCharFormat(toQtFormat(text.empty() ? m_defaultFormat : text.format(0)));
        insertRichText(cursor, text, 0, text.size(), m_pictures);
        cursor.endEditBlock();
        document()->setUndoRedoEnabled(true);
        setTextCursor(QTextCursor(document()));
        resetTypingFormat();
    }
    m_stale = true;
    m_selStart = m_selLength = 0;
    m_selFromWidget = false;
    m_showPending = false;
}

void RichTextEditor::resetTypingFormat()
{
    OwnChange own(*this);
    if (document()->isEmpty()) {
        setCurrentCharFormat(toQtFormat(m_defaultFormat));
    }
}

html::Status RichTextEditor::replaceContent(const html::RichText& text, const std::string& origin)
{
    if (text.size() > kMaxUnits) {
        std::string message = "Le message est trop long pour l'éditeur (plus d'un million de caractères)";
        return html::Error{html::ErrorCode::TooLarge, origin.empty() ? message + "." : message + " : " + origin};
    }
    render(text);
    return html::Done{};
}

html::Status RichTextEditor::setRichText(const html::RichText& text) { return replaceContent(text, {}); }

// Text too long for the editor is cut at kMaxUnits, as a text box with a
// length limit does: this setter cannot fail.
void RichTextEditor::setText(std::u16string_view text)
{
    html::RichTextDocument fresh;
    fresh.setDefaultFormat(m_defaultFormat);
    fresh.setText(text.substr(0, kMaxUnits));
    render(fresh.document());
}

void RichTextEditor::clearContent() { setText(u""); }

html::Status RichTextEditor::setTextRTF(std::string_view rtf)
{
    auto text = html::readRtf(rtf);
    if (!text) {
        return text.error();
    }
    return replaceContent(text.value(), {});
}

html::Status RichTextEditor::LoadFile(const std::filesystem::path& path)
{
    html::RichTextDocument fresh;
    fresh.setDefaultFormat(m_defaultFormat);
    if (html::Status loaded = fresh.LoadFile(path); !loaded) {
        return loaded;
    }
    return replaceContent(fresh.document(), path.string());
}

// --- clipboard, drops and keys ---------------------------------------------

void RichTextEditor::cutPlainText()
{
    if (m_showPending) {
        showSelection();
    }
    cut();
}

void RichTextEditor::copyPlainText()
{
    if (m_showPending) {
        showSelection();
    }
    copy();
}

void RichTextEditor::pastePlainText()
{
    if (m_showPending) {
        showSelection();
    }
    paste();
}

bool RichTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source != nullptr && source->hasText();
}

// Pastes and drops: the text only, in the format of the place it goes to.
// A drop may arrive inside the widget's own edit block, before the
// document has told anyone of its changes: read it afresh.
void RichTextEditor::insertFromMimeData(const QMimeData* source)
{
    if (!canInsertFromMimeData(source)) {
        return;
    }
    m_stale = true;
    m_selFromWidget = true;
    m_showPending = false;
    setSelText(source->text().left(qsizetype(kMaxUnits)).toStdU16String());
}

// The real characters go to the clipboard: the "?" the converter reads for
// characters outside the system code page would lose them.
QMimeData* RichTextEditor::createMimeDataFromSelection() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ObjectReplacementCharacter, QLatin1Char(' '));
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}

// The message's pictures are given to the document when it is loaded; a
// name the document asks for beyond them is never looked up as a file.
QVariant RichTextEditor::loadResource(int, const QUrl&)
{
    return {};
}

void RichTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (m_showPending) {
        showSelection();
    }
    // Shift+Enter would put a line break inside a paragraph, which a
    // message's line ends do not know: every line end starts a paragraph.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_showPending) {
        showSelection();
    }
    QTextEdit::inputMethodEvent(event);
}

void RichTextEditor::mousePressEvent(QMouseEvent* event)
{
    m_showPending = false;   // the user's click decides where the cursor goes
    QTextEdit::mousePressEvent(event);
}

void RichTextEditor::focusInEvent(QFocusEvent* event)
{
    if (m_showPending) {
        showSelection();
    }
    QTextEdit::focusInEvent(event);
}

}  // namespace ambrelo::gui
