#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace ambrelo::convert {

// A web copy decoded, scaled and encoded in memory, waiting for its name.
struct PreparedCopy {
    std::string baseName;              // file name the copy asks for
    std::vector<unsigned char> bytes;  // the encoded file
    std::string warning{};             // a defect the copy keeps, in French; empty when none
};

// Turns one source image into the bytes of its web copy. The batch calls
// `prepare` from several threads at once, so implementations must be
// thread-safe; the naming and the saving stay on the batch's own thread.
class CopyMaker {
public:
    virtual ~CopyMaker() = default;
    virtual Result<PreparedCopy> prepare(const std::string& sourcePath, const std::string& fileName,
                                         const std::string& extAsWritten) = 0;
    // Called on each preparing thread just before it exits, so that a
    // library keeping per-thread buffers can free them.
    virtual void threadFinished() {}
};

}  // namespace ambrelo::convert
