#include "engine/platform/SystemInfo.h"

#include <SDL.h>

#include <cstdint>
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

uint64_t MemAvailableBytes(const std::string& meminfo)
{
    static const char kKey[] = "MemAvailable:";
    size_t at = 0;
    while ((at = meminfo.find(kKey, at)) != std::string::npos && at != 0 && meminfo[at - 1] != '\n')
        at += sizeof(kKey) - 1;
    if (at == std::string::npos)
        return 0;
    unsigned long long kib = 0;
    char unit[8] = {};
    if (std::sscanf(meminfo.c_str() + at + sizeof(kKey) - 1, "%llu %7s", &kib, unit) != 2 ||
        std::string(unit) != "kB" || kib > UINT64_MAX / 1024)
        return 0;
    return static_cast<uint64_t>(kib) * 1024u;
}

uint64_t AvailableMemoryBytes()
{
    // The kernel's own estimate counts the page cache it can drop, as the standby pages of other systems are
    // counted; free pages alone are a small part of the memory on a machine that has read many files.
    if (FILE* file = std::fopen("/proc/meminfo", "r")) {
        std::string text;
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < (1u << 20))
            text.append(buffer, read);
        std::fclose(file);
        if (const uint64_t available = MemAvailableBytes(text))
            return available;
    }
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
