// Mounts the input as a ".pak" archive through the global file manager, served from memory, then opens every entry
// by its index name and reads it whole, in pieces and after seeks.

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/PakFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char* const kArchiveName = "fuzz.pak";

// Serves the current input under the archive's name, in place.
class CInputOpener : public CFileManager::IFileOpener {
public:
    CInputOpener(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    CStream* Open(const Engine::CString& path) override
    {
        if (std::strcmp(path.CStr(), kArchiveName) != 0)
            return nullptr;
        return new CMemFile(m_data, static_cast<int>(m_size));
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

void ReadEntry(CFileManager::CFile& file)
{
    std::vector<uint8_t> buffer(4096);
    const int size = file.GetSize();
    int total = 0;
    for (int got; (got = file.Read(buffer.data(), 1000)) > 0;)
        total += got;
    if (total > size)
        __builtin_trap();
    // Reads from the middle and past the end must stay inside the window.
    file.Seek(size / 2, CStream::SeekBegin);
    file.Read(buffer.data(), static_cast<int>(buffer.size()));
    file.Seek(-1, CStream::SeekEnd);
    file.Read(buffer.data(), static_cast<int>(buffer.size()));
    file.Seek(size + 10, CStream::SeekBegin);
    file.Read(buffer.data(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    CFileManager& manager = CFileManager::GetInstance();
    manager.Reset();
    manager.SetOpener(std::make_unique<CInputOpener>(data, size));
    if (!manager.AddPakFile(kArchiveName)) {
        manager.Reset();
        return 0;
    }

    // The manager keeps its archives to itself: read the index once more for the names to open.
    CPakFile index;
    CMemFile stream(data, static_cast<int>(size));
    if (!index.ReadIndex(stream))
        __builtin_trap();  // mounted above, so the same bytes must read again
    for (int i = 0; i < index.GetEntryCount(); ++i) {
        CFileManager::CFile file(&manager);
        try {
            if (file.Open(index.GetEntry(i).name))
                ReadEntry(file);
        } catch (const Engine::CException&) {
            // A damaged entry is the reader's own error.
        }
    }
    manager.Reset();
    return 0;
}
