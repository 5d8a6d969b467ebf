// The mirror's work: reading its pictures, turning to the next frame, the pictures' fades, the answer, its drawing
// and save.

#include "game/quest/QuestMirrorObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/part/ObjectAnimations.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/QuestObjectEvents.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

namespace {

constexpr int32_t kMirrorObjectDragCursor = 6;
constexpr const char* kClickSound = "cabinet_mirror";

}  // namespace

CQuestMirrorObject::CQuestMirrorObject(CPartGame* pPartGame) : CQuestObject(pPartGame)
{
    m_nCursorType = kMirrorObjectDragCursor;
}

CQuestMirrorObject::~CQuestMirrorObject() = default;

void CQuestMirrorObject::ReadObjectBlock()
{
    const PlaceSDK::CPlaceObjectInstance* pSprite = PlaceSDK::AsSpriteObject(m_pPlaceObject);
    const auto* pObject = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pSprite->GetObject());
    const Engine::Graphics::CSpriteInstance* pInstance = pObject != nullptr ? pObject->GetSpriteInstance() : nullptr;
    // A place object without a sprite instance counts as one picture, so a click leaves the index
    // at 0.
    m_nPictureCount = pInstance != nullptr ? Engine::Graphics::SpriteFrameCount(*pInstance) : 1;
    // Each click steps the index modulo the pictures: a frame list without frames leaves nothing to step through.
    if (m_nPictureCount < 1)
        throw Engine::CException("CQuestMirrorObject::ReadObjectBlock(...) : FAILED : The sprite of '%s' has no frames",
                                 m_pPlaceObject->GetObject().GetName().CStr());
    // Compared with the zero-based m_nIndex: an answer of 2 means the third frame, whose picture
    // is "CustomParamObj3".
    m_nAnswer = PlaceSDK::GetIntSetting(m_pObjectBlock->GetMaster()->m_properties, "MirrorAnswer");
}

CQuestObject* CQuestMirrorObject::CurrentPicture() const
{
    // Null before the first step has filled the list and for a frame without a linked object;
    // FadePicture accepts that null.
    return m_nIndex < static_cast<int32_t>(m_pictures.size()) ? m_pictures[static_cast<size_t>(m_nIndex)] : nullptr;
}

void CQuestMirrorObject::FadePicture(CQuestObject* pPicture, bool bIn)
{
    if (pPicture == nullptr)
        return;
    // The old fade is stopped first, so a quick change of direction does not leave two opposite
    // fades working on one picture.
    GetObjectHost().StopObjectFade(pPicture);
    SObjectAnimation job;
    job.fRemaining = job.fTotal = m_fFadeTime;
    job.nKindFlags = bIn ? kFlagShow : kFlagHide;
    job.pObject = pPicture;
    GetObjectHost().StartObjectFade(job);
}

void CQuestMirrorObject::HideAllPictures()
{
    if (m_bPicturesHidden)
        return;
    // Set before the fades and saved with the mirror, so later steps and clicks do not start the
    // fade-out again.
    m_bPicturesHidden = true;
    for (CQuestObject* pPicture : m_pictures) {
        if (pPicture != nullptr && pPicture->GetPlaceObject() != nullptr && !pPicture->IsHidden())
            FadePicture(pPicture, false);
    }
}

void CQuestMirrorObject::CheckAnswer()
{
    if (!m_bReporting) {
        HideAllPictures();
        return;
    }
    // An inactive mirror sends no answer; UpdateStep notes the inactivity and calls this again
    // once the mirror is active.
    if (!m_bActive)
        return;
    FadePicture(CurrentPicture(), true);
    CQuestMirrorAnswerEvent event(this, m_nIndex == m_nAnswer);
    GetObjectHost().NotifyOpenPuzzle(event.AsValue());
}

void CQuestMirrorObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    CQuestObject::UpdateStep(fTime, fStep, bCurrent);
    RefreshHover();
    // Runs on the first step and again after a load, which empties the list. The picture count is
    // at least 1, so one pass leaves the list non-empty even if each entry is null, and the lookup
    // is not repeated.
    if (m_pictures.empty() && m_pObjectBlock != nullptr) {
        const PlaceSDK::CPlaceCustomProperties& properties = m_pObjectBlock->GetMaster()->m_properties;
        for (int32_t i = 1; i <= m_nPictureCount; ++i) {
            // Property names count from 1 but the list from 0: "CustomParamObj1" becomes
            // m_pictures[0], the picture of frame 0.
            const Engine::CString name = Engine::CString::Format("CustomParamObj%i", i);
            PlaceSDK::CPlaceObjectInstance* pObject = GetLogicHost().GetPlaceObjectProperty(properties, name.CStr());
            // A missing object still takes a place as null, otherwise the later pictures would
            // slip to the wrong frames.
            m_pictures.push_back(pObject != nullptr ? GetLogicHost().FindPlaceObjectOwner(&pObject->GetObject())
                                                    : nullptr);
        }
        if (m_bReporting && m_bActive)
            FadePicture(CurrentPicture(), true);
    }
    // A pending m_bReactivate survives this return, so the answer check waits until the mirror is
    // current and the part is no longer busy.
    if (!bCurrent || GetObjectHost().IsPartBusy())
        return;
    if (!m_bReporting && !m_bPicturesHidden)
        HideAllPictures();
    if (!m_bActive) {
        m_bReactivate = true;
    } else if (m_bReactivate) {
        m_bReactivate = false;
        CheckAnswer();
    }
}

void CQuestMirrorObject::OnClick(double /*fTime*/, double /*fStep*/)
{
    // Taken before the index moves on, because CurrentPicture depends on m_nIndex.
    CQuestObject* pOld = CurrentPicture();
    if (pOld != nullptr && pOld->GetPlaceObject() != nullptr && !pOld->IsHidden())
        FadePicture(pOld, false);
    // Wraps after the last frame: with 5 pictures, index 3 goes to 4 and 4 goes back to 0.
    m_nIndex = (m_nIndex + 1) % m_nPictureCount;
    if (m_pPlaceObject != nullptr)
        PlaceSDK::SetFrameClamped(*m_pPlaceObject, m_nIndex);
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetObjectHost().GetCommonSoundBank();
    if (pBank)
        pBank->PlayFxEx(kClickSound, Engine::Sound::CSoundDriver::CPlayParams{});
    // Needed for an inactive mirror, where CheckAnswer returns before its own fade-in; for an
    // active one CheckAnswer stops this fade and starts it anew.
    if (m_bReporting)
        FadePicture(CurrentPicture(), true);
    CheckAnswer();
}

void CQuestMirrorObject::Render(float fAlpha)
{
    if (m_pPlaceObject == nullptr || IsHidden())
        return;
    Engine::Graphics::CGraphics* pGraphics = GetObjectHost().GetGraphicsDriver();
    if (pGraphics == nullptr)
        return;
    // Set at each draw, so an index restored by a load shows without a click.
    PlaceSDK::SetFrameClamped(*m_pPlaceObject, m_nIndex);
    Engine::Graphics::CDrawContext context(pGraphics);
    m_pPlaceObject->Draw(context, 0.0f, 0.0f, false, fAlpha);
    context.Flush();
}

bool CQuestMirrorObject::Serialize(CArchive& ar)
{
    CQuestObject::Serialize(ar);
    // The value goes through a local copy, so a rejected load leaves m_nIndex unchanged. The range
    // depends on m_nPictureCount, so ReadObjectBlock has to run before a load; with 5 pictures 0
    // to 4 pass and 5 throws.
    int32_t nIndex = m_nIndex;
    SerializeInt32(ar, nIndex);
    // The save comes from the player's profile: an index past the pictures is never used.
    if (nIndex < 0 || nIndex >= m_nPictureCount)
        throw Engine::CException("CQuestMirrorObject::Serialize(...) : FAILED : Bad saved index %d", nIndex);
    m_nIndex = nIndex;
    SerializeBool(ar, m_bPicturesHidden);
    SerializeBool(ar, m_bReporting);
    // Emptying the list makes the next UpdateStep look the pictures up again and, if the mirror is
    // reporting and active, fade in the one for the loaded index.
    if (!ar.IsWriting())
        m_pictures.clear();
    return true;
}
