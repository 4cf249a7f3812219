#pragma once

#include <string>

namespace ambrelo::convert {

// The process's own folder for temporary files: the conversion's private
// copies of sources, ImageMagick's pixel caches and libvips's own temporary
// images all go there. Made once at start-up (call it from main, before any
// thread and any image library), removed at a normal exit; folders left by
// processes that were killed are removed at the next start. Returns the
// folder, or the system's temporary folder when it could not be made. Also
// sets ImageMagick's resource limits (LimitImageMagickResources).
const std::string& SetUpTempFolder();

// The folder SetUpTempFolder made (the system's temporary folder before).
const std::string& TempFolder();

// Removes, in `base`, the temporary folders of this user's processes that no
// longer run. Done by SetUpTempFolder; exposed for tests.
void RemoveDeadTempFolders(const std::string& base);

}  // namespace ambrelo::convert
