// The chapter view of the menu scene and the bonus chapter's start.

#include "game/mainmenu/MainMenuState.h"

#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <cctype>

namespace {

// The chapter the player replays from the bonus chapter's saved state.
constexpr int32_t kBonusChapterSlot = 5;

}  // namespace

Engine::CString FormatGraveName(int32_t nGrave) { return Engine::CString::Format("grave%i", nGrave); }

// Gives the index of the first "save" in the name, in upper or lower case, or -1 when there is
// none. The loop stops where fewer than four characters are left, so a shorter name never enters
// it. For "mySave1" the result is 2.
int32_t FindSaveTag(const Engine::CString& name)
{
    static const char kTag[] = "save";
    const int32_t nLength = name.GetLength();
    for (int32_t i = 0; i + 4 <= nLength; ++i) {
        int32_t k = 0;
        // The cast to unsigned char matters: std::tolower is undefined for a negative value, which
        // a plain char can hold outside ASCII.
        while (k < 4 && std::tolower(static_cast<unsigned char>(name.CStr()[i + k])) == kTag[k])
            ++k;
        if (k == 4)
            return i;
    }
    return -1;
}

void SetLayerAlpha(PlaceSDK::CPlaceLayer& layer, float fAlpha)
{
    for (PlaceSDK::CPlaceObject* pObject : layer.GetObjects()) {
        Engine::CColor color = pObject->GetColor();
        color.a = fAlpha;
        // The colour goes through its packed form, as the renderer sees it.
        pObject->SetColor(Engine::CColor::Unpack(Engine::CColor::Pack(color)));
    }
}

// Changes the alpha of the sprite objects that show the named sprite and leaves the rest of the
// layer alone.
void SetSpriteObjectsAlpha(PlaceSDK::CPlaceLayer& layer, float fAlpha, const Engine::CString& sprite)
{
    for (PlaceSDK::CPlaceObject* pObject : layer.GetObjects()) {
        auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteObject*>(pObject);
        // The order of the tests protects the name comparison: another kind of object fails the
        // cast, and a sprite object may hold no sprite.
        if (pSprite == nullptr || pSprite->GetSprite() == nullptr || !(pSprite->GetSprite()->m_name == sprite))
            continue;
        Engine::CColor color = pSprite->GetColor();
        color.a = fAlpha;
        pSprite->SetColor(color);
    }
}

// Decides which chapter marks the view shows. The whole layer first becomes transparent;
// visibility is then set separately through the hidden flags, so an object shown here still has
// alpha 0 when the method returns.
void CMainMenuState::PrepareChapterView()
{
    Engine::CGameApplication* pApp = GetGameApp();
    PlaceSDK::CPlaceLayer& layer = *GetMenuScene().GetLayer("freemode")->GetLayer();
    SetLayerAlpha(layer, 0.0f);

    CQuestProfile* pProfile = pApp->GetProfileObject();
    const std::vector<int32_t>& order = pApp->GetChapterOrder();
    const bool bAchievements = pApp->AreAchievementsEnabled();
    const auto positionOf = [&order](int32_t nValue) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == nValue)
                return static_cast<int32_t>(i);
        return -1;
    };
    for (PlaceSDK::CPlaceObject* pObject : layer.GetObjects()) {
        const Engine::CString& name = pObject->GetName();
        // The tag has to stand at the very start of the name, and the length test guarantees the
        // character that is read at index 4.
        if (FindSaveTag(name) != 0 || name.GetLength() < 5)
            continue;
        // A single digit counted from 1 becomes a chapter counted from 0: "save1" gives 0 and
        // "save3" gives 2. Further characters are ignored.
        const int32_t nChapter = name.CStr()[4] - '1';
        const int32_t i = positionOf(nChapter);
        bool bShown = false;
        if (bAchievements) {
            // The done flags are kept by list position; the mark's position is looked up a second time.
            const int32_t j = positionOf(i);
            bShown = pProfile != nullptr && j >= 0 && j < static_cast<int32_t>(pProfile->m_chapters.size()) &&
                     pProfile->m_chapters[static_cast<size_t>(j)] != 0;
        } else {
            // A chapter missing from the order has position -1, which is refused before it can
            // index the saves. A mark shows only for a replay save that holds data.
            bShown = pProfile != nullptr && i >= 0 && i < CQuestProfile::kChapterCount &&
                     pProfile->m_replaySaves[static_cast<size_t>(i)].GetSize() > 0;
        }
        pObject->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !bShown);
    }

    if (PlaceSDK::CPlaceObjectInstance* pShine = GetMenuScene().GetLayer("freemode")->FindObject("shine")) {
        const bool bShown = !bAchievements || (pProfile != nullptr && pProfile->IsOnlyLastChapterOpen(false));
        // With achievements off the shine shows even without a profile.
        pShine->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !bShown);
    }
}

void CMainMenuState::SetBonusChapterPicture(bool bMain, bool bShown)
{
    PlaceSDK::CPlaceObject& group = GetMenuScene().GetLayer("zoom")->GetObject("chapter_6")->GetObject();
    auto* pGroup = dynamic_cast<PlaceSDK::CPlaceGroupObject*>(&group);
    // The cast gives null when the object is not a group, so the failure is raised here, naming
    // the wanted child, before the pointer is used.
    if (pGroup == nullptr)
        throw Engine::CException("Can't find child '%s' in place group object",
                                 bMain ? "pic_6_main_scene" : "pic_6_lock_off_scene");
    pGroup->GetChild(Engine::CString(bMain ? "pic_6_main_scene" : "pic_6_lock_off_scene"))
        ->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !bShown);
}

void CMainMenuState::PlayBonusChapter()
{
    m_bStartGameRequested = m_bStartGame = true;
    // The start is requested with or without a profile; only the choice of the replayed chapter
    // needs one.
    if (CQuestProfile* pProfile = GetGameApp()->GetProfileObject()) {
        pProfile->m_bReplay = true;
        pProfile->m_nReplayChapterSlot = kBonusChapterSlot;
    }
}
