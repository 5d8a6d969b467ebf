/*
 * Runs a puzzle of linked boxes: a click flips a box between open and closed together with the
 * boxes it names and, for a random box, some drawn at random, and the game is solved once all are
 * open. Load builds the boxes from the "objects" layer, snaps them to their starting state and
 * then links them. A flip changes the open flag at once and starts a tween, which StepUpdate feeds
 * step by step into the box's sub-scene. When all boxes are open and at rest, a closing sub-scene
 * plays, and its end calls OnComplete.
 */
#include "game/minigames/MiniGameBookShelf.h"

#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGamePlaceLookup.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <set>

using Engine::CRefPtr;
using Engine::CString;

namespace {

const char* const kBoxMoveSound = "chapter5/location_in_notary_office/minigame_box_move";
const char* const kBoxMoveFinalSound = "chapter5/location_in_notary_office/minigame_box_move_final";
const char* const kFinalSubScene = "final_action";
// Also thrown for a count of zero or less, not just for one that is too large.
const char* const kTooManyRandomBoxes = "Количество рандомных полок не должно превышать количество потомков!";

}  // namespace

// --- A box ---

CMiniGameBookShelf::CBox::CBox(PlaceSDK::CPlaceLayer* pLayer, PlaceSDK::CPlaceObject* pObject,
                               const CRefPtr<PlaceSDK::CPlaceFile>& pPlace)
    : m_pLayer(pLayer), m_pObject(pObject), m_pPlace(pPlace)
{
    PlaceSDK::CPlaceObjectInstance& properties = *pObject->GetInstance();
    if (PlaceSDK::HasProperty(properties, "InitOpen"))
        m_bOpen = PlaceSDK::GetBoolProperty(properties, "InitOpen");
    if (PlaceSDK::HasProperty(properties, "RandomChild"))
        m_bRandom = PlaceSDK::GetBoolProperty(properties, "RandomChild");
    // A missing count becomes 0, which PickRandomBoxes rejects, so a box with RandomChild set
    // needs a positive count by its first click.
    m_nRandomCount = PlaceSDK::HasProperty(properties, "NumberOfRandomChilds")
                         ? PlaceSDK::GetIntProperty(properties, "NumberOfRandomChilds")
                         : 0;
    if (PlaceSDK::HasProperty(properties, "SubSceneName"))
        m_subScene = PlaceSDK::GetStringProperty(properties, "SubSceneName");
}

// Reads ChildName1, ChildName2 and so on up to the first missing number: with 1, 2 and 4 present,
// 4 is not read. A name that matches no box is skipped silently, and among boxes of the same name
// the first wins.
void CMiniGameBookShelf::CBox::LinkChildren(const std::vector<CRefPtr<CBox>>& boxes)
{
    PlaceSDK::CPlaceObjectInstance& properties = *m_pObject->GetInstance();
    for (int32_t n = 1;; ++n) {
        const CString key = CString::Format("ChildName%d", n);
        if (!PlaceSDK::HasProperty(properties, key.CStr()))
            break;
        const CString& childName = PlaceSDK::GetStringProperty(properties, key.CStr());
        for (const CRefPtr<CBox>& pOther : boxes)
            if (pOther->m_pObject->GetName().Equals(childName)) {
                m_children.push_back(pOther.Get());
                break;
            }
    }
}

// Converts the "open" or "close" interval of the sub-scene by dividing by the scene's time scale:
// from 30 to 60 at scale 30 gives start 1 and length 1. Throws when the sub-scene is missing;
// since Load snaps each box, a bad name fails there and not at the first click.
void CMiniGameBookShelf::CBox::Interval(bool bOpen, double& dStart, double& dLength) const
{
    Engine::Scene::CScene& scene = *m_pPlace->GetScene();
    CRefPtr<Engine::Scene::CSubScene> pSubScene = PlaceSDK::FindSubScene(scene, m_subScene.CStr());
    if (!pSubScene)
        throw Engine::CException("Can't find child '%s' in place group object", m_subScene.CStr());
    const Engine::Scene::CSceneInterval interval = pSubScene->GetInterval(bOpen ? "open" : "close");
    const double dRate = scene.GetTime().fScale;
    dStart = interval.dStart / dRate;
    dLength = (interval.dEnd - interval.dStart) / dRate;
}

void CMiniGameBookShelf::CBox::SnapToState()
{
    double dStart = 0.0;
    double dLength = 0.0;
    Interval(m_bOpen, dStart, dLength);
    // The end of the interval is the resting pose, so the box appears already open or closed
    // without playing the movement.
    m_pPlace->SetSubSceneTimeByName(m_subScene.CStr(), dStart + dLength);
}

void CMiniGameBookShelf::CBox::Toggle(CMiniGame& game)
{
    // The flag holds the target state from here on, while the box is still moving. A second toggle
    // within the same click would turn it back.
    m_bOpen = !m_bOpen;
    double dStart = 0.0;
    double dLength = 0.0;
    Interval(m_bOpen, dStart, dLength);
    m_pTween = MakeGameTween(game, static_cast<float>(dStart), static_cast<float>(dStart + dLength), 0.0,
                                 dLength, 0.0, 0.0);
}

void CMiniGameBookShelf::CBox::UpdateTween()
{
    if (!m_pTween)
        return;
    // The value is applied before the tween is dropped, so the last position reaches the scene.
    m_pPlace->SetSubSceneTimeByName(m_subScene.CStr(), m_pTween->GetValue());
    if (IsFadeTweenOver(*m_pTween))
        m_pTween = nullptr;
}

bool CMiniGameBookShelf::CBox::HitTest(float x, float y) const
{
    // A moving box takes no clicks; the edges of the rectangle count as inside.
    if (m_pTween)
        return false;
    const Engine::Geometry::CRect rc = PlaceSDK::ObjectScreenRect(m_pObject->GetTransform());
    return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

// --- The game ---

CMiniGameBookShelf::CMiniGameBookShelf(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameBookShelf::~CMiniGameBookShelf()
{
    m_pFinalTween = nullptr;
    m_boxes.clear();
}

void CMiniGameBookShelf::Load()
{
    // Must come first: the scene place is null until the base has loaded it.
    CMiniGame::Load();
    PlaceSDK::CPlaceLayer* pLayer = ScenePlace()->GetLayer("objects")->GetLayer();
    for (PlaceSDK::CPlaceObject* pObject : pLayer->GetObjects()) {
        CRefPtr<CBox> pBox(new CBox(pLayer, pObject, ScenePlace()));
        pBox->SnapToState();
        m_boxes.push_back(pBox);
    }
    // A second pass, because a box may name one that comes later in the layer.
    for (const CRefPtr<CBox>& pBox : m_boxes)
        pBox->LinkChildren(m_boxes);
    m_clip = LayerClipRect(*ScenePlace(), "bg");
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

bool CMiniGameBookShelf::AnyBoxMoving() const
{
    return std::any_of(m_boxes.begin(), m_boxes.end(), [](const CRefPtr<CBox>& pBox) { return pBox->IsMoving(); });
}

void CMiniGameBookShelf::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // This holds back the box and final tweens below as well as the clicks.
    if (IsBusy())
        return;
    const Engine::Geometry::CVector2 pointer = GetPointerInGame();
    // After the win all boxes are still open and the final tween is gone, so without this return
    // the closing sub-scene would start again.
    if (IsWon())
        return;

    if (IsButtonPressedInFrame(0) && !m_pFinalTween && !AnyBoxMoving())
        for (size_t i = 0; i < m_boxes.size(); ++i)
            if (m_boxes[i]->HitTest(pointer.x, pointer.y)) {
                ClickBox(i);
                // Where boxes overlap, only the first in layer order gets the click.
                break;
            }

    // Runs before the win check, so the step that ends the last movement can already start the
    // closing sub-scene.
    for (const CRefPtr<CBox>& pBox : m_boxes)
        pBox->UpdateTween();

    const bool bAllOpen =
        std::all_of(m_boxes.begin(), m_boxes.end(), [](const CRefPtr<CBox>& pBox) { return pBox->IsOpen(); });
    // The open flags flip when a movement starts, hence the extra check that nothing moves. With
    // no boxes at all, bAllOpen is true.
    if (bAllOpen && !m_pFinalTween && !AnyBoxMoving()) {
        const auto fLength = static_cast<float>(SubSceneDuration(*ScenePlace()->GetScene(), kFinalSubScene));
        m_pFinalTween = MakeGameTween(*this, 0.0f, fLength, 0.0, fLength, 0.0, 0.0);
        PlaySoundFX(kBoxMoveFinalSound);
    }
    if (m_pFinalTween) {
        ScenePlace()->SetSubSceneTimeByName(kFinalSubScene, m_pFinalTween->GetValue());
        if (IsFadeTweenOver(*m_pFinalTween)) {
            m_pFinalTween = nullptr;
            OnComplete();
        }
    }
}

void CMiniGameBookShelf::ClickBox(size_t nIndex)
{
    CBox& box = *m_boxes[nIndex];
    box.Toggle(*this);
    PlaySoundFX(kBoxMoveSound);
    if (box.IsRandom()) {
        // The clicked box and its children are kept out of the draw, since they are toggled anyway
        // and a second toggle would cancel the first.
        std::vector<int32_t> excluded{static_cast<int32_t>(nIndex)};
        for (CBox* pChild : box.GetChildren())
            for (size_t i = 0; i < m_boxes.size(); ++i)
                if (m_boxes[i].Get() == pChild)
                    excluded.push_back(static_cast<int32_t>(i));
        const std::vector<int32_t> picked =
            PickRandomBoxes(box.GetRandomCount(), static_cast<int32_t>(m_boxes.size()) - 1, excluded);
        for (int32_t nPicked : picked)
            m_boxes[static_cast<size_t>(nPicked)]->Toggle(*this);
    }
    for (CBox* pChild : box.GetChildren())
        pChild->Toggle(*this);
}

// Draws nCount different indices from 0 to nLargest, none of them excluded. With nLargest 5 and
// excluded {2, 4, 4}, two distinct indices drop out of six, so at most 4 can be asked for.
std::vector<int32_t> CMiniGameBookShelf::PickRandomBoxes(int32_t nCount, int32_t nLargest,
                                                         const std::vector<int32_t>& excluded)
{
    const int32_t nBoxes = nLargest + 1;
    std::set<int32_t> distinct;
    for (int32_t nIndex : excluded)
        if (nIndex >= 0 && nIndex < nBoxes)
            distinct.insert(nIndex);
    // A box linked to itself or named twice counts once: the draw below could never end otherwise.
    if (nCount <= 0 || nCount > nBoxes - static_cast<int32_t>(distinct.size()))
        throw Engine::CException("%s", kTooManyRandomBoxes);
    const auto draw = [nBoxes]() -> int32_t {
        return nBoxes == 1 ? 0 : static_cast<int32_t>(MiniGameRandom().Next() % static_cast<uint32_t>(nBoxes));
    };
    std::vector<int32_t> picked;
    // Rejected candidates are simply drawn again; the check above guarantees enough free boxes.
    // For two picks with {2, 4} excluded, the draws 5, 5, 2, 0 give {5, 0}: the second 5 is a
    // repeat and 2 is excluded.
    while (static_cast<int32_t>(picked.size()) < nCount) {
        int32_t nCandidate = draw();
        while (std::find(picked.begin(), picked.end(), nCandidate) != picked.end())
            nCandidate = draw();
        if (distinct.count(nCandidate) == 0)
            picked.push_back(nCandidate);
    }
    return picked;
}

void CMiniGameBookShelf::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace())
        return;
    // The clip is kept in the game's coordinates and mapped each frame, so it follows the window
    // through the fades' zoom.
    const Engine::Geometry::CVector2 topLeft = GetWindowTransform().TransformPoint({m_clip.left, m_clip.top});
    const Engine::Geometry::CVector2 bottomRight = GetWindowTransform().TransformPoint({m_clip.right, m_clip.bottom});
    pGraphics->SetClipRect(static_cast<int32_t>(std::lround(topLeft.x)), static_cast<int32_t>(std::lround(topLeft.y)),
                           static_cast<int32_t>(std::lround(bottomRight.x - topLeft.x)),
                           static_cast<int32_t>(std::lround(bottomRight.y - topLeft.y)));
    pGraphics->gSwitch(Engine::Graphics::SWITCH_SCISSOR_TEST, true);
    Engine::Graphics::CDrawContext context(pGraphics);
    ScenePlace()->RenderLayerTo(context, *ScenePlace()->GetLayer("bg")->GetLayer(), 0.0f, 0.0f, 1.0f);
    // Flushed while the scissor test is still on, so that drawing held in the context is clipped
    // too.
    context.Flush();
    pGraphics->gSwitch(Engine::Graphics::SWITCH_SCISSOR_TEST, false);
}
