#pragma once

#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace ambrelo::gui {

// The local file paths a drop carries, in drop order, as UTF-8 text without a
// trailing separator. Nothing when the data holds no list of local files
// (text, web links, an image copied from a browser...).
std::optional<std::vector<std::string>> droppedFiles(const QMimeData& data);

}  // namespace ambrelo::gui
