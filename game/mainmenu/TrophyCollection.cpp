/*
 * Reads the trophies from an XML file, ties each one to an object of the room's place, and keeps
 * their owned marks in step with a profile. Loading runs in the constructor and fixes the order of
 * the trophies; that position doubles as the index into the profile's flag bits. SetProfile copies
 * the bits into the trophies and Buy writes both sides, so the two agree after either call. The
 * profile is held as a plain pointer, so it has to be dropped through ForgetProfile or replaced
 * before it is destroyed.
 */
#include "game/mainmenu/TrophyCollection.h"

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

using Engine::Geometry::CVector2;

namespace {

constexpr float kTrophyRoomOutlineTolerance = 2.0f;

bool ReadBool(const CXMLAttrList& attributes, const char* pName, bool bDefault)
{
    const int nIndex = attributes.FindIndex(pName);
    return nIndex < 0 ? bDefault : attributes[nIndex].GetBoolValue();
}

int32_t ReadInt(const CXMLAttrList& attributes, const char* pName)
{
    const int nIndex = attributes.FindIndex(pName);
    return nIndex < 0 ? 0 : attributes[nIndex].GetIntValue();
}

// A profile may hold fewer bits than there are trophies; the ones past its end count as not owned.
// With 3 bits stored, index 5 gives false.
bool ProfileOwns(const CQuestProfile& profile, int32_t nIndex)
{
    return nIndex >= 0 && static_cast<size_t>(nIndex) < profile.m_flagBits.size() &&
           profile.m_flagBits[static_cast<size_t>(nIndex)];
}

}  // namespace

// --- Trophies ---

void CTrophy::ComputeBounds()
{
    const PlaceSDK::CPlaceObject& object = m_pObject->GetObject();
    const Engine::Geometry::CRect bounds = PlaceSDK::GetWorldBounds(object);
    m_fMinX = bounds.left;
    m_fMinY = bounds.top;
    m_fMaxX = bounds.right;
    m_fMaxY = bounds.bottom;
    m_outline.Clear();
    m_outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), kTrophyRoomOutlineTolerance);
    // The outline can reach past the object's own bounds, so the box is widened to hold its
    // points. HitTest rejects by this box first, and a box too small would cut off parts of the
    // outline.
    for (const Engine::Geometry::CVector3& point : m_outline.GetPoints()) {
        m_fMinX = std::min(m_fMinX, point.x);
        m_fMinY = std::min(m_fMinY, point.y);
        m_fMaxX = std::max(m_fMaxX, point.x);
        m_fMaxY = std::max(m_fMaxY, point.y);
    }
}

bool CTrophy::HitTest(float x, float y) const
{
    return m_fMinX <= x && x <= m_fMaxX && m_fMinY <= y && y <= m_fMaxY && m_outline.ContainsPoint(x, y);
}

bool CTrophy::UpdateHover(bool bBlocked, bool bFound, double fStep, const CVector2& pointer)
{
    const bool bHovered = !bBlocked && !bFound && !m_bRevealing && HitTest(pointer.x, pointer.y);
    const auto fDelta = static_cast<float>(2.0 * fStep);
    // A step of 0.05 s moves the value by 0.1, so a full fade takes ten such steps; the clamp
    // stops a long step at the end of the range.
    m_fHover = std::clamp(m_fHover + (bHovered ? fDelta : -fDelta), 0.0f, 1.0f);
    return bHovered;
}

// --- The collection ---

CTrophyCollection::CTrophyCollection(const Engine::CString& file, PlaceSDK::CPlaceFile* pPlace) : m_pPlace(pPlace)
{
    Load(file);
}

CTrophyCollection::~CTrophyCollection() = default;

void CTrophyCollection::Load(const Engine::CString& file)
{
    Engine::ReadNamingFile(file, [&] {
        CXMLFile document;
        {
            CFileManager::CFile input;
            input.OpenSafe(file.CStr());
            document.Parse(input);
        }
        const CXMLElement* pRoot = document.GetRoot();
        for (int i = 0; i < pRoot->GetChildCount(); ++i) {
            const CXMLElement& element = *pRoot->GetChild(i);
            // Elements of other names are passed over and use up no trophy number.
            if (!element.GetName().Equals("trophy"))
                continue;
            const CXMLAttrList& attributes = element.GetAttributes();
            Engine::CRefPtr<CTrophy> pTrophy(new CTrophy());
            // Trophies are numbered by their place in the file and the profile keeps them by that number, so one that
            // cannot stand in the room is refused rather than skipped.
            const auto refuse = [&] {
                return Engine::CException("CTrophyRoom::Load(...) : FAILED : Trophy %d has no place object or region",
                                          static_cast<int32_t>(m_trophies.size()));
            };
            const int nObject = attributes.FindIndex("place_object");
            if (nObject < 0 || !m_pPlace)
                throw refuse();
            const Engine::SPlaceObjectName name =
                Engine::CGameApplication::FindPlaceObjectByName(attributes[nObject].GetValue());
            // The second part of the split name picks the layer and the third the object in it;
            // the same third part then finds the outline in the layer "stroke".
            const PlaceSDK::CPlaceLayer& layer = *m_pPlace->GetLayer(name.second.CStr())->GetLayer();
            pTrophy->m_pObject = m_pPlace->GetObject(layer, name.third.CStr());
            const PlaceSDK::CPlaceLayer& stroke = *m_pPlace->GetLayer("stroke")->GetLayer();
            pTrophy->m_pOutline = PlaceSDK::CPlaceFile::FindObject(stroke, name.third.CStr());
            // Checked before ComputeBounds, which builds the outline from this region.
            const Engine::Geometry::CSpline* pRegion = pTrophy->m_pObject->GetObject().GetMask();
            if (pRegion == nullptr || pRegion->GetKeyCount() == 0)
                throw refuse();
            // Ownership and buying go by the position in the list, not by this ID. A missing cost
            // reads as 0, which Buy accepts even from a player without coins.
            pTrophy->m_nId = ReadInt(attributes, "ID");
            pTrophy->m_nCost = ReadInt(attributes, "cost");
            pTrophy->m_bAboveWhileRevealing = ReadBool(attributes, "anim_above", false);
            pTrophy->m_bAchievement = ReadBool(attributes, "achiev", false);
            pTrophy->m_sTitle = attributes.GetValue("title");
            pTrophy->m_sHint = attributes.GetValue("hint");
            pTrophy->ComputeBounds();
            m_trophies.push_back(pTrophy);
        }
    });
}

int32_t CTrophyCollection::GetCoins() const { return m_pProfile != nullptr ? m_pProfile->m_nSharedCounter : 0; }

void CTrophyCollection::SetProfile(CQuestProfile* pProfile)
{
    m_pProfile = pProfile;
    // Every trophy is set again, not just the owned ones, so marks of the profile before this one
    // do not linger.
    for (int32_t i = 0; i < GetCount(); ++i)
        Get(i).m_bOwned = pProfile != nullptr && ProfileOwns(*pProfile, i);
}

void CTrophyCollection::ForgetProfile(const CQuestProfile* pProfile)
{
    // When some other profile goes away, the attached one and its marks stay as they are.
    if (pProfile == nullptr || pProfile != m_pProfile)
        return;
    m_pProfile = nullptr;
    for (const Engine::CRefPtr<CTrophy>& pTrophy : m_trophies)
        pTrophy->m_bOwned = false;
}

bool CTrophyCollection::Buy(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount() || m_pProfile == nullptr)
        return false;
    CTrophy& trophy = Get(nIndex);
    // A trophy is paid for once, with coins the player has; an achievement grants its trophy, it is never sold.
    if (trophy.m_bOwned || trophy.m_bAchievement || m_pProfile->m_nSharedCounter < trophy.m_nCost)
        return false;
    trophy.m_bOwned = true;
    std::vector<bool>& bits = m_pProfile->m_flagBits;
    // Grows the set just far enough: buying index 5 with 3 bits stored makes it 6 long, with the
    // gap filled as not owned.
    if (bits.size() <= static_cast<size_t>(nIndex))
        bits.resize(static_cast<size_t>(nIndex) + 1, false);
    bits[static_cast<size_t>(nIndex)] = true;
    m_pProfile->m_nSharedCounter -= trophy.m_nCost;
    return true;
}
