/*
 * Opens a file through fopen with each 't' removed from the mode, returning null early for a
 * missing path or mode.
 */
#include "engine/core/OpenFileUtf8.h"

#include <string>

namespace Engine {

FILE* OpenFileUtf8(const char* path, const char* mode)
{
    if (path == nullptr || path[0] == 0 || mode == nullptr) {
        return nullptr;
    }
    std::string plainMode;
    for (const char* c = mode; *c != 0; ++c) {
        if (*c != 't') {
            plainMode.push_back(*c);
        }
    }
    return std::fopen(path, plainMode.c_str());
}

}  // namespace Engine
