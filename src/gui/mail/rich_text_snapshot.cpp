/*
 * Converts a QTextDocument into the core's rich-text form by walking it block by block and
 * fragment by fragment. Each Qt format index is converted once and interned in the output text.
 * Object replacement characters become pictures, found by image name in the picture store. Each
 * boundary between blocks becomes a line end that carries the next block's character format and
 * the ending block's alignment, and its unit position is recorded in the position map.
 */
#include "gui/mail/rich_text_snapshot.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <unordered_map>

#include "gui/mail/picture_store.h"
#include "gui/mail/rich_text_formats.h"

namespace ambrelo::gui {
namespace {

class SnapshotBuilder {
public:
    SnapshotBuilder(const PictureStore& pictures, const html::CharFormat& fallback)
        : m_pictures(pictures), m_fallback(fallback)
    {
    }

    RichTextSnapshot build(const QTextDocument& document)
    {
        // Blocks are visited in document order. The alignment read here applies to every unit of
        // the block, including the line end appended after it.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const html::Alignment alignment = fromQtAlignment(block.blockFormat().alignment());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                fragment(it.fragment(), alignment);
            }
            // The separator's own format is the next block's character format.
            const QTextBlock next = block.next();
            // The last block gets no line end. Two paragraphs "ab" and "c" give "ab", one line
            // end, then "c", and the line end's recorded position is the text size at that moment,
            // 2.
            if (next.isValid()) {
                m_out.positions.addLineEnd(m_out.text.size());
                m_out.text.appendLineEnd(formatId(next.charFormatIndex(), next.charFormat()), alignment);
            }
        }
        return std::move(m_out);
    }

private:
    // Qt shares one format index among equal formats: one conversion each.
    std::uint32_t formatId(int qtIndex, const QTextCharFormat& format)
    {
        // try_emplace inserts a placeholder only for an unseen index, so conversion and interning
        // run once per index; later calls return the stored id.
        const auto [it, added] = m_ids.try_emplace(qtIndex, 0);
        if (added) {
            it->second = m_out.text.intern(fromQtFormat(format, m_fallback));
        }
        return it->second;
    }

    void fragment(const QTextFragment& fragment, html::Alignment alignment)
    {
        const QTextCharFormat format = fragment.charFormat();
        const std::uint32_t id = formatId(fragment.charFormatIndex(), format);
        QString text = fragment.text();
        const html::Picture* picture =
            format.isImageFormat() ? m_pictures.find(format.toImageFormat().name()) : nullptr;
        // start marks the first unit not yet appended. For "ab", an object character and "c", with
        // a known picture, this appends "ab", the picture, then "c" after the loop.
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QChar::ObjectReplacementCharacter) {
                continue;
            }
            if (picture == nullptr) {
                text[i] = QLatin1Char(' ');   // an object we did not put there
                continue;
            }
            append(QStringView(text).mid(start, i - start), id, alignment);
            m_out.text.appendPicture(*picture, id, alignment);
            start = i + 1;
        }
        // Appends the run after the last picture, or the whole fragment when there was none.
        append(QStringView(text).mid(start), id, alignment);
    }

    void append(QStringView units, std::uint32_t id, html::Alignment alignment)
    {
        // Runs between two adjacent pictures are empty and append nothing.
        if (!units.isEmpty()) {
            // QChar and char16_t are both 16-bit code units, so the view's UTF-16 data can be read
            // as a u16string_view over the same storage.
            m_out.text.append(std::u16string_view(reinterpret_cast<const char16_t*>(units.utf16()),
                                                  std::size_t(units.size())),
                              id, alignment);
        }
    }

    const PictureStore& m_pictures;
    const html::CharFormat& m_fallback;
    // Maps a Qt format index to the id interned in m_out.text.
    std::unordered_map<int, std::uint32_t> m_ids;
    RichTextSnapshot m_out;
};

}  // namespace

RichTextSnapshot RichTextSnapshot::of(const QTextDocument& document, const PictureStore& pictures,
                                      const html::CharFormat& fallback)
{
    // The builder is a temporary, so the referenced store and fallback only need to outlive this
    // call.
    return SnapshotBuilder(pictures, fallback).build(document);
}

}  // namespace ambrelo::gui
