#pragma once
// Serves one input to the global file manager under a name, for readers that only open content by path. The
// manager is reset around every input, so nothing one input mounted or configured reaches the next.

#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Fuzz {

class CMemoryFiles {
public:
    CMemoryFiles(const char* pName, const uint8_t* data, size_t size) : m_name(pName), m_data(data), m_size(size)
    {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.SetOpener(std::make_unique<COpener>(*this));
    }
    ~CMemoryFiles() { CFileManager::GetInstance().Reset(); }
    CMemoryFiles(const CMemoryFiles&) = delete;
    CMemoryFiles& operator=(const CMemoryFiles&) = delete;

private:
    class COpener : public CFileManager::IFileOpener {
    public:
        explicit COpener(const CMemoryFiles& files) : m_files(files) {}
        CStream* Open(const Engine::CString& path) override
        {
            if (m_files.m_name != path.CStr())
                return nullptr;
            return new CMemFile(m_files.m_data, static_cast<int>(m_files.m_size));
        }

    private:
        const CMemoryFiles& m_files;
    };

    std::string m_name;
    const uint8_t* m_data;
    size_t m_size;
};

}  // namespace Fuzz
