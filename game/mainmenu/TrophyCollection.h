#pragma once
// The trophies of a trophy file ("xml/trophy.xml"), each standing on a group object of the room's place, and the
// profile that owns some of them: the player buys a trophy with the profile's coins, or an achievement grants it.
// The trophy room shows them; the main menu and the game part each own a room.

#include "engine/core/Polyline.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CQuestProfile;

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CTrophy : public Engine::CReferenced {
public:
    // The bounds of the object and of its outline polygon, the region moved into place coordinates.
    void ComputeBounds();
    // Inside the bounds and inside the outline.
    bool HitTest(float x, float y) const;
    // Rises while the pointer rests on the trophy (unless blocked, revealing or an earlier trophy has it) and
    // falls otherwise, by two per second, within 0..1; true when the trophy is the hovered one.
    bool UpdateHover(bool bBlocked, bool bFound, double fStep, const Engine::Geometry::CVector2& pointer);
    // Bought: the owner plays the scene named after the object; it ends with the scene.
    void StartRevealing() { m_bRevealing = true; }
    void StopRevealing() { m_bRevealing = false; }

    PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
    // The object of the same name in the layer "stroke", or none.
    PlaceSDK::CPlaceObjectInstance* GetOutline() const { return m_pOutline; }
    int32_t GetCost() const { return m_nCost; }
    // Granted by an achievement, never bought.
    bool IsAchievement() const { return m_bAchievement; }
    // Drawn over the others while revealing.
    bool IsAboveWhileRevealing() const { return m_bAboveWhileRevealing; }
    const Engine::CString& GetTitle() const { return m_sTitle; }
    const Engine::CString& GetHint() const { return m_sHint; }
    // The bounds of ComputeBounds.
    float GetMinX() const { return m_fMinX; }
    float GetMinY() const { return m_fMinY; }
    float GetMaxX() const { return m_fMaxX; }
    float GetMaxY() const { return m_fMaxY; }
    bool IsOwned() const { return m_bOwned; }
    float GetHover() const { return m_fHover; }
    int32_t GetId() const { return m_nId; }
    bool IsRevealing() const { return m_bRevealing; }

private:
    // The collection reads the trophies from its file and keeps them owned by its profile.
    friend class CTrophyCollection;

    PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
    // The object of the same name in the layer "stroke", or none.
    PlaceSDK::CPlaceObjectInstance* m_pOutline = nullptr;
    int32_t m_nCost = 0;
    bool m_bAchievement = false;
    bool m_bAboveWhileRevealing = false;
    Engine::CString m_sTitle;
    Engine::CString m_sHint;
    float m_fMinX = 0.0f;
    float m_fMinY = 0.0f;
    float m_fMaxX = 0.0f;
    float m_fMaxY = 0.0f;
    Engine::Geometry::CPolyline m_outline;
    bool m_bOwned = false;
    float m_fHover = 0.0f;
    int32_t m_nId = 0;
    // Bought, while the owner still plays the scene named after the object.
    bool m_bRevealing = false;
};

class CTrophyCollection {
public:
    // Reads the trophy file; a missing file throws the file manager's error, a malformed one the parser's, a
    // trophy without its object or region "CTrophyRoom::Load(...) : FAILED : Trophy %d has no place object or
    // region".
    CTrophyCollection(const Engine::CString& file, PlaceSDK::CPlaceFile* pPlace);
    ~CTrophyCollection();

    int32_t GetCount() const { return static_cast<int32_t>(m_trophies.size()); }
    CTrophy& Get(int32_t nIndex) const { return *m_trophies[static_cast<size_t>(nIndex)]; }
    CQuestProfile* GetProfile() const { return m_pProfile; }
    // The profile's coins; none without a profile.
    int32_t GetCoins() const;

    // The profile's trophies show as owned; without a profile nothing is owned.
    void SetProfile(CQuestProfile* pProfile);
    // The profile goes away: the collection forgets it (nothing owned) until the next SetProfile.
    void ForgetProfile(const CQuestProfile* pProfile);
    // Buys the trophy: owned (its bit set, the profile's set grown as needed) and the coins paid. Nothing is bought
    // (false) for an index outside the trophies or without a profile, when the trophy is owned already or granted by
    // an achievement, or when the coins do not suffice.
    bool Buy(int32_t nIndex);

private:
    void Load(const Engine::CString& file);

    std::vector<Engine::CRefPtr<CTrophy>> m_trophies;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    CQuestProfile* m_pProfile = nullptr;
};
