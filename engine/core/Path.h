#pragma once
// Pure helpers on file names: separator unification, joining with "." and ".." resolved, and the variant tag (the
// part of a file name from '@' up to its extension). Input may use '/' and '\' alike; joined and collapsed results
// use '/'. Nothing here touches the disk.

#include "engine/core/String.h"

#include <vector>

namespace Engine {

inline constexpr char kVariantTagChar = '@';

// Copy with every '\' replaced by '/'.
CString ToForwardSlashes(const CString& path);
// "C:/..." (root length 3) or a leading separator (root length 1); rootLength is 0 for a relative path.
bool IsAbsolutePath(const CString& path, int32_t& rootLength);
// The components of a path; an absolute path starts with its root ("C:" or "" for a leading separator).
void SplitPath(const CString& path, std::vector<CString>& components);
// The path with "." removed and each ".." cancelling the component before it, joined with '/'.
CString CollapsePath(const CString& path);
// folder + '/' + path, collapsed; the path unchanged when it is absolute or the folder is "" or ".".
CString JoinPath(const CString& folder, const CString& path);
// Appends '/' unless the path already ends in a separator; true when it appended.
bool EnsureTrailingSlash(CString& path);
// Index of the last '@' in the file-name part, or -1.
int32_t FindVariantAt(const CString& path);
// Index of the last '.' in the file-name part, or -1.
int32_t FindExtensionDot(const CString& path);
// The name with its variant tag set or replaced, or removed when the variant is empty (the extension stays).
CString SetFileVariant(const CString& name, const CString& variant);
// SetFileVariant(pair.first, pair.second).
CString ApplyFileVariant(const CStringPair& nameAndVariant);
// The name with "@" + variant (when not empty) and "_" + tag (when not empty) inserted before its extension.
CString InsertPathTag(const CString& name, const CString& tag, const CString& variant);
// True for a relative name that stays inside its folder: not absolute, and collapsing it leaves no leading "..".
// Loose-file lookups refuse every other name.
bool IsContainedRelativePath(const CString& path);

}  // namespace Engine
