#pragma once

namespace ambrelo {

// The program's version, as the build gave it ("0.1.0").
const char* version();

}  // namespace ambrelo
