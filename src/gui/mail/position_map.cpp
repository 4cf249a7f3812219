/*
 * Converts between CR LF text positions and document positions through two sorted lists that
 * addLineEnd fills.
 */
#include "gui/mail/position_map.h"

#include <algorithm>
#include <iterator>

namespace ambrelo::gui {

void PositionMap::addLineEnd(std::size_t crUnit)
{
    // Each earlier line end took one unit more in the text: CRs at 5 and 12 give separators 5 and
    // 11.
    m_separators.push_back(crUnit - m_crUnits.size());
    m_crUnits.push_back(crUnit);
}

std::size_t PositionMap::documentPosition(std::size_t textPos) const
{
    if (textPos == 0) {
        return 0;
    }
    // Every line end whose LF lies before the boundary counts one unit less.
    const auto before = std::lower_bound(m_crUnits.begin(), m_crUnits.end(), textPos - 1);
    return textPos - std::size_t(std::distance(m_crUnits.begin(), before));
}

std::size_t PositionMap::textPosition(std::size_t docPos) const
{
    const auto before = std::lower_bound(m_separators.begin(), m_separators.end(), docPos);
    return docPos + std::size_t(std::distance(m_separators.begin(), before));
}

}  // namespace ambrelo::gui
