#pragma once

#include <QString>

namespace ambrelo::gui {

// The title of the program's message boxes.
inline const QString kAppTitle = QStringLiteral("Brevano-Ambrelo");

}  // namespace ambrelo::gui
