/*
 * Keeps an ordered list of named profiles and saves or loads it through a CArchive. The list owns
 * the profiles, and the active one is a plain pointer into it, so setting, removing and loading
 * each see to it that it points at a listed profile or is null. New profiles, added or loaded,
 * come from CreateProfile, which lets the derived list pick the class whose Serialize then runs.
 */
#include "engine/core/PlayerProfile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"

#include <algorithm>
#include <cstdint>

namespace Engine {

CStdGamePlayerProfile::CStdGamePlayerProfile() = default;

CStdGamePlayerProfile::~CStdGamePlayerProfile() = default;

ClassTypeNode* CStdGamePlayerProfile::GetStaticType()
{
    static ClassTypeNode s_node{};
    return &s_node;
}

ClassTypeNode* CStdGamePlayerProfile::GetType() const
{
    return GetStaticType();
}

void CStdGamePlayerProfile::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsWriting())
        archive.WriteString(m_name);
    else
        archive.ReadString(m_name);
}

}  // namespace Engine

using Engine::CStdGamePlayerProfile;
using Engine::CString;

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

char FoldAscii(char c)
{
    // Only A to Z are folded; other bytes, such as those of accented letters, must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const CString& a, const CString& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

}  // namespace

CStdGamePlayerProfiles::CStdGamePlayerProfiles() = default;

CStdGamePlayerProfiles::~CStdGamePlayerProfiles() = default;

Engine::ClassTypeNode* CStdGamePlayerProfiles::GetStaticType()
{
    static Engine::ClassTypeNode s_node{};
    return &s_node;
}

Engine::ClassTypeNode* CStdGamePlayerProfiles::GetType() const
{
    return GetStaticType();
}

CStdGamePlayerProfile* CStdGamePlayerProfiles::AddProfile(const CString& name)
{
    // Held by a unique_ptr from the start, so a throw while the list grows cannot leak it. The
    // returned pointer stays good when the vector moves its slots.
    std::unique_ptr<CStdGamePlayerProfile> profile(CreateProfile());
    profile->SetName(name);
    m_profiles.push_back(std::move(profile));
    return m_profiles.back().get();
}

std::unique_ptr<CStdGamePlayerProfile> CStdGamePlayerProfiles::RemoveProfile(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetProfileCount())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the profile.
    std::unique_ptr<CStdGamePlayerProfile> profile = std::move(m_profiles[static_cast<size_t>(nIndex)]);
    m_profiles.erase(m_profiles.begin() + nIndex);
    if (profile.get() == m_pActiveProfile)
        m_pActiveProfile = nullptr;
    return profile;
}

void CStdGamePlayerProfiles::SetActiveProfile(CStdGamePlayerProfile* pProfile)
{
    // Called only for its throw, which leaves the old active profile set.
    if (pProfile)
        GetProfileIndexSafe(pProfile);
    m_pActiveProfile = pProfile;
}

int CStdGamePlayerProfiles::GetProfileIndexSafe(const CStdGamePlayerProfile* pProfile) const
{
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].get() == pProfile)
            return static_cast<int>(i);
    // The message reads the name, so a pointer that is not null must still point at a living
    // profile, even one outside the list.
    throw Engine::CException("CStdGamePlayerProfiles::GetProfileIndexSafe(...) : FAILED : Can't find profile index "
                             "(Name = '%s')",
                             pProfile ? pProfile->GetName().CStr() : "");
}

bool CStdGamePlayerProfiles::ContainsName(const CString& name) const
{
    return std::any_of(m_profiles.begin(), m_profiles.end(),
                       [&](const auto& profile) { return EqualsNoCase(profile->GetName(), name); });
}

bool CStdGamePlayerProfiles::IsNameUnique(const CStdGamePlayerProfile* pSkip, const CString& name) const
{
    // Skipping pSkip lets a profile keep its own name on a rename. Here "Bob" and "bob" differ,
    // while ContainsName takes them as equal.
    for (const auto& profile : m_profiles)
        if (profile.get() != pSkip && profile->GetName().Equals(name))
            return false;
    return true;
}

CString CStdGamePlayerProfiles::TrimName(const CString& name)
{
    int32_t start = 0;
    int32_t end = name.GetLength();
    while (start < end && IsBlank(name[start]))
        ++start;
    while (end > start && IsBlank(name[end - 1]))
        --end;
    // "  Bob " gives start 2 and end 5, so three characters; a name of blanks gives an empty one.
    return name.Mid(start, end - start);
}

bool CStdGamePlayerProfiles::IsValidName(const CString& name)
{
    return !TrimName(name).IsEmpty();
}

void CStdGamePlayerProfiles::Serialize(CArchive& archive, uint32_t nVersion)
{
    if (archive.IsWriting()) {
        archive.WriteInt32(GetProfileCount());
        for (const auto& profile : m_profiles)
            profile->Serialize(archive, nVersion);
        archive.WriteInt32(m_pActiveProfile ? GetProfileIndexSafe(m_pActiveProfile) : -1);
        return;
    }

    // Every profile takes at least the one-byte length of its name, and the 4-byte active index follows the list: a
    // count the rest of the stream cannot hold is refused before anything is made for it.
    const int32_t nCount = archive.ReadInt32();
    if (nCount < 0)
        CArchive::ThrowReadError(nCount, archive.GetBytesLeft());
    // In 64 bits the sum cannot overflow; three profiles need at least 7 bytes.
    archive.RequireBytes(int64_t{nCount} + 4);
    std::vector<std::unique_ptr<CStdGamePlayerProfile>> profiles;
    profiles.reserve(static_cast<size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i) {
        profiles.emplace_back(CreateProfile());
        profiles.back()->Serialize(archive, nVersion);
    }
    const int32_t nActive = archive.ReadInt32();
    // Only now is the old list replaced, which deletes its profiles: pointers kept to them are
    // dead, m_pActiveProfile included until the next line sets it.
    m_profiles = std::move(profiles);
    m_pActiveProfile = nActive >= 0 && nActive < nCount ? m_profiles[static_cast<size_t>(nActive)].get() : nullptr;
}
