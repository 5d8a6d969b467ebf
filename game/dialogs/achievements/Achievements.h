#pragma once
// The achievements of a chapter's play: the notifications of earned achievements waiting to be shown and those on
// screen, the files and fonts they are drawn with, and the ids the object knows.

#include "engine/core/Referenced.h"

#include <cstdint>
#include <vector>

class CArchive;
class CPartGame;

namespace Engine::Graphics {
class CFont;
class CSprFile;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceFile;
}

class CAchievements : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Every list empty, the icon size 0; the five files and fonts held weakly.
    CAchievements(CPartGame* pOwner, Engine::Graphics::CSprFile* pAchievementsSprites,
                  PlaceSDK::CPlaceFile* pAchievementsPlace, Engine::Graphics::CSprFile* pGameSprites,
                  Engine::Graphics::CFont* pDialogFont, Engine::Graphics::CFont* pTextFont);
    ~CAchievements() override;

    // Takes the icon size from the "icon" object of the achievements place's "notify" layer (its size times its
    // scale, whole pixels) and learns the achievement ids; a place without them throws the place's error.
    void Setup(const std::vector<int32_t>& knownIds);
    // Removes the first pending notification id (nothing when none).
    void DropFirstPending();
    // Empties the pending notification ids.
    void ClearPending();
    // Writes or reads the pending ids: a 32-bit count, then that many 32-bit ids.
    virtual void Serialize(CArchive& archive);

    CPartGame* GetOwner() const { return m_pOwner; }
    Engine::Graphics::CSprFile* GetGameSprites() const { return m_pGameSprites.Get(); }
    Engine::Graphics::CSprFile* GetAchievementsSprites() const { return m_pAchievementsSprites.Get(); }
    PlaceSDK::CPlaceFile* GetAchievementsPlace() const { return m_pAchievementsPlace.Get(); }
    Engine::Graphics::CFont* GetDialogFont() const { return m_pDialogFont.Get(); }
    Engine::Graphics::CFont* GetTextFont() const { return m_pTextFont.Get(); }

    std::vector<int32_t> m_pending;
    std::vector<Engine::CRefPtr<Engine::CReferenced>> m_shown;
    int32_t m_nIconWidth = 0;
    int32_t m_nIconHeight = 0;
    std::vector<int32_t> m_known;

private:
    CPartGame* m_pOwner;
    Engine::CWeakPtr<Engine::Graphics::CSprFile> m_pGameSprites;
    Engine::CWeakPtr<Engine::Graphics::CSprFile> m_pAchievementsSprites;
    Engine::CWeakPtr<PlaceSDK::CPlaceFile> m_pAchievementsPlace;
    Engine::CWeakPtr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::CWeakPtr<Engine::Graphics::CFont> m_pTextFont;
};
