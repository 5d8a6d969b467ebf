/*
 * Loads an archive's header and index into memory and finds entries by name. ReadIndex checks the
 * data, fills m_entries and then has BuildLookup hash the names into m_lookup, which FindEntry
 * probes. The slots hold positions in m_entries, so the two must change together. Hashing,
 * comparison and MakeKey share one folding rule; if they differed, stored names could be missed.
 */
#include "engine/core/PakFile.h"
#include "engine/core/ByteOrder.h"

#include "engine/core/Logger.h"

#include <cstring>

namespace {

char FoldNameChar(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

// FNV-1a over the folded name, so that names equal for the lookup hash alike.
uint32_t HashName(const char* name, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        // The cast to an unsigned byte keeps the hash of non-ASCII names the same whether char is
        // signed or not.
        hash ^= static_cast<uint8_t>(FoldNameChar(name[i]));
        hash *= 16777619u;
    }
    return hash;
}

bool EqualNames(const char* a, size_t aLength, const char* b, size_t bLength)
{
    // Folding maps one byte to one byte, so names of different lengths can never match.
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i) {
        if (FoldNameChar(a[i]) != FoldNameChar(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string CPakFile::MakeKey(const char* name, size_t length)
{
    std::string key(name, length);
    for (char& c : key)
        c = FoldNameChar(c);
    return key;
}

bool CPakFile::ReadIndex(CStream& stream)
{
    using namespace Engine::Pak;
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    m_error.Clear();
    const auto Refuse = [this](const char* pReason) {
        m_error = pReason;
        return false;
    };
    log.PrintfPartial("Reading header : ");
    uint8_t header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize) {
        log.PrintfAppend("File is too short");
        return Refuse("File is too short");
    }
    if (std::memcmp(header, kMagic, 4) != 0) {
        log.PrintfAppend("Wrong pak file ID");
        return Refuse("Wrong pak file ID");
    }
    m_version = Engine::GetLE32(header + 4);
    m_flags = Engine::GetLE32(header + 8);
    const int32_t count = static_cast<int32_t>(Engine::GetLE32(header + 12));
    // The count is read as signed, so 0xFFFFFFFF arrives as -1 and stops here, before it sizes
    // anything.
    if (count < 0) {
        log.PrintfAppend("Invalid number of files");
        return Refuse("Invalid number of files");
    }
    log.PrintfAppend("Found %d file(s), Version 0x%08x", count, m_version);

    // The count decides how much is read and allocated: check it against the file first.
    const int64_t indexSize = int64_t{kEntrySize} * count;
    const int64_t fileSize = stream.GetSize();
    // Passing this check also bounds indexSize by the stream's int size, so the casts to int in
    // the read below lose nothing.
    if (kHeaderSize + indexSize > fileSize) {
        log.Printf("Corrupted file index!");
        return Refuse("Corrupted file index!");
    }
    std::vector<uint8_t> index(static_cast<size_t>(indexSize));
    if (indexSize > 0 && stream.Read(index.data(), static_cast<int>(indexSize)) != static_cast<int>(indexSize)) {
        log.Printf("Corrupted file index!");
        return Refuse("Corrupted file index!");
    }
    // The key depends on the byte's position, so the index is decoded whole, from its first byte,
    // before any field is parsed.
    if (m_flags & kFlagIndexScrambled)
        UnscrambleIndex(index.data(), index.size());

    // The stream now stands just past the index, the lowest offset an entry's data may have.
    const int64_t first = stream.Tell();
    const int64_t last = fileSize;
    m_fileSize = fileSize;
    m_entries.resize(static_cast<size_t>(count));
    // Dropped before the entries are checked, so that a refusal in the loop leaves both containers
    // empty and FindEntry returns -1.
    m_lookup.clear();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* in = index.data() + int64_t{kEntrySize} * i;
        SEntry& entry = m_entries[static_cast<size_t>(i)];
        std::memcpy(entry.name, in, kNameFieldSize);
        // Ends a name that fills its whole field, since BuildLookup and FindEntry measure names
        // with strlen.
        entry.name[kMaxNameLength] = '\0';
        entry.offset = static_cast<int32_t>(Engine::GetLE32(in + kNameFieldSize));
        entry.size = static_cast<int32_t>(Engine::GetLE32(in + kNameFieldSize + 4));
        if (entry.offset < first || entry.offset > last) {
            log.Printf("Corrupted file index!");
            m_entries.clear();
            return Refuse("Corrupted file index!");
        }
    }
    BuildLookup();
    return true;
}

void CPakFile::BuildLookup()
{
    // At most half full, so probe runs stay short.
    size_t slots = 0;
    if (!m_entries.empty()) {
        slots = 2;
        // A power of two lets the mask replace a modulo: 3 entries need at least 6 slots and get
        // 8, with mask 7. The free half also guarantees that each probe loop ends.
        while (slots < 2 * m_entries.size())
            slots *= 2;
    }
    m_lookup.assign(slots, SSlot{0, -1});
    const size_t mask = slots - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const char* name = m_entries[i].name;
        const size_t length = std::strlen(name);
        const uint32_t hash = HashName(name, length);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            SSlot& s = m_lookup[slot];
            if (s.index < 0) {
                s = SSlot{hash, static_cast<int32_t>(i)};
                break;
            }
            // The first of several equal names wins, as a front-to-back scan of the index would find it.
            const char* other = m_entries[static_cast<size_t>(s.index)].name;
            if (s.hash == hash && EqualNames(other, std::strlen(other), name, length))
                break;
        }
    }
}

int CPakFile::FindEntry(const Engine::CString& name) const
{
    // An empty table has no slot to stop at, and its mask would wrap around.
    if (m_lookup.empty())
        return -1;
    const char* text = name.CStr();
    const size_t length = static_cast<size_t>(name.GetLength());
    const uint32_t hash = HashName(text, length);
    const size_t mask = m_lookup.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const SSlot& s = m_lookup[slot];
        // Entries are never removed singly, so a free slot proves that the name was not stored
        // further along the run.
        if (s.index < 0)
            return -1;
        const char* entry = m_entries[static_cast<size_t>(s.index)].name;
        if (s.hash == hash && EqualNames(entry, std::strlen(entry), text, length))
            return s.index;
    }
}
