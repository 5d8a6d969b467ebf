#pragma once
// Opens regular disk files for reading. A path that is not found as written is looked up again with every component
// matched against its folder's entries ignoring ASCII case: content names come from a case-insensitive platform.

#include "engine/core/FileManager.h"

class CFileManager::CDiskFileOpener : public CFileManager::IFileOpener {
public:
    // A stream that owns the open FILE, or null.
    CStream* Open(const Engine::CString& path) override;
};
