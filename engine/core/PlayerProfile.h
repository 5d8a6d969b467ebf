#pragma once
// Player profiles: the engine's profile base (just a name) and the ordered list of profiles with one active
// profile, stored inside the configuration file. The game derives its own profile class with the progress data and
// supplies it through the list's factory.

#include "engine/core/ClassTypeNode.h"
#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

namespace Engine {

class CStdGamePlayerProfile {
public:
    CStdGamePlayerProfile();
    CStdGamePlayerProfile(const CStdGamePlayerProfile&) = delete;
    CStdGamePlayerProfile& operator=(const CStdGamePlayerProfile&) = delete;

    // The class node of the object's own class.
    virtual ClassTypeNode* GetType() const;
    virtual ~CStdGamePlayerProfile();
    // Writes or reads the profile; derived profiles extend it and keep the name first.
    virtual void Serialize(CArchive& archive, uint32_t nVersion);

    static ClassTypeNode* GetStaticType();

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }

private:
    CString m_name;
};

}  // namespace Engine

class CStdGamePlayerProfiles {
public:
    CStdGamePlayerProfiles();
    CStdGamePlayerProfiles(const CStdGamePlayerProfiles&) = delete;
    CStdGamePlayerProfiles& operator=(const CStdGamePlayerProfiles&) = delete;

    // The class node of the object's own class.
    virtual Engine::ClassTypeNode* GetType() const;
    // Deletes every profile.
    virtual ~CStdGamePlayerProfiles();
    // A new profile of the class the owner decides on.
    virtual Engine::CStdGamePlayerProfile* CreateProfile() = 0;

    static Engine::ClassTypeNode* GetStaticType();

    // Creates a profile, names it and appends it. Nothing is checked: callers validate the name first.
    Engine::CStdGamePlayerProfile* AddProfile(const Engine::CString& name);
    // Takes the profile at the index out of the list and hands it to the caller; clears the active profile when
    // it was that one. Null for an index outside the list.
    std::unique_ptr<Engine::CStdGamePlayerProfile> RemoveProfile(int nIndex);
    // A non-null profile must be in the list (throws otherwise); null clears the active profile.
    void SetActiveProfile(Engine::CStdGamePlayerProfile* pProfile);
    Engine::CStdGamePlayerProfile* GetActiveProfile() const { return m_pActiveProfile; }

    int GetProfileCount() const { return static_cast<int>(m_profiles.size()); }
    Engine::CStdGamePlayerProfile* GetProfile(int nIndex) const
    {
        return m_profiles[static_cast<size_t>(nIndex)].get();
    }
    // Position of the profile in the list; throws Engine::CException when it is not there.
    int GetProfileIndexSafe(const Engine::CStdGamePlayerProfile* pProfile) const;

    // Whether some profile has this name, letters compared without case.
    bool ContainsName(const Engine::CString& name) const;
    // False when a profile other than pSkip has exactly this name (case counts).
    bool IsNameUnique(const Engine::CStdGamePlayerProfile* pSkip, const Engine::CString& name) const;
    // The name without leading and trailing spaces and tabs.
    static Engine::CString TrimName(const Engine::CString& name);
    // The trimmed name is not empty.
    static bool IsValidName(const Engine::CString& name);

    // Count, the profiles, then the active index (-1 for none). Reading replaces the list only when the whole list
    // was read; a failure throws and leaves the list as it was.
    void Serialize(CArchive& archive, uint32_t nVersion);

private:
    std::vector<std::unique_ptr<Engine::CStdGamePlayerProfile>> m_profiles;
    Engine::CStdGamePlayerProfile* m_pActiveProfile = nullptr;
};
