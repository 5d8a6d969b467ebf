/*
 * Holds the settings in memory and turns them into one scrambled, checksummed block and back. Save
 * goes through SaveToMemory, which has Serialize write the plain payload, takes its checksum and
 * scrambles it; Save then puts the finished block in place by way of a temporary file. Load reads
 * the whole file and hands it to LoadFromMemory, which unscrambles, compares the checksum and
 * gives Serialize only bytes that matched. The scramble key has to be set before either call and
 * be the same for both. A derived class can extend the format through Serialize and
 * IsVersionSupported.
 */
#include "engine/core/ConfigFile.h"
#include "engine/core/ByteOrder.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/MemFile.h"
#include "engine/core/MirroredTmpFile.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/core/PlayerProfile.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The scramble is a byte-wise XOR with a keystream from a 32-bit linear congruential generator (multiplier 1664525,
// increment 1013904223, top byte of each state) seeded with the scramble key XOR 0x5EED1234; XOR makes it its own
// inverse. The checksum is CRC-32 (reflected polynomial 0xEDB88320, final XOR 0xFFFFFFFF) whose register starts at
// the scramble key XOR 0xFFFFFFFF, so a file only checks out under the key it was written with.
constexpr uint32_t kScrambleSeed = 0x5EED1234u;

// Works in place. The keystream starts afresh on each call, so a block must be unscrambled from
// the same first byte it was scrambled from.
void Scramble(uint8_t* pData, size_t nSize, uint32_t nKey)
{
    uint32_t nState = nKey ^ kScrambleSeed;
    for (size_t i = 0; i < nSize; ++i) {
        nState = nState * 1664525u + 1013904223u;
        pData[i] ^= static_cast<uint8_t>(nState >> 24);
    }
}

// Entry i is what eight single-bit steps make of i. For i = 128 the first seven steps only shift,
// leaving 1; the eighth finds the low bit set and gives 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Expects the plain bytes, not the scrambled ones. With nSize 0 the two inversions cancel and the
// result is the key itself.
uint32_t KeyedChecksum(const uint8_t* pData, size_t nSize, uint32_t nKey)
{
    uint32_t crc = nKey ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < nSize; ++i)
        crc = kCrcTable[(crc ^ pData[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The function-local static is constructed on first use, so a config object built during static
// initialisation finds it ready. Nothing locks the slot: set the clock before other threads build
// objects.
CConfigFile::KeyClock& KeyClockSlot()
{
    static CConfigFile::KeyClock s_clock;
    return s_clock;
}

uint64_t WallClockMicroseconds()
{
    const CConfigFile::KeyClock& clock = KeyClockSlot();
    if (clock)
        return clock();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

Engine::CLogger& Log()
{
    return Engine::CLogger::GetInstance();
}

}  // namespace

CConfigFile::CConfigFile(uint32_t nFileId, uint32_t nVersion) : m_nFileId(nFileId), m_nVersion(nVersion)
{
    // The counter keeps its value only in masked form, so a memory editor cannot find it by its value.
    const uint64_t nNow = WallClockMicroseconds();
    // The low 32 bits of the microseconds wrap only about every 72 minutes and carry most of the
    // variation between runs, so they make the first key and are mixed into the second as well.
    const uint32_t nKey1 = static_cast<uint32_t>(nNow) ^ 0x3C6EF372u;
    const uint32_t nKey2 = static_cast<uint32_t>(nNow >> 32) * 2654435761u ^ nKey1 * 40503u;
    m_anCounter[1] = nKey1;
    m_anCounter[2] = nKey2;
    m_anCounter[0] = (0u + nKey1) ^ nKey2;
}

CConfigFile::~CConfigFile() = default;

Engine::ClassTypeNode* CConfigFile::GetStaticType()
{
    static Engine::ClassTypeNode s_node{};
    return &s_node;
}

// A derived class has to override this with its own node, or its objects report themselves as this
// class.
Engine::ClassTypeNode* CConfigFile::GetType() const
{
    return GetStaticType();
}

void CConfigFile::SetKeyClock(KeyClock clock)
{
    KeyClockSlot() = std::move(clock);
}

// Undoes the mask (value + first key) ^ second key, last step first. With keys 5 and 3 the value 0
// is stored as 5 ^ 3 = 6, and reading gives (6 ^ 3) - 5 = 0. A sum that wraps past 32 bits is put
// right by the unsigned subtraction.
uint32_t CConfigFile::GetProtectedCounter() const
{
    return (m_anCounter[0] ^ m_anCounter[2]) - m_anCounter[1];
}

bool CConfigFile::IsVersionSupported(uint32_t nVersion) const
{
    return nVersion == m_nVersion;
}

// Both branches must keep the same fields in the same order, since nothing in the payload names
// them. The id and version here are a second pair, behind the one SaveToMemory writes in front.
bool CConfigFile::Serialize(CArchive& archive, uint32_t nVersion)
{
    if (archive.IsWriting()) {
        archive.WriteUInt32(m_nFileId);
        archive.WriteUInt32(nVersion);
        archive.WriteBool(m_bFullscreen);
        archive.WriteBool(m_bOptionFlag);
        archive.WriteBool(m_bTrueColor);
        archive.WriteFloat(m_afVolumes[0]);
        archive.WriteFloat(m_afVolumes[1]);
        archive.WriteUInt32(m_anCounter[1]);
        archive.WriteUInt32(m_anCounter[2]);
        archive.WriteUInt32(m_anCounter[0]);
        // The file does not record whether a profiles list follows, so m_pProfiles must be set, or
        // null, alike when saving and when loading.
        if (m_pProfiles)
            m_pProfiles->Serialize(archive, nVersion);
        return true;
    }

    const uint32_t nFileId = archive.ReadUInt32();
    const uint32_t nFileVersion = archive.ReadUInt32();
    // Tested before the first assignment, so a refused payload leaves the settings as they were;
    // after this, each member changes as soon as it is read.
    if (nFileId != m_nFileId || !IsVersionSupported(nFileVersion))
        return false;
    m_bFullscreen = archive.ReadBool();
    m_bOptionFlag = archive.ReadBool();
    m_bTrueColor = archive.ReadBool();
    m_afVolumes[0] = archive.ReadFloat();
    m_afVolumes[1] = archive.ReadFloat();
    m_anCounter[1] = archive.ReadUInt32();
    m_anCounter[2] = archive.ReadUInt32();
    m_anCounter[0] = archive.ReadUInt32();
    if (m_pProfiles)
        m_pProfiles->Serialize(archive, nFileVersion);
    return true;
}

// A failure does not roll the stream back: bytes already written stay in it, so the caller should
// drop it, as Save does.
bool CConfigFile::SaveToMemory(CMemFile& stream)
{
    m_bChecksumInvalid = false;
    try {
        const int nStart = stream.Tell();
        CArchive archive(&stream, true);
        archive.WriteUInt32(m_nFileId);
        archive.WriteUInt32(m_nVersion);
        if (!Serialize(archive, m_nVersion)) {
            Log().Printf("CConfigFile::SaveToMemory() : Serialize() : FAILED");
            return false;
        }
        const int nEnd = stream.Tell();
        std::vector<uint8_t> bytes(stream.GetData() + nStart, stream.GetData() + nEnd);
        // The checksum has to come before the scramble, because loading compares it after
        // unscrambling.
        const uint32_t nChecksum = KeyedChecksum(bytes.data(), bytes.size(), m_nScrambleKey);
        Scramble(bytes.data(), bytes.size(), m_nScrambleKey);
        // The scrambled copy is as long as the plain bytes, so it overwrites exactly those and
        // ends at nEnd, where the checksum follows unscrambled.
        stream.Seek(nStart, CStream::SeekBegin);
        archive.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
        archive.WriteUInt32(nChecksum);
        return true;
    } catch (const Engine::CException& e) {
        Log().Printf("CConfigFile::SaveToMemory() : Exception : %s", e.GetMessage().CStr());
        return false;
    }
}

bool CConfigFile::LoadFromMemory(CMemFile& stream)
{
    m_bChecksumInvalid = false;
    const int nSize = stream.GetSize();
    // The outer id, the outer version and the checksum take 4 bytes each, so a shorter stream
    // cannot hold this format.
    if (nSize < 12)
        return false;
    try {
        // The plain bytes are worked on in a copy: the caller's stream keeps what it holds, and the payload reader
        // sees exactly the bytes before the checksum, so it can never read the checksum as data.
        std::vector<uint8_t> bytes(static_cast<size_t>(nSize));
        stream.Seek(0, CStream::SeekBegin);
        CArchive raw(&stream, false);
        raw.ReadBytes(bytes.data(), nSize);
        stream.Seek(0, CStream::SeekBegin);
        // The last 4 bytes are the checksum: of 60 bytes, 0 to 55 are payload and 56 to 59 the
        // stored value.
        const size_t nPlain = bytes.size() - 4;
        const uint32_t nStored = Engine::GetLE32(bytes.data() + nPlain);
        Scramble(bytes.data(), nPlain, m_nScrambleKey);
        if (KeyedChecksum(bytes.data(), nPlain, m_nScrambleKey) != nStored) {
            // Set only here, so a caller can tell a damaged file or a wrong key from the other
            // failures.
            m_bChecksumInvalid = true;
            Log().Printf("CConfigFile::LoadFromMemory() : Invalid file CRC");
            return false;
        }

        CMemFile plain(bytes.data(), static_cast<int>(nPlain));
        CArchive archive(&plain, false);
        if (archive.ReadUInt32() != m_nFileId) {
            Log().Printf("CConfigFile::LoadFromMemory(...) : Incompatible file ID!");
            return false;
        }
        const uint32_t nFileVersion = archive.ReadUInt32();
        // Only newer files are refused here. With m_nVersion 3, a version 4 file stops at this
        // test, while a version 2 file goes on to Serialize, where IsVersionSupported decides; the
        // base class accepts nothing but 3.
        if (nFileVersion > m_nVersion) {
            Log().Printf("CConfigFile::LoadFromMemory(...) : Incompatible file version!");
            return false;
        }
        if (!Serialize(archive, nFileVersion)) {
            Log().Printf("CConfigFile::LoadFromMemory(...) : Serialize() : FAILED");
            return false;
        }
        return true;
    } catch (const Engine::CException& e) {
        Log().Printf("CConfigFile::LoadFromMemory() : Exception : %s", e.GetMessage().CStr());
        return false;
    }
}

bool CConfigFile::Load(const char* szPath)
{
    FILE* pFile = Engine::OpenFileUtf8(szPath, "rb");
    if (!pFile) {
        Log().Printf("CConfigFile::Load(...) : Cannot open file '%s' for reading", szPath);
        return false;
    }
    long nSize = -1;
    if (std::fseek(pFile, 0, SEEK_END) == 0)
        nSize = std::ftell(pFile);
    // A failed seek or tell leaves nSize at -1, which the lower bound catches. The upper bound
    // keeps the later casts to int from overflowing.
    if (nSize < 12 || nSize > INT32_MAX || std::fseek(pFile, 0, SEEK_SET) != 0) {
        std::fclose(pFile);
        Log().Printf("CConfigFile::Load() : Wrong file size '%s'", szPath);
        return false;
    }
    // The nothrow form yields null instead of an exception, so the file can be closed and the
    // failure logged.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(nSize)]);
    if (!buffer) {
        std::fclose(pFile);
        Log().Printf("CConfigFile::Load() : Cannot allocate memory '%s'", szPath);
        return false;
    }
    const size_t nRead = std::fread(buffer.get(), 1, static_cast<size_t>(nSize), pFile);
    std::fclose(pFile);
    if (nRead != static_cast<size_t>(nSize)) {
        Log().Printf("CConfigFile::Load() : Error while reading file '%s'", szPath);
        return false;
    }
    CMemFile stream(buffer.get(), static_cast<int>(nSize));
    if (!LoadFromMemory(stream))
        return false;
    m_bModified = false;
    return true;
}

// The whole block is built in memory before the disk is touched, so a failing Serialize creates no
// temporary file. The modified flag is cleared only after Commit succeeds, so a failed save still
// counts as unsaved.
bool CConfigFile::Save(const char* szPath)
{
    m_saveError.Clear();
    CMemFile memory;
    if (!SaveToMemory(memory)) {
        Log().Printf("CConfigFile::Save() : Cannot save file '%s'", szPath);
        m_saveError = "its content could not be written";
        return false;
    }
    CMirroredTmpFile file;
    if (!file.Create(szPath)) {
        m_saveError =
            Engine::CString::Format("cannot create its temporary file (%s)", std::strerror(file.GetErrorNumber()));
        Log().Printf("CConfigFile::Save(...) : Cannot open file '%s' for writing", szPath);
        return false;
    }
    const int nSize = memory.GetSize();
    if (file.Write(memory.GetData(), nSize) != nSize) {
        // errno is read before Discard and the logger run, as either could overwrite it.
        m_saveError = Engine::CString::Format("cannot write its temporary file (%s)", std::strerror(errno));
        try {
            file.Discard();
        } catch (const Engine::CException&) {
            // The temporary file is gone with the object anyway; the write failure is what gets reported.
        }
        Log().Printf("CConfigFile::Save() : Cannot write file '%s'", szPath);
        return false;
    }
    try {
        file.Commit();
    } catch (const Engine::CException& e) {
        m_saveError = Engine::CString::Format("cannot put its temporary file in its place (%s)",
                                              std::strerror(file.GetErrorNumber()));
        Log().Printf("CConfigFile::Save() : Cannot close file '%s' : %s", szPath, e.GetMessage().CStr());
        return false;
    }
    m_bModified = false;
    return true;
}
