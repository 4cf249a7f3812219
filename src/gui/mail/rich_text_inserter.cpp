/*
 * Writes units [from, to) of a RichText into a QTextDocument at a cursor. A two-unit line end
 * becomes a new paragraph, and a picture unit becomes an image registered with the PictureStore.
 * Other units go in as runs of text that share one format, and each format id is converted to a
 * QTextCharFormat once per call.
 */
#include "gui/mail/rich_text_inserter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <unordered_map>

#include "gui/mail/picture_store.h"
#include "gui/mail/rich_text_formats.h"

namespace ambrelo::gui {
namespace {

bool endsRun(char16_t u)
{
    // A text run stops before these units so that line ends and pictures reach their own branches
    // of insert.
    return u == u'\r' || u == u'\n' || u == html::kPictureUnit;
}

// QTextCursor::insertText turns these into paragraphs or frames.
QString textForQt(std::u16string_view units)
{
    QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) {
            // Each unit is swapped one for one, so the run keeps its length in characters.
            c = QChar::ReplacementCharacter;
        }
    }
    return text;
}

class Inserter {
public:
    Inserter(QTextCursor& cursor, const html::RichText& text, PictureStore& pictures)
        : m_cursor(cursor), m_text(text), m_pictures(pictures)
    {
    }

    void insert(std::size_t from, std::size_t to)
    {
        const std::u16string& units = m_text.units();
        for (std::size_t i = from; i < to;) {
            // This test runs before the lone CR/LF branch, so only a pair that the RichText
            // reports as a line end becomes a paragraph.
            if (m_text.isLineEnd(i)) {
                lineEnd(i);
                i += 2;
            } else if (units[i] == html::kPictureUnit) {
                picture(i);
                ++i;
            } else if (units[i] == u'\r' || units[i] == u'\n') {
                // A CR or LF outside a line end still takes one character, the replacement
                // character, in its own format.
                m_cursor.insertText(QString(QChar::ReplacementCharacter), format(i));
                ++i;
            } else {
                std::size_t j = i + 1;
                // For example, "ab\r\ncd" in one format is inserted as "ab", then a new paragraph,
                // then "cd".
                while (j < to && !endsRun(units[j]) && m_text.formatId(j) == m_text.formatId(i)) {
                    ++j;
                }
                m_cursor.insertText(textForQt(std::u16string_view(units).substr(i, j - i)), format(i));
                i = j;
            }
        }
    }

private:
    const QTextCharFormat& format(std::size_t i)
    {
        // References into an unordered_map stay valid when the map grows, so a returned format
        // survives later lookups.
        const auto [it, added] = m_formats.try_emplace(m_text.formatId(i));
        if (added) {
            it->second = toQtFormat(m_text.format(i));
        }
        return it->second;
    }

    // The new paragraph takes the alignment of the text that follows the
    // line end; the last one, empty, that of the line end itself.
    void lineEnd(std::size_t cr)
    {
        QTextBlockFormat block = m_cursor.blockFormat();
        // For example, in a text of ten units a line end at 8 has no unit at 10, so the line end's
        // own alignment is used.
        const std::size_t next = cr + 2 < m_text.size() ? cr + 2 : cr;
        block.setAlignment(toQtAlignment(m_text.alignment(next)));
        m_cursor.insertBlock(block, format(cr));
    }

    void picture(std::size_t i)
    {
        const html::Picture& picture = m_text.pictureAt(i);
        QTextImageFormat image;
        image.merge(format(i));
        image.setName(m_pictures.add(picture, *m_cursor.document()));
        const QSize size = PictureStore::displaySize(picture);
        image.setWidth(size.width());
        image.setHeight(size.height());
        m_cursor.insertImage(image);
    }

    QTextCursor& m_cursor;
    const html::RichText& m_text;
    PictureStore& m_pictures;
    std::unordered_map<std::uint32_t, QTextCharFormat> m_formats;
};

}  // namespace

void insertRichText(QTextCursor& cursor, const html::RichText& text, std::size_t from, std::size_t to,
                    PictureStore& pictures)
{
    Inserter(cursor, text, pictures).insert(from, to);
}

}  // namespace ambrelo::gui
