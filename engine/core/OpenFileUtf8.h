#pragma once
// Opening files that live on disk outside the file manager (the log, the configuration file).

#include <cstdio>

namespace Engine {

// Opens a file by its UTF-8 path with a C-library mode such as "rb" or "wt"; null on failure. Text and binary
// modes are the same here, so the mode's 't' is dropped.
FILE* OpenFileUtf8(const char* path, const char* mode);

}  // namespace Engine
