/*
 * Holds the state of a location and of its interactive objects, with the small operations through
 * which chapter loading, input and hints change it. A location keeps its logic block, a scene
 * player made on first use and the items still to find. An object takes a few flags from its block
 * at construction and its link to a covering object later, in ReadObjectBlock, when that object
 * can be looked up. ReadPointer takes a fresh mouse snapshot per call, while hover lives in flags
 * that RefreshHover settles between steps. Group fades depend on RecordMemberAlphas having run
 * before SetObjectAlpha.
 */
#include "engine/app/GameApplication.h"
#include "game/quest/QuestObject.h"

#include "engine/app/Input.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

namespace {

void SetColorAlpha(PlaceSDK::CPlaceObject& object, float fAlpha)
{
    Engine::CColor color = object.GetColor();
    color.a = fAlpha;
    object.SetColor(color);
}

}  // namespace

CQuestLocationController::CQuestLocationController(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pPlace,
                                                   bool bHiddenObjectScene)
    : CQuestLogicController(pPartGame), m_bHiddenObjectScene(bHiddenObjectScene), m_pPlace(pPlace)
{
}

CQuestLocationController::~CQuestLocationController() = default;

Engine::CRefPtr<PlaceSDK::CPlaceFile> CQuestLocationController::GetPlace() const
{
    return m_pPlace;
}

void CQuestLocationController::SetBlock(LogicSDK::CLogicBlock* pBlock)
{
    // A second block is only logged as a duplicate; it still replaces the first, so the last call
    // wins.
    if (m_pBlock != nullptr)
        Engine::CLogger::GetInstance().Printf("Дублирующаяся локация в схеме: %s и %s", LayerNameOf(m_pBlock).CStr(),
                                              LayerNameOf(pBlock).CStr());
    m_pBlock = pBlock;
}

CScenePlayer& CQuestLocationController::GetScenePlayer()
{
    // Created on first request, with the place file manager of that moment, or null when there is
    // no game part; later calls return the same player.
    if (!m_pScenePlayer)
        m_pScenePlayer = Engine::CRefPtr<CScenePlayer>(
            new CScenePlayer(GetGame() != nullptr ? GetGame()->GetPlaceFileManager().Get() : nullptr));
    return *m_pScenePlayer;
}

bool CQuestLocationController::HasFlaggedScene() const
{
    // Asks without creating: a location whose player was never requested answers false.
    return m_pScenePlayer && m_pScenePlayer->HasFlaggedScene();
}

bool CQuestLocationController::IsHintShown(const CQuestObject* pObject, intptr_t nValue) const
{
    // Object and value must both match, so a hint shown for one value leaves the object's other
    // values unshown.
    return std::find(m_shownHints.begin(), m_shownHints.end(), std::make_pair(pObject, nValue)) != m_shownHints.end();
}

void CQuestLocationController::RefreshHiddenObjectList()
{
    // The remaining items keep their relative order. The counts are refreshed afterwards, even
    // when nothing was removed, so that they follow the shortened list.
    m_itemsToFind.erase(
        std::remove_if(m_itemsToFind.begin(), m_itemsToFind.end(),
                       [](const CQuestObject* pObject) { return pObject->IsDone() || pObject->IsPickedUp(); }),
        m_itemsToFind.end());
    RefreshHOCounts();
}



CQuestObject::CQuestObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pObjectBlock,
                           PlaceSDK::CPlaceObjectInstance* pPlaceObject)
    : CQuestLogicController(pPartGame), m_pPlaceObject(pPlaceObject), m_pObjectBlock(pObjectBlock)
{
    // Without a block, as when content creates the object by class name, the flags below keep
    // their defaults.
    if (pObjectBlock == nullptr)
        return;
    const PlaceSDK::CPlaceCustomProperties& properties = pObjectBlock->GetMaster()->m_properties;
    m_bClassicHiddenObject = ReadBoolProperty(properties, "ClassicHiddenObject", false);
    m_bPickupHintAlways = ReadBoolProperty(properties, "PickupHintAlways", false);
    // The mere presence of the property makes an inventory item; its value is not read here.
    m_bInventoryItem = HasLogicProperty(properties, "InventoryPosition");
}

Engine::Graphics::CSpriteInstance* CQuestObject::GetPictureInstance() const
{
    const auto* pSprite =
        m_pPlaceObject != nullptr ? Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&m_pPlaceObject->GetObject())
                                  : nullptr;
    return pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
}

bool CQuestObject::IsHidden() const
{
    return m_pPlaceObject != nullptr && m_pPlaceObject->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN);
}

void CQuestObject::Render(float /*fAlpha*/)
{
    // Only objects that answer HasCustomRender are asked to draw themselves.
}

void CQuestObject::RefreshHover()
{
    // Touch input leaves both flags as they are, since IsPointerOver then reads m_bTouchHover
    // instead.
    if (GetGame() != nullptr && GetGame()->IsTouchInput())
        return;
    if (!m_bHoverPassed)
        m_bHovered = false;
    // Reset after the test, so each hover pass keeps the object hovered through one refresh; a
    // second refresh without a new pass clears m_bHovered.
    m_bHoverPassed = false;
}

bool CQuestObject::IsPointerOver() const
{
    return GetGame() != nullptr && GetGame()->IsTouchInput() ? m_bTouchHover : m_bHovered;
}

CQuestObject::SPointer CQuestObject::ReadPointer() const
{
    SPointer p;
    const Engine::CGameApplication* pApp = GetGame() != nullptr ? GetGame()->GetGameApplication() : nullptr;
    // With no application or input the default pointer comes back: position and movement 0, button
    // up in both steps.
    if (pApp == nullptr || pApp->GetInput() == nullptr)
        return p;
    const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
    p = {static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y), static_cast<float>(mouse.m_dx),
         static_cast<float>(mouse.m_dy), mouse.m_buttons[0] != 0, mouse.m_prevButtons[0] != 0};
    return p;
}

Engine::Geometry::CVector2 CQuestObject::PointerInScene(const SPointer& pointer) const
{
    return GetGame()->GetSpaces().GetWindow().TransformPoint({pointer.x, pointer.y});
}

Engine::Geometry::CVector2 PlaceObjectPointToWorld(const PlaceSDK::CPlaceObject& object, int32_t n)
{
    const PlaceSDK::CPlaceCustomProperties& properties = object.GetCustomProperties();
    // An empty name means there is no n-th point. That case and a value of another type both leave
    // pValue null and end in the exception below.
    const Engine::CString name = PlaceSDK::GetNthSettingNameOfKind4(properties, n);
    const auto* pValue =
        name.IsEmpty() ? nullptr : PlaceSDK::ValueAs<PlaceSDK::CPlaceControlPointValue>(properties.FindValue(name));
    if (pValue == nullptr)
        throw Engine::CException("Can't find point setting %d of '%s'", n, object.GetName().CStr());
    const Engine::Geometry::CVector2 point = pValue->GetValue();
    // The point is stored in the object's local plane, so it enters the world matrix with z = 0,
    // and the resulting z is dropped.
    const Engine::Geometry::CVector3 world = object.GetWorldMatrix().TransformPoint({point.x, point.y, 0.0f});
    return {world.x, world.y};
}

void CQuestObject::OnClick(double fTime, double fStep)
{
    // Set before the selected item is applied, so code run by that call already sees the click as
    // pending; OnRelease clears it.
    m_bClickPending = true;
    if (GetGame() != nullptr && m_pObjectBlock != nullptr)
        GetGame()->GetInteraction().ApplySelectedObject(this, fTime, fStep);
}

void CQuestObject::OnRelease(double /*fTime*/, double /*fStep*/, bool /*bCurrent*/) { m_bClickPending = false; }

bool CQuestObject::HasCustomRender() const { return false; }

void CQuestObject::CreateInventoryEmitter() { m_bHasInventoryEmitter = true; }
void CQuestObject::SetObjectAlpha(float fAlpha)
{
    if (m_pPlaceObject == nullptr)
        return;
    PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
    SetColorAlpha(object, fAlpha);
    auto* pGroup = dynamic_cast<PlaceSDK::CPlaceGroupObject*>(&object);
    if (pGroup == nullptr)
        return;
    // A child's recorded alpha scales the fade: recorded 0.5 with fAlpha 0.4 gives 0.2. A child
    // without a record gets fAlpha itself, here 0.4.
    for (PlaceSDK::CPlaceObject* pChild : pGroup->GetChildren()) {
        float fMember = fAlpha;
        for (const auto& [pRecorded, fRecorded] : m_memberAlphas) {
            if (pRecorded == pChild)
                fMember = fAlpha * fRecorded;
        }
        SetColorAlpha(*pChild, fMember);
    }
}

void CQuestObject::RecordMemberAlphas()
{
    // Cleared first, so an object that is not a group ends with no records. Call this while the
    // children show their own alphas: recorded after a fade to 0, they would stay at 0 for every
    // later fAlpha.
    m_memberAlphas.clear();
    auto* pGroup = m_pPlaceObject != nullptr ? dynamic_cast<PlaceSDK::CPlaceGroupObject*>(&m_pPlaceObject->GetObject())
                                             : nullptr;
    if (pGroup == nullptr)
        return;
    for (PlaceSDK::CPlaceObject* pChild : pGroup->GetChildren())
        m_memberAlphas.emplace_back(pChild, pChild->GetColor().a);
}

void CQuestObject::ReadObjectBlock()
{
    if (m_pObjectBlock == nullptr)
        return;
    const PlaceSDK::CPlaceCustomProperties& properties = m_pObjectBlock->GetMaster()->m_properties;
    if (HasLogicProperty(properties, "ObjectHideInClassicHO") && GetGame() != nullptr &&
        GetGame()->GetResources().GetPlaceFiles()) {
        CLogicPropertyHolder holder(properties);
        const PlaceSDK::CPlaceObjectInstance* pCover =
            PlaceSDK::GetObjectProperty(holder, *GetGame()->GetResources().GetPlaceFiles(), "ObjectHideInClassicHO");
        // Becomes null when the property names no place object; when the property is absent the
        // earlier pointer stays.
        m_pCoveringObject = pCover != nullptr ? GetGame()->FindQuestObject(&pCover->GetObject()) : nullptr;
    }
    m_bApplyForAllHoveredObjects = ReadBoolProperty(properties, "ApplyForAllHoveredObjects", false);
    m_bCanBeHiddenInHO = ReadBoolProperty(properties, "CanBeHiddenInHO", false);
}

// Returns a copy of just the settings base, so changes to it take effect only through
// ApplyBlockSettings. That call overwrites the whole base, so start from this copy to keep the
// values you don't mean to change.
CQuestObject::SBlockSettings CQuestObject::GetBlockSettings() const { return *this; }

void CQuestObject::ApplyBlockSettings(const SBlockSettings& settings)
{
    static_cast<SBlockSettings&>(*this) = settings;
}

void CQuestObject::MakeInventoryItem(int32_t nCursorType)
{
    m_bInventoryItem = true;
    m_nCursorType = nCursorType;
}

void CQuestObject::AddPart(CQuestObject* pPart)
{
    // Both directions of the link are set together. Nothing checks for duplicates, so add a part
    // once and to one owner.
    pPart->m_pCounterOwner = this;
    m_parts.push_back(pPart);
}

void CQuestObject::DisableAndHideOutline()
{
    m_bEnabled = false;
    // The stored highlight and the outline's actual alpha are zeroed together, so the outline goes
    // dark without waiting for a fade.
    m_fHighlightAlpha = 0.0f;
    SetAlpha(0.0f);
}

void CQuestObject::MakeHOItem(const Engine::CString& name)
{
    m_name = name;
    m_bHOItem = true;
}

void CQuestObject::MarkPickedUp()
{
    // Slot 1 is what IsPickedUp reads. From {1, 0}, a list item becomes {1, 1}, any other object
    // {0, 1}.
    if (!m_bHOItem)
        m_nPickupState[0] = 0;
    m_nPickupState[1] = 1;
    m_bExcluded = true;
}

void CQuestObject::RestorePickedUp(bool bPickedUp)
{
    // Slot 0 is left untouched here, and the exclusion flag follows slot 1 in both directions.
    m_nPickupState[1] = bPickedUp ? 1 : 0;
    m_bExcluded = bPickedUp;
}

void CQuestObject::WaitForPut(int32_t nPendingVisual)
{
    m_bPutReady = true;
    m_nPendingVisual = nPendingVisual;
}

void CQuestObject::ClearPutReady()
{
    m_bPutReady = false;
    m_nPendingVisual = 0;
}

void CQuestObject::ClearTouchHover()
{
    m_fTouchHover = 0.0f;
    m_bTouchHover = false;
}

void CQuestObject::GrowBoundsVertically(float fHalf)
{
    // The height grows by twice fHalf: top 100 and bottom 140 with fHalf 5 become 95 and 145.
    // Rebuilding the bounds from the place object discards this, so it must then be applied again.
    m_bounds.top -= fHalf;
    m_bounds.bottom += fHalf;
}
