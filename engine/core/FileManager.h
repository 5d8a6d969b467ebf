#pragma once
// The virtual file system of game content: relative paths are looked up first in the mounted ".pak" archives (front
// of the list first), then, when loose files are on, in a list of disk folders. Content names come from a
// case-insensitive platform, so archive lookups ignore case and treat '/' and '\' alike.

#include "engine/core/Stream.h"
#include "engine/core/String.h"

#include <memory>
#include <vector>

class CPakFile;

class CFileManager {
public:
    // Opens files on behalf of the manager: disk files by default, fakes in tests.
    class IFileOpener {
    public:
        virtual ~IFileOpener() = default;
        // Opens a path for reading; null when it cannot be opened.
        virtual CStream* Open(const Engine::CString& path) = 0;
    };
    class CDiskFileOpener;
    class CFile;

    CFileManager();
    ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // The global manager, made on first use.
    static CFileManager& GetInstance();

    // Mounts an archive; position < 0 appends, otherwise it is inserted before that index (0: searched first).
    // False, with the reason in the log, when the archive cannot be opened or is malformed.
    bool AddPakFile(const Engine::CString& path, int position = -1);
    // Why the last AddPakFile refused an archive that it could open (damaged: its header or index); "" when that
    // call mounted its archive or found no file to open.
    const Engine::CString& GetMountError() const { return m_mountError; }
    // The folder list becomes the single folder "data".
    void SetDataFolder();

    bool GetLooseFiles() const { return m_looseFiles; }
    void SetLooseFiles(bool looseFiles) { m_looseFiles = looseFiles; }
    // Searched in order when loose files are on.
    std::vector<Engine::CString>& GetFolders() { return m_folders; }
    const std::vector<Engine::CString>& GetFolders() const { return m_folders; }
    // The variant tag tried first on every path ("" for none).
    const Engine::CString& GetFileVariant() const { return m_fileVariant; }
    void SetFileVariant(const Engine::CString& variant) { m_fileVariant = variant; }
    IFileOpener& GetOpener() const { return *m_opener; }
    // Takes ownership; archives mounted later open their files through it.
    void SetOpener(std::unique_ptr<IFileOpener> opener);
    int GetPakFileCount() const { return static_cast<int>(m_archives.size()); }

    // The variant a path is found under: the file variant when a file of the name with that variant exists, else
    // "" (the plain name, whether it exists or not). Nothing is logged.
    Engine::CString FindVariant(const Engine::CString& path);

    // Back to the state after construction: no archives, no folders, loose files off, no variant, disk opener.
    void Reset();

    // One lookup of an exact name (no variant applied): a new stream over the content, or null. scrambled tells
    // whether the bytes must be read through the data table. Throws when an archive entry runs past its file.
    CStream* Search(const Engine::CString& name, bool& scrambled);

private:
    std::vector<std::unique_ptr<CPakFile>> m_archives;
    bool m_looseFiles = false;
    std::vector<Engine::CString> m_folders;
    Engine::CString m_fileVariant;
    std::shared_ptr<IFileOpener> m_opener;
    Engine::CString m_mountError;
};

// One open content file: a read-only stream.
class CFileManager::CFile : public CStream {
public:
    // Opens through the given manager, or the global one.
    explicit CFile(CFileManager* manager = nullptr);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Finds the path under the manager's file variant first, then under its plain name. False, with a log line,
    // when it is found nowhere; throws when an archive entry is damaged.
    bool Open(const char* path);
    bool OpenByString(const Engine::CString& path);
    // Open, throwing Engine::CException when the file cannot be found.
    void OpenSafe(const char* path);
    void Close();

    bool IsOpen() const { return m_source != nullptr; }
    // The path given to Open.
    const Engine::CString& GetPath() const { return m_path; }
    // The variant the file was found under; "" for its plain name.
    const Engine::CString& GetVariant() const { return m_variant; }

    int Read(void* buffer, int count) override;
    // Content files are read-only: always 0.
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int GetSize() override;

private:
    CFileManager* m_manager;
    std::unique_ptr<CStream> m_source;
    bool m_scrambled = false;
    Engine::CString m_path;
    Engine::CString m_variant;
};
