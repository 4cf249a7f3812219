#pragma once

#include <cstddef>
#include <vector>

namespace ambrelo::gui {

// Positions of the editor's plain text (a line end is CR LF, two units)
// against positions of its QTextDocument (a line end is one paragraph
// separator). Built in one pass over the document, line ends in order.
class PositionMap {
public:
    // Records a line end whose CR is unit `crUnit` of the plain text.
    void addLineEnd(std::size_t crUnit);

    // The document position of the boundary before unit `textPos`. The
    // boundary between CR and LF falls after the paragraph separator, so a
    // range of the LF alone is empty in the document.
    std::size_t documentPosition(std::size_t textPos) const;

    // The plain-text position of the document boundary `docPos`.
    std::size_t textPosition(std::size_t docPos) const;

private:
    std::vector<std::size_t> m_crUnits;    // text index of each line end's CR
    std::vector<std::size_t> m_separators; // document index of each separator
};

}  // namespace ambrelo::gui
