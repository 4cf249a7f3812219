#pragma once

// The handful of POSIX calls the shared test helpers make, in their Windows
// form, so the same test files build for both systems. Included ahead of
// every test file of the Windows build.

#ifdef __cplusplus

#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

// A fresh folder from a template ending in XXXXXX, as POSIX mkdtemp.
inline char* mkdtemp(char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::memcpy(pattern + length - 6, "XXXXXX", 6);
        if (_mktemp_s(pattern, length + 1) != 0) return nullptr;
        if (_mkdir(pattern) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value);
}

// _putenv_s with an empty value removes the variable.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// Windows folders have no mode bits.
inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }

#endif
