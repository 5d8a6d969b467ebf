#include "engine/core/DiskFileOpener.h"

#include "engine/core/StdioFileStream.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

bool EqualsNoCase(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
    }
    return a[i] == '\0' && i == b.size();
}

// The entry of folder whose name equals component ignoring case; the bytewise smallest when several do, so the
// choice never depends on the order the folder lists them in.
bool FindNoCase(const std::string& folder, const std::string& component, std::string& found)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        if (EqualsNoCase(entry->d_name, component) && (!any || found > entry->d_name)) {
            found = entry->d_name;
            any = true;
        }
    }
    closedir(dir);
    return any;
}

// The path with each missing component replaced by its case-insensitive match; false when one has none.
bool ResolveNoCase(const std::string& path, std::string& resolved)
{
    resolved.clear();
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        const std::string candidate = resolved + component;
        struct stat info;
        if (component == "." || component == ".." || lstat(candidate.c_str(), &info) == 0) {
            resolved = candidate;
        } else {
            std::string match;
            if (!FindNoCase(resolved, component, match))
                return false;
            resolved += match;
        }
        if (end < path.size())
            resolved += '/';
    }
    return true;
}

FILE* OpenRegularFile(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    // fopen accepts a folder here; reading it would only fail later.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

}  // namespace

CStream* CFileManager::CDiskFileOpener::Open(const Engine::CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    FILE* file = OpenRegularFile(path.CStr());
    if (!file && errno == ENOENT) {
        std::string resolved;
        if (ResolveNoCase(path.CStr(), resolved))
            file = OpenRegularFile(resolved.c_str());
    }
    return file ? new CStdioFileStream(file, true) : nullptr;
}
