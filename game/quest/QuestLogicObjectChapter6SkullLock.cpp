// The skull lock's work: its slots and skulls, their turning and eyes, the rewards, the solving, its step, drawing,
// hints and save.

#include "engine/app/GameApplication.h"
#include "game/quest/QuestLogicObjectChapter6SkullLock.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/reflection/TypeNode.h"
#include "game/logic/QuestLogicController.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "engine/sound/SampleBank.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Runs a lock of skull slots that are first filled from the inventory and then turned by eighths
// of a circle until each faces its target angle. Update drives everything: it steps each slot's
// tweens, reveals the rewards once all slots are filled, handles the held button, and then lets
// CheckSolved compare the angles and light or darken the eyes. Turning a slot also turns the slots
// it links to, so the clicks affect one another. After the lock is solved a delay runs down before
// it is marked completed. The eyes are emitters in one particle file shared by all slots, which
// Render shows through a view turned separately for each slot.
constexpr const char* kSkullLockClass = "CQuestLogicObjectChapter6SkullLock";
constexpr float kEighth = 0.7853982f;
constexpr float kDegrees = 57.29578f;

// The test uses the upright screen rectangle with its edges included, so the corners around a
// round skull count as well.
bool PointerIn(const PlaceSDK::CPlaceObjectInstance& object, const Engine::Geometry::CVector2& p)
{
    const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(object.GetObject().GetTransform());
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Only the first five letters are compared, so any item whose place object's name begins with
// "skull" fits any empty slot.
bool IsSkullItem(const CQuestObject* pItem)
{
    return pItem != nullptr && pItem->GetPlaceObject() != nullptr &&
           std::strncmp(pItem->GetPlaceObject()->GetObject().GetName().CStr(), "skull", 5) == 0;
}

// Null is accepted, so optional rewards can be passed on without a check by the caller.
void ShowAndEnable(CQuestObject* pObject)
{
    if (pObject == nullptr)
        return;
    pObject->ShowPlaceObject();
    pObject->SetEnabled(true);
}

}  // namespace

// Update calls this in every step, so it acts only when the hover changes. The tween starts from
// the present glow: a pointer that leaves at 0.6 fades from 0.6 to 0 without a jump.
void CSkullSlot::SetHover(bool bHovered, Engine::CTweenNode* pGroup)
{
    if (m_bPlaced || bHovered == m_bHovered)
        return;
    m_bHovered = bHovered;
    m_pHoverTween = CQuestLogicObject::StartTween(pGroup, m_fGlow, bHovered ? 1.0f : 0.0f, 0.25, 1.0, 1.0);
}

void CSkullSlot::StartAppear(Engine::CTweenNode* pGroup)
{
    // The fade-in starts only from a fully transparent skull and only once, so a skull already
    // shown does not blink.
    if (m_pAppearTween || m_fAlpha != 0.0f)
        return;
    m_pAppearTween = CQuestLogicObject::StartTween(pGroup, 0.0f, 1.0f, 1.0, 1.0, 1.0);
}

void CSkullSlot::Turn()
{
    if (m_bTurning || !m_bPlaced)
        return;
    // The flag is set before the links are followed, so a slot reached a second time in the same
    // turn returns at once. That also ends the recursion if links were ever to form a ring.
    m_bTurning = true;
    // No tween group is at hand here, so the tween is only cleared; Step starts it from the flag
    // and the target angle.
    m_pTurnTween = nullptr;
    m_fTargetAngle += kEighth;
    // The full turn is compared in double precision, as the angles were always compared.
    if (static_cast<double>(m_fTargetAngle) >= 6.283185307179586) {
        // From 315 degrees the next target would be a full 360, so the slot starts again at 0 and
        // heads for 45. Angles therefore stay below a full turn.
        m_fAngle = 0.0f;
        m_fTargetAngle = kEighth;
    }
    for (const Engine::CRefPtr<CSkullSlot>& pLink : m_links)
        pLink->Turn();
}

void CSkullSlot::Step(Engine::CTweenNode* pGroup)
{
    // The glow is polled even for an empty slot, since it is the stroke of an empty slot that
    // shows it; the rest concerns placed skulls only.
    CQuestLogicObject::PollTween(m_pHoverTween, m_fGlow);
    if (!m_bPlaced)
        return;
    if (m_bTurning && !m_pTurnTween)
        m_pTurnTween = CQuestLogicObject::StartTween(pGroup, m_fAngle, m_fTargetAngle, 0.25, 1.0, 1.0);
    // When the turn runs out, the flag is dropped so that the slot can turn again, and the target
    // is set to the angle reached so that the next eighth is added to it.
    if (CQuestLogicObject::PollTween(m_pTurnTween, m_fAngle)) {
        m_bTurning = false;
        m_fTargetAngle = m_fAngle;
    }
    CQuestLogicObject::PollTween(m_pAppearTween, m_fAlpha);
}

void CSkullSlot::LightEyes(Engine::CGlimParticleFile& file, float fTime)
{
    PlaceSDK::CPlaceCustomProperties& properties = m_pSkull->GetCustomProperties();
    const Engine::CString first = PlaceSDK::GetNthSettingNameOfKind4(properties, 0);
    const Engine::CString second = PlaceSDK::GetNthSettingNameOfKind4(properties, 1);
    // Both eye settings must exist; a skull with only one of them gets no eyes at all.
    if (first.IsEmpty() || second.IsEmpty())
        return;
    const Engine::Geometry::CMatrix23 world = m_pSkull->GetWorld2DTransform();
    for (const Engine::CString& name : {first, second}) {
        const auto* pValue = PlaceSDK::ValueAs<PlaceSDK::CPlaceControlPointValue>(properties.FindValue(name));
        // The eye points are stored relative to the skull, so its world transform carries them to
        // where the emitters are placed.
        const Engine::Geometry::CVector2 point =
            world.TransformPoint(pValue != nullptr ? pValue->GetValue() : Engine::Geometry::CVector2());
        Engine::CRefPtr<Engine::CGlimEmitterInstance> pEye = file.CreateEmitter("red_eye", fTime);
        pEye->m_fX = point.x;
        pEye->m_fY = point.y;
        m_eyes.push_back(pEye);
    }
}

// The emitters are marked finished before the references are dropped. Render draws only the eyes a
// slot still lists, so they vanish from the picture at once.
void CSkullSlot::PutOutEyes()
{
    for (const Engine::CRefPtr<Engine::CGlimEmitterInstance>& pEye : m_eyes)
        pEye->m_bFinished = true;
    m_eyes.clear();
}

// CheckSolved calls this in every update while a slot faces its target; without the flag each call
// would add two more emitters.
void CSkullSlot::LightEyesOnce(Engine::CGlimParticleFile& file, float fTime)
{
    if (m_bEyesLit)
        return;
    LightEyes(file, fTime);
    m_bEyesLit = true;
}

// Clearing the flag lets the eyes be lit again the next time the slot reaches its target.
void CSkullSlot::DarkenEyes()
{
    PutOutEyes();
    m_bEyesLit = false;
}

// Reading must follow the order of writing exactly. A running turn, the glow and the fade are not
// saved.
void CSkullSlot::SerializeState(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.WriteBool(m_bPlaced);
        archive.WriteFloat(m_fAngle);
        archive.WriteFloat(m_fTargetAngle);
        archive.WriteBool(m_bEyesLit);
    } else {
        m_bPlaced = archive.ReadBool();
        m_fAngle = archive.ReadFloat();
        m_fTargetAngle = archive.ReadFloat();
        m_bEyesLit = archive.ReadBool();
    }
}

CQuestLogicObjectChapter6SkullLock::CQuestLogicObjectChapter6SkullLock(CPartGame* pPartGame,
                                                                       LogicSDK::CLogicActionObjectBlock* pBlock)
    : CQuestLogicObject(pPartGame, pBlock)
{
}

CQuestLogicObjectChapter6SkullLock::~CQuestLogicObjectChapter6SkullLock()
{
    // Slots refer to one another through counted links, so these are undone and the emitters told
    // to finish before the list is released.
    for (const Engine::CRefPtr<CSkullSlot>& pSlot : m_slots) {
        pSlot->Unlink();
        pSlot->PutOutEyes();
    }
}

// Gives null both when the block leaves the property unset and when no quest object owns the place
// object, so callers have to check.
CQuestObject* CQuestLogicObjectChapter6SkullLock::RewardObject(const char* pProperty) const
{
    PlaceSDK::CPlaceObjectInstance* pObject =
        GetLogicHost().GetPlaceObjectProperty(GetBlock()->GetMaster()->m_properties, pProperty);
    return pObject != nullptr ? GetLogicHost().FindPlaceObjectOwner(&pObject->GetObject()) : nullptr;
}

void CQuestLogicObjectChapter6SkullLock::Init(CQuestActionObjectController* /*pController*/)
{
    PlaceSDK::CPlaceFile& place = LoadPlaceFile();
    Engine::CString glim = place.GetPath();
    // Every "place" in the path is replaced, in folder names as well as in the extension:
    // "place/a.place" would become "glim/a.glim".
    glim.ReplaceAll("place", "glim");
    if (!GetObjectHost().GetGameEffects())
        RefuseContent(kSkullLockClass, "the game part has no particle system");
    m_pParticles = GetObjectHost().GetGameEffects()->LoadFileRef(glim);
    m_pParticles->m_fLingerTime = 3.0f;
    PlaceSDK::CPlaceLayerInstance* pObjects = place.GetLayer("@objects");
    PlaceSDK::CPlaceLayerInstance* pStrokes = place.GetLayer("@stroke");
    // The links and the targets join slots 0 to 3.
    for (int32_t n = 0; n < 4; ++n) {
        const Engine::CString name = Engine::CString::Format("skull_%d", n);
        if (pObjects->FindObject(name.CStr()) == nullptr)
            RefuseContent(kSkullLockClass, Engine::CString::Format("no slot \"%s\"", name.CStr()).CStr());
    }
    // The object count only limits the numbers tried: six objects mean skull_0 to skull_5. Missing
    // numbers above 3 are skipped, so from there on a slot's index can be lower than the number in
    // its name.
    const int32_t nCount = pObjects->GetLayer()->GetObjectCount();
    for (int32_t n = 0; n < nCount; ++n) {
        const Engine::CString name = Engine::CString::Format("skull_%d", n);
        PlaceSDK::CPlaceObjectInstance* pSkull = pObjects->FindObject(name.CStr());
        if (pSkull == nullptr)
            continue;
        // The stroke may be missing; Render then simply skips the slot while it is empty.
        m_slots.emplace_back(new CSkullSlot(pSkull, pStrokes->FindObject(name.CStr()), this));
    }
    // Links work one way and are followed onward. A click on slot 1 turns 1, 0 and 2, on slot 3
    // turns 3 and 2, on slot 0 turns 0 and 2, and on slot 2 only itself.
    m_slots[0]->LinkTo(m_slots[2]);
    m_slots[1]->LinkTo(m_slots[0]);
    m_slots[3]->LinkTo(m_slots[2]);
    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    for (const Engine::CRefPtr<CSkullSlot>& pSlot : m_slots) {
        PlaceSDK::CPlaceObject& object = pBg->GetObject(pSlot->GetSkull()->GetObject().GetName().CStr())->GetObject();
        // Render draws the skulls itself, so their namesakes in the background layer are hidden.
        object.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
        object.GetTransform().angle = pSlot->GetAngle();
    }
    // The first slot starts filled, so the player has to find skulls only for the others.
    m_slots[0]->Place();
    m_slots[0]->Show();
    // Every reward the lock shows must be a quest object (a group shows its members itself).
    const PlaceSDK::CPlaceCustomProperties& properties = GetBlock()->GetMaster()->m_properties;
    const auto Require = [&](const char* pProperty, bool bGroupAllowed) {
        PlaceSDK::CPlaceObjectInstance* pObject = GetLogicHost().GetPlaceObjectProperty(properties, pProperty);
        // An unset property is fine. A group is accepted only for the main reward, because Reveal
        // is the only place that opens up a group.
        if (pObject == nullptr ||
            (bGroupAllowed && pObject->GetObject().GetTypeId() == PlaceSDK::CPlaceObject::TYPE_GROUP))
            return;
        if (GetLogicHost().FindPlaceObjectOwner(&pObject->GetObject()) == nullptr)
            RefuseContent(kSkullLockClass,
                          Engine::CString::Format("reward \"%s\" has no quest object", pProperty).CStr());
    };
    Require("CustomParamMain1", true);
    Require("CustomParamHelp", false);
    Require("CustomParamSkip", false);
    // The properties count from 1 and the slots from 0, so slot 0 belongs to CustomParamObj1.
    for (size_t i = 0; i < m_slots.size(); ++i)
        Require(Engine::CString::Format("CustomParamObj%i", static_cast<int32_t>(i + 1)).CStr(), false);
}

void CQuestLogicObjectChapter6SkullLock::Reveal()
{
    m_bRevealed = true;
    if (PlaceSDK::CPlaceObjectInstance* pMain =
            GetLogicHost().GetPlaceObjectProperty(GetBlock()->GetMaster()->m_properties, "CustomParamMain1")) {
        PlaceSDK::CPlaceObject& object = pMain->GetObject();
        if (object.GetTypeId() == PlaceSDK::CPlaceObject::TYPE_GROUP) {
            object.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
            // The children carry hidden flags of their own, so showing the group alone would not
            // be enough. Only direct children are shown, and quest objects in the group are not
            // enabled here.
            for (PlaceSDK::CPlaceObject* pChild : static_cast<PlaceSDK::CPlaceGroupObject&>(object).GetChildren())
                pChild->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
        } else {
            ShowAndEnable(GetLogicHost().FindPlaceObjectOwner(&object));
        }
    }
    ShowAndEnable(RewardObject("CustomParamHelp"));
    ShowAndEnable(RewardObject("CustomParamSkip"));
}

bool CQuestLogicObjectChapter6SkullLock::CheckSolved()
{
    size_t nFacing = 0;
    for (size_t i = 0; i < m_slots.size() && i < m_targetAngles.size(); ++i) {
        CSkullSlot& slot = *m_slots[i];
        const float fDegrees = slot.GetAngle() * kDegrees;
        // The comparison is exact, without a tolerance. It relies on a turn ending precisely on
        // its target, so a change to kEighth or kDegrees can keep a slot from ever matching. A
        // slot in the middle of a turn goes dark.
        if (fDegrees != m_targetAngles[i]) {
            slot.DarkenEyes();
            continue;
        }
        slot.LightEyesOnce(*m_pParticles, m_fCurrentTime);
        ++nFacing;
    }
    // The number of targets decides: slots beyond them are ignored, and with fewer slots than
    // targets the lock cannot be solved.
    return nFacing == m_targetAngles.size();
}

bool CQuestLogicObjectChapter6SkullLock::Update(double fTime, double fStep)
{
    CQuestLogicObject::Update(fTime, fStep);
    m_fCurrentTime = static_cast<float>(fTime);
    if (IsCompleted())
        return false;
    Engine::CTweenNode* pGroup = GetObjectHost().GetUiTweenGroup();
    const Engine::Geometry::CVector2 pointer = GetPointer();
    const bool bHeld = IsButtonDown();
    bool bAllPlaced = true;
    bool bAnyTurning = false;
    for (const Engine::CRefPtr<CSkullSlot>& pSlot : m_slots) {
        // Both flags are gathered before Step and before the clicks, so they describe the start of
        // this update. A turn that ends now still counts as turning until the next one.
        bAllPlaced = bAllPlaced && pSlot->IsPlaced();
        bAnyTurning = bAnyTurning || pSlot->IsTurning();
        pSlot->SetHover(PointerIn(*pSlot->GetSkull(), pointer), pGroup);
        pSlot->Step(pGroup);
    }
    if (bAllPlaced && !m_bRevealed)
        Reveal();
    Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    CQuestObject* pItem = pInventory ? pInventory->GetSelected() : nullptr;
    // The button only has to be held, not freshly pressed. Holding it over a placed skull with no
    // item selected turns it again each time the previous turn is over.
    for (size_t i = 0; i < m_slots.size() && bHeld; ++i) {
        CSkullSlot& slot = *m_slots[i];
        if (!PointerIn(*slot.GetSkull(), pointer))
            continue;
        if (pItem != nullptr) {
            // A wrong item or a filled slot is passed over without taking the click, so the
            // selected item remains free for other objects.
            if (slot.IsPlaced() || !IsSkullItem(pItem))
                continue;
            pInventory->RemoveItem(pItem);
            slot.Place();
            slot.StartAppear(pGroup);
            // The slot's reward is only shown here, not enabled as the rewards in Reveal are.
            if (CQuestObject* pShown =
                    RewardObject(Engine::CString::Format("CustomParamObj%i", static_cast<int32_t>(i + 1)).CStr()))
                pShown->ShowPlaceObject();
            GetObjectHost().GetCommonSoundBank()->PlayFx("cemetry_skull");
            return true;
        }
        if (slot.IsPlaced()) {
            // Turn does nothing for an empty slot and would not pass along its links, so turning
            // waits until all slots are filled and at rest.
            if (!m_bSolved && bAllPlaced && !bAnyTurning) {
                slot.Turn();
                GetObjectHost().GetCommonSoundBank()->PlayFx("cemetry_twist_skull");
            }
            continue;
        }
        // The wrong-click response comes once per press, while the click is taken for as long as
        // the button is held over the empty slot.
        if (WasButtonPressed())
            GetObjectHost().ShowIncorrectClick();
        return true;
    }
    // Once solved, the angles are no longer checked and clicks no longer turn anything, so the
    // eyes stay lit while the delay runs down.
    if (!m_bSolved && CheckSolved())
        m_bSolved = true;
    if (m_bSolved && !bAnyTurning) {
        m_fFinishDelay -= static_cast<float>(fStep);
        if (m_fFinishDelay <= 0.0f)
            MarkCompleted();
    }
    return false;
}

bool CQuestLogicObjectChapter6SkullLock::Serialize(CArchive& archive, uint32_t nVersion)
{
    CQuestLogicObject::Serialize(archive, nVersion);
    const bool bWriting = archive.IsWriting();
    for (const Engine::CRefPtr<CSkullSlot>& pSlot : m_slots) {
        pSlot->SerializeState(archive);
        // The single delay is stored after every slot's state, so four slots hold it four times,
        // and on reading the last copy stands. Moving it out of the loop would shift everything
        // that follows in existing saves.
        if (bWriting)
            archive.WriteFloat(m_fFinishDelay);
        else
            m_fFinishDelay = archive.ReadFloat();
    }
    if (!bWriting) {
        for (const Engine::CRefPtr<CSkullSlot>& pSlot : m_slots) {
            if (!pSlot->IsPlaced())
                continue;
            // Emitters and fades are not in the save, so a placed skull is shown at full strength
            // and gets new eyes here. CheckSolved later darkens the slots that are not at their
            // target angle.
            pSlot->Show();
            pSlot->PutOutEyes();
            pSlot->LightEyes(*m_pParticles, m_fCurrentTime);
        }
    }
    return true;
}

bool CQuestLogicObjectChapter6SkullLock::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    const auto Empty = [](const Engine::CRefPtr<CSkullSlot>& pSlot) { return !pSlot->IsPlaced(); };
    // The search runs from the back, so the hint points at the empty slot with the highest index.
    const auto itLastEmpty = std::find_if(m_slots.rbegin(), m_slots.rend(), Empty);
    if (itLastEmpty == m_slots.rend()) {
        // With bAdd false the list is left alone and only the answer whether a hint exists is
        // given.
        if (bAdd)
            SetHintPage(list, nValue);
        return true;
    }
    const Engine::Geometry::CVector3& position = (*itLastEmpty)->GetSkull()->GetObject().GetTransform().position;
    Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    if (pInventory) {
        for (const CInventoryPanel::SItem& item : pInventory->GetItems()) {
            if (IsSkullItem(item.m_pObject)) {
                if (bAdd)
                    SetHintTarget(list, nValue, static_cast<int32_t>(position.x), static_cast<int32_t>(position.y),
                                  item.m_pObject);
                return true;
            }
        }
    }
    // An empty slot but no skull in the inventory: the hint then has to lead to where something
    // can be found, if the block is still open.
    return !IsCompleted() && IsBlockEnabled() && AddFrameHints(nValue, list, bAdd);
}

void CQuestLogicObjectChapter6SkullLock::SetParticleColour(const Engine::CColor& colour) const
{
    auto* pManager = GetObjectHost().GetApplication() != nullptr
                         ? dynamic_cast<Engine::CGlimFileManager*>(GetObjectHost().GetApplication()->GetParticles())
                         : nullptr;
    // The lock's own file among them (also when another manager loaded it).
    m_pParticles->SetColor(colour);
    // Without a manager of this kind only the lock's own file is coloured.
    if (pManager == nullptr)
        return;
    FileNameMap<Engine::CGlimParticleFile>& files = pManager->GetFiles();
    for (auto it = files.LowerBound(Engine::CString()); it != files.End(); ++it)
        if (it->second.file)
            it->second.file->SetColor(colour);
}

// The transform is set on every emitter of the file, not on one slot's alone, so it has to be set
// again before each slot's eyes are drawn.
void CQuestLogicObjectChapter6SkullLock::SetEyesView(const Engine::Geometry::CMatrix23& view) const
{
    const std::array<float, 12> record = Engine::ViewTransformRecord(view);
    for (int32_t i = 0; i < m_pParticles->GetEmitterCount(); ++i) {
        const Engine::CRefPtr<Engine::CGlimEmitterInstance> pInstance = m_pParticles->GetEmitterAt(i);
        if (pInstance && pInstance->GetEmitter() != nullptr)
            pInstance->GetEmitter()->SetTransform(record.data());
    }
}

void CQuestLogicObjectChapter6SkullLock::Render(float fAlpha, Engine::Graphics::CDrawContext& context)
{
    Engine::Graphics::CGraphics* pGraphics = context.m_pGraphics;
    const float fPrevious = std::clamp(pGraphics->GetGlobalAlpha(), 0.0f, 1.0f);
    const float fClamped = std::clamp(fAlpha, 0.0f, 1.0f);
    pGraphics->SetGlobalAlpha(fClamped);
    const auto Colour = [](float fOpacity) {
        // The opacity becomes the top byte over white: 0.5 gives 127, so the colour is 0x7FFFFFFF.
        return (static_cast<uint32_t>(std::clamp(fOpacity, 0.0f, 1.0f) * 255.0f) << 24) | 0xFFFFFFu;
    };
    for (const Engine::CRefPtr<CSkullSlot>& pSlot : m_slots) {
        const CSkullSlot& slot = *pSlot;
        // A filled slot shows its skull at the fade-in's opacity, an empty one its stroke at the
        // hover glow, which is invisible at 0.
        PlaceSDK::CPlaceObjectInstance* pShown = slot.IsPlaced() ? slot.GetSkull() : slot.GetStroke();
        const auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pShown);
        if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr)
            continue;
        const PlaceSDK::CPlaceTransform& t = pShown->GetObject().GetTransform();
        const float fWidth = PlaceSDK::GetFrameWidth(*pSprite, -1);
        const float fHeight = PlaceSDK::GetFrameHeight(*pSprite);
        // The factor stretches the frame to the object's size: size 120 at scale 1 over a frame 60
        // wide gives 2. A frame without a width would divide by zero, so it is left unscaled.
        const float sx = fWidth > 0.0f ? t.size.x * t.scale.x / fWidth : 1.0f;
        const float sy = fHeight > 0.0f ? t.size.y * t.scale.y / fHeight : 1.0f;
        const Engine::Geometry::CVector2 position{t.position.x, t.position.y};
        if (slot.IsPlaced())
            Engine::Graphics::DrawSpriteRotated(context, *pSprite->m_pSpriteInstance, position, slot.GetAngle(), sx, sy,
                                                Colour(slot.GetAlpha()), 4);
        else
            Engine::Graphics::DrawSpriteScaledCentered(context, *pSprite->m_pSpriteInstance,
                                                       PlaceSDK::ObjectCenter(pShown->GetObject()), sx, sy,
                                                       Colour(slot.GetGlow()), 4);
    }
    // The sprites are flushed while the lock's opacity is still in force, and only then is the
    // previous one put back.
    context.Flush();
    pGraphics->SetGlobalAlpha(fPrevious);
    if (!m_pParticles)
        return;
    // The global opacity has already been restored, so the eyes get the fade through the particle
    // colour instead.
    SetParticleColour(Engine::CColor(1.0f, 1.0f, 1.0f, fClamped));
    // The eyes stay where they were lit; the view turns them, with every particle they already gave off, about the
    // skull as it turns.
    const Engine::Geometry::CMatrix23 current = pGraphics->GetTransform();
    for (const Engine::CRefPtr<CSkullSlot>& pSlot : m_slots) {
        if (pSlot->GetEyes().empty())
            continue;
        const Engine::Geometry::CVector3& centre = pSlot->GetSkull()->GetObject().GetTransform().position;
        Engine::Geometry::CMatrix23 view = current;
        view.TranslateLocal(-centre.x, -centre.y);
        view.Rotate(pSlot->GetAngle());
        view.TranslateLocal(centre.x, centre.y);
        SetEyesView(view);
        for (const Engine::CRefPtr<Engine::CGlimEmitterInstance>& pEye : pSlot->GetEyes())
            m_pParticles->RenderEmitter(pEye.Get());
    }
    // The emitters and the manager's files are used beyond this call, so the plain view and opaque
    // white are put back at the end.
    SetEyesView(current);
    SetParticleColour(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f));
}
