#pragma once
// One mounted ".pak" archive: its header and index. It keeps no stream open; every file opened from it gets a
// fresh stream on the archive, so open files share no state.

#include "engine/core/FileManager.h"
#include "engine/core/PakFormat.h"
#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPakFile {
public:
    struct SEntry {
        // NUL-terminated; '/' or '\' as separator.
        char name[Engine::Pak::kNameFieldSize];
        int32_t offset;
        int32_t size;
    };

    // Reads and checks the header and index of an archive stream, logging what it finds; false when the archive
    // is malformed (wrong magic, negative count, index past the end of the file, data offsets outside the file).
    bool ReadIndex(CStream& stream);
    // Why the last ReadIndex refused the archive (the reason it logged); "" after one that read it.
    const Engine::CString& GetError() const { return m_error; }

    // The first entry whose name equals name ignoring ASCII case with '/' and '\' alike, or -1.
    int FindEntry(const Engine::CString& name) const;
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const SEntry& GetEntry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    uint32_t GetVersion() const { return m_version; }
    uint32_t GetFlags() const { return m_flags; }
    // The archive's size when its index was read.
    int64_t GetFileSize() const { return m_fileSize; }
    bool IsDataScrambled() const { return (m_flags & Engine::Pak::kFlagDataScrambled) != 0; }

    const Engine::CString& GetPath() const { return m_path; }
    void SetPath(const Engine::CString& path) { m_path = path; }
    CFileManager::IFileOpener* GetOpener() const { return m_opener.get(); }
    void SetOpener(std::shared_ptr<CFileManager::IFileOpener> opener) { m_opener = std::move(opener); }

    // The lookup key of a name: ASCII letters lowered, '\' turned to '/'.
    static std::string MakeKey(const char* name, size_t length);

private:
    // A slot of the open-addressing name table: the key's hash and its entry, -1 when the slot is free. Flat, so a
    // lookup costs no allocation and touches one slot and one entry, not a node and a separately stored key.
    struct SSlot {
        uint32_t hash;
        int32_t index;
    };
    void BuildLookup();

    uint32_t m_version = 0;
    uint32_t m_flags = 0;
    int64_t m_fileSize = 0;
    std::vector<SEntry> m_entries;
    std::vector<SSlot> m_lookup;
    Engine::CString m_path;
    Engine::CString m_error;
    std::shared_ptr<CFileManager::IFileOpener> m_opener;
};
