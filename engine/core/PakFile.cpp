#include "engine/core/PakFile.h"
#include "engine/core/ByteOrder.h"

#include "engine/core/Logger.h"

#include <cstring>

namespace {

}  // namespace

std::string CPakFile::MakeKey(const char* name, size_t length)
{
    std::string key(name, length);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return key;
}

bool CPakFile::ReadIndex(CStream& stream)
{
    using namespace Engine::Pak;
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.PrintfPartial("Reading header : ");
    uint8_t header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize) {
        log.PrintfAppend("File is too short");
        return false;
    }
    if (std::memcmp(header, kMagic, 4) != 0) {
        log.PrintfAppend("Wrong pak file ID");
        return false;
    }
    m_version = Engine::GetLE32(header + 4);
    m_flags = Engine::GetLE32(header + 8);
    const int32_t count = static_cast<int32_t>(Engine::GetLE32(header + 12));
    if (count < 0) {
        log.PrintfAppend("Invalid number of files");
        return false;
    }
    log.PrintfAppend("Found %d file(s), Version 0x%08x", count, m_version);

    // The count decides how much is read and allocated: check it against the file first.
    const int64_t indexSize = int64_t{kEntrySize} * count;
    const int64_t fileSize = stream.GetSize();
    if (kHeaderSize + indexSize > fileSize) {
        log.Printf("Corrupted file index!");
        return false;
    }
    std::vector<uint8_t> index(static_cast<size_t>(indexSize));
    if (indexSize > 0 && stream.Read(index.data(), static_cast<int>(indexSize)) != static_cast<int>(indexSize)) {
        log.Printf("Corrupted file index!");
        return false;
    }
    if (m_flags & kFlagIndexScrambled)
        UnscrambleIndex(index.data(), index.size());

    const int64_t first = stream.Tell();
    const int64_t last = fileSize;
    m_entries.resize(static_cast<size_t>(count));
    m_lookup.clear();
    m_lookup.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* in = index.data() + int64_t{kEntrySize} * i;
        SEntry& entry = m_entries[static_cast<size_t>(i)];
        std::memcpy(entry.name, in, kNameFieldSize);
        entry.name[kMaxNameLength] = '\0';
        entry.offset = static_cast<int32_t>(Engine::GetLE32(in + kNameFieldSize));
        entry.size = static_cast<int32_t>(Engine::GetLE32(in + kNameFieldSize + 4));
        if (entry.offset < first || entry.offset > last) {
            log.Printf("Corrupted file index!");
            m_entries.clear();
            m_lookup.clear();
            return false;
        }
        // The first of several equal names wins, as a front-to-back scan of the index would find it.
        m_lookup.emplace(MakeKey(entry.name, std::strlen(entry.name)), i);
    }
    return true;
}

int CPakFile::FindEntry(const Engine::CString& name) const
{
    const auto it = m_lookup.find(MakeKey(name.CStr(), static_cast<size_t>(name.GetLength())));
    return it == m_lookup.end() ? -1 : it->second;
}
