#pragma once

#include <string>
#include <vector>

namespace ambrelo::gui {

// Deletes each listed web copy that still exists as a regular file. Missing
// entries, folders and files that cannot be removed are passed over; the
// web-copies folders themselves stay. Returns how many files were deleted.
int deleteWebCopies(const std::vector<std::string>& copies);

}  // namespace ambrelo::gui
