#include "engine/platform/SystemInfo.h"

#include <SDL.h>

#include <cstdio>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace Platform {

uint64_t ProcessResidentBytes()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long sizePages = 0, residentPages = 0;
    const int read = std::fscanf(file, "%llu %llu", &sizePages, &residentPages);
    std::fclose(file);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (read != 2 || pageSize <= 0)
        return 0;
    return static_cast<uint64_t>(residentPages) * static_cast<uint64_t>(pageSize);
}

uint64_t AvailableMemoryBytes()
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    // Buffers are given back on demand, as the standby pages of other systems are.
    return (static_cast<uint64_t>(info.freeram) + static_cast<uint64_t>(info.bufferram)) * info.mem_unit;
}

std::string ExecutableFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    std::string result(path, static_cast<size_t>(length));
    const size_t slash = result.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    result.resize(slash);
    return result;
}

bool OpenUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace Platform
