/*
 * Builds the configuration objects and defines their layout on disk. Writing puts out file id,
 * version, background index and intro flag, then hands over to the engine's payload. Reading takes
 * the same order, so a field added to one branch of Serialize needs its twin in the other.
 */
#include "engine/app/GameConfigFile.h"

#include "engine/core/Archive.h"

CGameConfigFile::CGameConfigFile() : CConfigFile(kFileId, kVersion) {}

CGameConfigFile::~CGameConfigFile() = default;

std::unique_ptr<CGameConfigFile> CGameConfigFile::CreateForGame(float fEffectsVolume, float fMusicVolume)
{
    auto pFile = std::make_unique<CGameConfigFile>();
    pFile->SetVolume(0, fEffectsVolume);
    pFile->SetVolume(1, fMusicVolume);
    pFile->SetModified(true);
    return pFile;
}

std::unique_ptr<CGameConfigFile> CGameConfigFile::CreateForScreensaver()
{
    auto pFile = std::make_unique<CGameConfigFile>();
    pFile->SetUsesProfiles(false);
    return pFile;
}

Engine::ClassTypeNode* CGameConfigFile::GetStaticType()
{
    static Engine::ClassTypeNode s_node{CConfigFile::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CGameConfigFile::GetType() const
{
    return GetStaticType();
}

bool CGameConfigFile::IsVersionSupported(uint32_t nVersion) const
{
    // There is no upper bound: 0x10005, 0x10006, 0x10008 and later versions pass, newer ones than
    // kVersion included.
    return nVersion != 0x10007u && nVersion > 0x10004u;
}

bool CGameConfigFile::Serialize(CArchive& archive, uint32_t nVersion)
{
    if (archive.IsWriting()) {
        archive.WriteUInt32(kFileId);
        archive.WriteUInt32(nVersion);
        archive.WriteInt32(m_nBackgroundIndex);
        archive.WriteBool(m_bIntroSeen);
        return CConfigFile::Serialize(archive, nVersion);
    }
    const uint32_t nFileId = archive.ReadUInt32();
    const uint32_t nFileVersion = archive.ReadUInt32();
    // A rejected file leaves the members untouched, but the archive has already moved past both
    // header values.
    if (nFileId != kFileId || !IsVersionSupported(nFileVersion))
        return false;
    m_nLoadedVersion = static_cast<int32_t>(nFileVersion);
    m_nBackgroundIndex = archive.ReadInt32();
    m_bIntroSeen = archive.ReadBool();
    return CConfigFile::Serialize(archive, nVersion);
}
