#pragma once

#include <QColor>
#include <QRect>

// Colours and places shared by every piece of artwork. The places are fixed:
// the widget's hit zones and its progress panel are laid over them.
namespace skins {

inline const QColor kCardTop{48, 53, 61};
inline const QColor kCardBottom{29, 32, 37};
inline const QColor kCardEdge{72, 78, 88};
inline const QColor kText{236, 239, 242};
inline const QColor kTextSoft{166, 174, 186};
inline const QColor kGreen{92, 151, 32};
inline const QColor kGreenLight{132, 196, 66};
inline const QColor kGreenDark{62, 104, 20};
inline const QColor kTarget{236, 240, 232};
inline const QColor kAdvertPaper{245, 242, 234};
inline const QColor kInk{40, 44, 50};
inline const QColor kRed{214, 69, 65};

inline const QSize kSkinSize{500, 700};
inline const QRect kCard{28, 7, 439, 591};          // x 28..466, y 7..597
inline const QRect kCloseButton{431, 51, 33, 31};   // x 431..463, y 51..81
inline const QRect kDropTarget{72, 336, 361, 73};   // under the progress panel
inline const QRect kCancelButton{332, 415, 97, 27}; // x 332..428, y 415..441
inline const QRect kAdvert{80, 475, 330, 115};      // x 80..409, y 475..589

}  // namespace skins
