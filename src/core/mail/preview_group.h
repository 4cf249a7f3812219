#pragma once

#include <string_view>

namespace ambrelo::mail {

// What a click on an attachment shows: the embedded thumbnail of a camera
// raw or a rarer format (A), the picture itself (B), or nothing: the
// preview slides away.
enum class PreviewGroup { None, Thumbnail, Picture };

// By the path's extension, in any letter case.
PreviewGroup previewGroupOf(std::string_view path);

}  // namespace ambrelo::mail
