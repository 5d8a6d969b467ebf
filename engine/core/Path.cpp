/*
 * Works on file names purely as text. Small helpers open a view on a CString and build a new one
 * from the result, so the scanning runs on string_view and std::string. JoinPath goes through
 * CollapsePath, which takes the path apart with SplitPath and puts the remaining components
 * together with '/'. The variant and tag functions share one backward search that stops at the
 * last separator, so a '@' or '.' in a folder name is not found.
 */
#include "engine/core/Path.h"

#include <string>
#include <string_view>

namespace Engine {
namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The view borrows the string's buffer: it is good only as long as s lives and is not changed.
std::string_view View(const CString& s)
{
    return {s.CStr(), static_cast<size_t>(s.GetLength())};
}

CString Make(std::string_view s)
{
    return s.empty() ? CString() : CString::FromBuffer(s.data(), static_cast<int32_t>(s.size()));
}

// Index of the last c in the file-name part (behind the last separator), or -1.
int32_t FindInFileName(std::string_view path, char c)
{
    // The test comes before the decrement, so the unsigned index stops at 0 without wrapping and
    // an empty path gives -1.
    for (size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i]))
            break;
        if (path[i] == c)
            return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

CString ToForwardSlashes(const CString& path)
{
    std::string result(View(path));
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return Make(result);
}

bool IsAbsolutePath(const CString& path, int32_t& rootLength)
{
    const std::string_view p = View(path);
    // "C:" and "C:name" lack the separator behind the colon and count as relative.
    if (p.size() >= 3 && IsAsciiLetter(p[0]) && p[1] == ':' && IsSeparator(p[2])) {
        rootLength = 3;
        return true;
    }
    if (!p.empty() && IsSeparator(p[0])) {
        rootLength = 1;
        return true;
    }
    rootLength = 0;
    return false;
}

void SplitPath(const CString& path, std::vector<CString>& components)
{
    components.clear();
    const std::string_view p = View(path);
    int32_t rootLength = 0;
    size_t i = 0;
    if (IsAbsolutePath(path, rootLength)) {
        // The root goes in without its separator: "C:/a" gives "C:" and "a", "/a" gives "" and
        // "a".
        components.push_back(Make(p.substr(0, static_cast<size_t>(rootLength - 1))));
        i = static_cast<size_t>(rootLength);
    }
    size_t start = i;
    // Runs one step past the end so that a last component without a separator behind it is stored
    // too; repeated and trailing separators give no empty components.
    for (; i <= p.size(); ++i) {
        if (i == p.size() || IsSeparator(p[i])) {
            if (i > start)
                components.push_back(Make(p.substr(start, i - start)));
            start = i + 1;
        }
    }
}

CString CollapsePath(const CString& path)
{
    std::vector<CString> parts;
    SplitPath(path, parts);
    std::vector<std::string> kept;
    for (const CString& part : parts) {
        if (View(part) != ".")
            kept.emplace_back(View(part));
    }
    // A ".." cancels the component before it; one at the front has nothing to cancel and stays.
    for (size_t i = 1; i < kept.size();) {
        if (kept[i] == "..") {
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i - 1), kept.begin() + static_cast<std::ptrdiff_t>(i + 1));
            i = i - 1 == 0 ? 1 : i - 1;
        } else {
            ++i;
        }
    }
    // A leading separator splits into an empty root: keep the '/' even when nothing follows it.
    if (kept.size() == 1 && kept[0].empty())
        return CString("/");
    std::string result;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += '/';
        result += kept[i];
    }
    return Make(result);
}

CString JoinPath(const CString& folder, const CString& path)
{
    int32_t rootLength = 0;
    const std::string_view f = View(folder);
    // These cases hand path back as it is, so its backslashes and ".." stay. A real join is
    // collapsed: "data/maps" and "../ui/a.png" give "data/ui/a.png".
    if (IsAbsolutePath(path, rootLength) || f.empty() || f == ".")
        return path;
    CString joined = folder;
    EnsureTrailingSlash(joined);
    joined += path;
    return CollapsePath(joined);
}

bool EnsureTrailingSlash(CString& path)
{
    const std::string_view p = View(path);
    if (!p.empty() && IsSeparator(p.back()))
        return false;
    // An empty path becomes "/", the root, so JoinPath has to sort out an empty folder before it
    // calls this.
    path += "/";
    return true;
}

int32_t FindVariantAt(const CString& path)
{
    return FindInFileName(View(path), kVariantTagChar);
}

int32_t FindExtensionDot(const CString& path)
{
    return FindInFileName(View(path), '.');
}

CString SetFileVariant(const CString& name, const CString& variant)
{
    const std::string_view n = View(name);
    const std::string_view v = View(variant);
    const int32_t at = FindVariantAt(name);
    if (at < 0) {
        if (v.empty())
            return name;
        const int32_t dot = FindExtensionDot(name);
        const size_t insertAt = dot < 0 ? n.size() : static_cast<size_t>(dot);
        std::string result(n.substr(0, insertAt));
        result += kVariantTagChar;
        result += v;
        result += n.substr(insertAt);
        return Make(result);
    }
    size_t end = n.find('.', static_cast<size_t>(at));
    if (end == std::string_view::npos)
        end = n.size();
    std::string result(n.substr(0, static_cast<size_t>(at)));
    if (!v.empty()) {
        result += kVariantTagChar;
        result += v;
    }
    result += n.substr(end);
    return Make(result);
}

CString ApplyFileVariant(const CStringPair& nameAndVariant)
{
    return SetFileVariant(nameAndVariant.first, nameAndVariant.second);
}

CString InsertPathTag(const CString& name, const CString& tag, const CString& variant)
{
    const std::string_view n = View(name);
    const int32_t dot = FindExtensionDot(name);
    const size_t insertAt = dot < 0 ? n.size() : static_cast<size_t>(dot);
    std::string inserted;
    if (!variant.IsEmpty()) {
        inserted += kVariantTagChar;
        inserted += View(variant);
    }
    if (!tag.IsEmpty()) {
        inserted += '_';
        inserted += View(tag);
    }
    std::string result(n.substr(0, insertAt));
    result += inserted;
    result += n.substr(insertAt);
    return Make(result);
}

bool IsContainedRelativePath(const CString& path)
{
    int32_t rootLength = 0;
    if (IsAbsolutePath(path, rootLength))
        return false;
    std::vector<CString> parts;
    SplitPath(CollapsePath(path), parts);
    return parts.empty() || View(parts[0]) != "..";
}

}  // namespace Engine
