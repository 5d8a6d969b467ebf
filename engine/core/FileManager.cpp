#include "engine/core/FileManager.h"

#include "engine/core/DiskFileOpener.h"
#include "engine/core/Exception.h"
#include "engine/core/InFile.h"
#include "engine/core/Logger.h"
#include "engine/core/PakFile.h"
#include "engine/core/Path.h"
#include "engine/core/StdioFileStream.h"

#include <cstddef>
#include <cstdint>

CFileManager::CFileManager() : m_opener(std::make_shared<CDiskFileOpener>()) {}

CFileManager::~CFileManager() = default;

CFileManager& CFileManager::GetInstance()
{
    static CFileManager manager;
    return manager;
}

void CFileManager::SetOpener(std::unique_ptr<IFileOpener> opener)
{
    m_opener = std::move(opener);
}

void CFileManager::Reset()
{
    m_archives.clear();
    m_looseFiles = false;
    m_folders.clear();
    m_fileVariant.Clear();
    m_opener = std::make_shared<CDiskFileOpener>();
    m_mountError.Clear();
}

bool CFileManager::AddPakFile(const Engine::CString& path, int position)
{
    auto archive = std::make_unique<CPakFile>();
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.BeginBlock(("Adding PAK File '" + path + "'").CStr());
    bool ok = false;
    m_mountError.Clear();
    if (std::unique_ptr<CStream> stream{m_opener->Open(path)}) {
        ok = archive->ReadIndex(*stream);
        m_mountError = archive->GetError();
    }
    if (ok) {
        archive->SetPath(path);
        archive->SetOpener(m_opener);
    }
    log.EndBlock();
    if (!ok)
        return false;
    if (position < 0 || position >= static_cast<int>(m_archives.size()))
        m_archives.push_back(std::move(archive));
    else
        m_archives.insert(m_archives.begin() + position, std::move(archive));
    return true;
}

void CFileManager::SetDataFolder()
{
    m_folders.clear();
    m_folders.emplace_back("data");
}

CStream* CFileManager::Search(const Engine::CString& name, bool& scrambled)
{
    scrambled = false;
    for (const std::unique_ptr<CPakFile>& archive : m_archives) {
        const int index = archive->FindEntry(name);
        if (index < 0)
            continue;
        CStream* stream = archive->GetOpener()->Open(archive->GetPath());
        if (!stream)
            return nullptr;
        // The stream is this entry's alone: reading it at the window's own position saves a seek and stdio's
        // partial blocks around every read, and large reads land straight in the caller's memory. Content archives
        // do not change while they are mounted, so the size measured at mount time holds, and the window checks
        // the entry against it without asking the file again.
        if (auto* file = dynamic_cast<CStdioFileStream*>(stream))
            file->UsePositionalReads(archive->GetFileSize());
        const CPakFile::SEntry& entry = archive->GetEntry(index);
        // The window reads a negative size as "up to the end"; in an index it is only damage, refused like a
        // size running past the file.
        if (entry.size < 0) {
            const int available = stream->GetSize() - entry.offset;
            delete stream;
            throw Engine::CException("CInFile : Requested size is invalid (%d < %d)", available, entry.size);
        }
        CStream* window = new CInFile(stream, true, entry.offset, entry.size, true);
        scrambled = archive->IsDataScrambled();
        return window;
    }
    if (!m_looseFiles)
        return nullptr;
    // Loose names are joined onto the data folders: an absolute one, or one that climbs out with "..", would reach
    // any file on the disk.
    if (!Engine::IsContainedRelativePath(name))
        return nullptr;
    const Engine::CString relative = Engine::ToForwardSlashes(name);
    if (m_folders.empty())
        return m_opener->Open(relative);
    for (const Engine::CString& folder : m_folders) {
        if (CStream* stream = m_opener->Open(Engine::ToForwardSlashes(Engine::JoinPath(folder, relative))))
            return stream;
    }
    return nullptr;
}

Engine::CString CFileManager::FindVariant(const Engine::CString& path)
{
    if (m_fileVariant.IsEmpty())
        return Engine::CString();
    bool scrambled = false;
    const std::unique_ptr<CStream> found{Search(Engine::SetFileVariant(path, m_fileVariant), scrambled)};
    return found ? m_fileVariant : Engine::CString();
}

CFileManager::CFile::CFile(CFileManager* manager) : m_manager(manager ? manager : &CFileManager::GetInstance()) {}

CFileManager::CFile::~CFile() = default;

bool CFileManager::CFile::Open(const char* path)
{
    Close();
    const Engine::CString given(path);
    const Engine::CString& variant = m_manager->GetFileVariant();
    bool scrambled = false;
    std::unique_ptr<CStream> source{m_manager->Search(Engine::SetFileVariant(given, variant), scrambled)};
    if (source) {
        m_variant = variant;
    } else if (!variant.IsEmpty()) {
        source.reset(m_manager->Search(Engine::SetFileVariant(given, Engine::CString()), scrambled));
    }
    if (!source) {
        m_variant.Clear();
        Engine::CLogger::GetInstance().Printf("CFile::Open(...) : Unable to open file '%s'", given.CStr());
        return false;
    }
    m_source = std::move(source);
    m_scrambled = scrambled;
    m_path = given;
    return true;
}

bool CFileManager::CFile::OpenByString(const Engine::CString& path)
{
    return Open(path.CStr());
}

void CFileManager::CFile::OpenSafe(const char* path)
{
    if (!Open(path))
        throw Engine::CException("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", path ? path : "");
}

void CFileManager::CFile::Close()
{
    m_path.Clear();
    m_variant.Clear();
    m_source.reset();
    m_scrambled = false;
}

int CFileManager::CFile::Read(void* buffer, int count)
{
    if (!m_source)
        return 0;
    const int n = m_source->Read(buffer, count);
    if (m_scrambled && n > 0)
        Engine::Pak::UnscrambleData(static_cast<uint8_t*>(buffer), static_cast<size_t>(n));
    return n;
}

int CFileManager::CFile::Write(const void*, int)
{
    return 0;
}

int CFileManager::CFile::Seek(int offset, int origin)
{
    return m_source ? m_source->Seek(offset, origin) : -1;
}

int CFileManager::CFile::Tell()
{
    return m_source ? m_source->Tell() : -1;
}

int CFileManager::CFile::GetSize()
{
    return m_source ? m_source->GetSize() : 0;
}
