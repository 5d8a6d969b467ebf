/*
 * A release of the button is tested against the piece's window, and the index of the symbol it
 * hits joins m_entered. CheckEntry compares that list with m_sequence, but only in steps where no
 * symbol has a running tween, so the lights also time the verdict. Every symbol's light is an
 * opacity that its tween moves and Render uses to draw the symbol over the board. Load must come
 * first, as it makes the piece that the steps and the drawing use.
 */
#include "game/minigames/MiniGameSpiritBoard.h"

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGamePlaceLookup.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;

namespace {

const char* const kCorrectSound = "chapter2/location_library/minigame_spiritic_board_correct";
const char* const kIncorrectSound = "chapter2/location_library/minigame_spiritic_board_incorrect";
// A symbol is taken when its centre lies nearer than this to the centre of the piece's window.
constexpr float kSelectDistance = 15.0f;
constexpr uint32_t kSpiritBoardNormalDraw = 4;

Engine::Geometry::CVector2 SpiritBoardCentre(const Engine::Geometry::CRect& rc)
{
    return {(rc.left + rc.right) * 0.5f, (rc.top + rc.bottom) * 0.5f};
}

// The object's sprite centred on its position at its placed size, white with the alpha.
void SpiritBoardDrawSprite(Engine::Graphics::CDrawContext& context, const PlaceSDK::CPlaceObject& object,
                           Engine::Geometry::CVector2 position, float fAlpha)
{
    auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(object.GetInstance());
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr)
        return;
    const float fFrameWidth = PlaceSDK::GetFrameWidth(*pSprite, -1);
    const float fFrameHeight = PlaceSDK::GetFrameHeight(*pSprite);
    // The frame size is a divisor below, so an empty frame draws nothing.
    if (fFrameWidth <= 0.0f || fFrameHeight <= 0.0f)
        return;
    const PlaceSDK::CPlaceTransform& t = object.GetTransform();
    // The factor 255.5 with truncation maps 1.0 to 255 and 0.5 to 127; the clamp keeps an alpha
    // outside 0 to 1 from spilling into the colour bits.
    const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(fAlpha * 255.5f), 0, 255));
    // The scale is the placed size over the frame size: a size of 64 scaled by 1.5 on a frame 32
    // wide gives 3.
    Engine::Graphics::DrawSpriteScaledCentered(context, *pSprite->m_pSpriteInstance, position,
                                               t.size.x * t.scale.x / fFrameWidth,
                                               t.size.y * t.scale.y / fFrameHeight, (nAlpha << 24) | 0xFFFFFFu,
                                               kSpiritBoardNormalDraw);
}

}  // namespace

// --- Pieces ---

CMiniGameSpiritBoard::CPiece::CPiece(CMiniGameSpiritBoard* pGame, PlaceSDK::CPlaceObject* pObject)
    : m_pGame(pGame), m_pObject(pObject), m_rect(PlaceSDK::ObjectScreenRect(pObject->GetTransform()))
{
}

void CMiniGameSpiritBoard::CSymbol::SetLit(bool bLit)
{
    // The new tween replaces a running one and starts from the present light, so there is no jump.
    // A symbol that is already dark also gets a tween when put out, which makes CheckEntry wait
    // for it too.
    m_pTween = bLit ? MakeGameTween(*m_pGame, m_fLight, 1.0f, 0.0, 0.1, 0.0, 1.0)
                    : MakeGameTween(*m_pGame, m_fLight, 0.0f, 0.5, 0.1, 0.0, 1.0);
}

void CMiniGameSpiritBoard::CSymbol::UpdateTween()
{
    if (!m_pTween)
        return;
    // Reading the value before the run-out test leaves the light at the tween's last value.
    m_fLight = m_pTween->GetValue();
    if (IsFadeTweenOver(*m_pTween))
        m_pTween = nullptr;
}

CMiniGameSpiritBoard::CCursor::CCursor(CMiniGameSpiritBoard* pGame, PlaceSDK::CPlaceObject* pObject,
                                       PlaceSDK::CPlaceObject* pWindow)
    : CPiece(pGame, pObject), m_window(PlaceSDK::ObjectScreenRect(pWindow->GetTransform()))
{
    // With the piece's left at 100 and the window's at 130 the offset is -30; once the piece's
    // left is 200, MoveTo subtracts it and puts the window's left at 230.
    m_windowOffset = {m_rect.left - m_window.left, m_rect.top - m_window.top};
}

// Sizes come from the present rectangles and only the places change. m_position stays 0, 0 until
// the first call, so Load makes one before anything is drawn.
void CMiniGameSpiritBoard::CCursor::MoveTo(float x, float y)
{
    m_position = {x, y};
    const float fWidth = m_rect.right - m_rect.left;
    const float fHeight = m_rect.bottom - m_rect.top;
    m_rect = {x - fWidth * 0.5f, y - fHeight * 0.5f, x + fWidth * 0.5f, y + fHeight * 0.5f};
    const float fWindowWidth = m_window.right - m_window.left;
    const float fWindowHeight = m_window.bottom - m_window.top;
    const float fLeft = m_rect.left - m_windowOffset.x;
    const float fTop = m_rect.top - m_windowOffset.y;
    m_window = {fLeft, fTop, fLeft + fWindowWidth, fTop + fWindowHeight};
}

// --- The game ---

CMiniGameSpiritBoard::CMiniGameSpiritBoard(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameSpiritBoard::~CMiniGameSpiritBoard()
{
    m_pCursor = nullptr;
    m_symbols.clear();
}

void CMiniGameSpiritBoard::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceLayerInstance* pBoard = ScenePlace()->GetLayer("bg");
    for (PlaceSDK::CPlaceObject* pObject : pBoard->GetLayer()->GetObjects()) {
        PlaceSDK::CPlaceObjectInstance& properties = *pObject->GetInstance();
        // A symbol's number is its place among the objects that pass this test, not its place in
        // the layer: behind one plain object, the first symbol is still number 0. The sequence
        // settings use these numbers.
        if (PlaceSDK::HasProperty(properties, "Symbol") && PlaceSDK::GetBoolProperty(properties, "Symbol"))
            m_symbols.push_back(CRefPtr<CSymbol>(new CSymbol(this, pObject)));
    }
    PlaceSDK::CPlaceObject& cursor = pBoard->GetObject("cursor")->GetObject();
    PlaceSDK::CPlaceObject& window = pBoard->GetObject("cursor_rect")->GetObject();
    m_pCursor = CRefPtr<CCursor>(new CCursor(this, &cursor, &window));
    // The piece starts where the board lays it out, not at the board's corner over its caption; it takes to the
    // pointer once the player moves the mouse or presses its button.
    m_pCursor->MoveTo((m_pCursor->GetRect().left + m_pCursor->GetRect().right) * 0.5f,
                      (m_pCursor->GetRect().top + m_pCursor->GetRect().bottom) * 0.5f);
    m_openingPointer = GetPointerInGame();
    m_clip = LayerClipRect(*ScenePlace(), "bg");
    // A count of 3 reads "symbol0", "symbol1" and "symbol2". With a count of 0 the empty entry
    // already equals the sequence, and the first CheckEntry completes the game.
    const int32_t nSymbols = GetIntSetting("symbol_num");
    for (int32_t i = 0; i < nSymbols; ++i)
        m_sequence.push_back(GetIntSetting(CString::Format("symbol%i", i).CStr()));
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGameSpiritBoard::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy())
        return;
    const Engine::Geometry::CVector2 pointer = GetPointerInGame();
    // The lights are moved before the test for a win, so they still settle after it.
    for (const CRefPtr<CSymbol>& pSymbol : m_symbols)
        pSymbol->UpdateTween();
    if (IsWon())
        return;

    // The piece is moved at the end of the step, so a release is judged with the window where the
    // previous step left it.
    if (IsButtonReleasedInFrame(0)) {
        const Engine::Geometry::CVector2 windowCentre = SpiritBoardCentre(m_pCursor->GetWindow());
        for (size_t i = 0; i < m_symbols.size(); ++i) {
            CSymbol& symbol = *m_symbols[i];
            const Engine::Geometry::CVector2 centre = SpiritBoardCentre(symbol.GetRect());
            // The limit itself is outside: centres 9 and 12 apart give 15 and miss, 8 and 12 give
            // about 14.4 and hit.
            const float fDistance = std::hypot(centre.x - windowCentre.x, centre.y - windowCentre.y);
            if (!Engine::Geometry::CRect::Intersects(symbol.GetRect(), m_pCursor->GetWindow()) ||
                fDistance >= kSelectDistance)
                continue;
            // The tween started here holds CheckEntry back in this step, so even a wrong symbol
            // lights up before the entry is reset.
            symbol.SetLit(true);
            m_entered.push_back(static_cast<int32_t>(i));
            // Only a right choice sounds at once; the sound for a wrong one comes from CheckEntry.
            if (IsPrefix())
                PlaySoundIfPresent(kCorrectSound, false);
            // One release enters at most one symbol, the first match in layer order.
            break;
        }
    }
    CheckEntry();
    if (!m_bFollowing)
        m_bFollowing =
            pointer.x != m_openingPointer.x || pointer.y != m_openingPointer.y || IsMouseButtonPressed(0);
    // Once set, m_bFollowing is not cleared, so the piece stays with the pointer even if that
    // returns to its opening place.
    if (m_bFollowing)
        m_pCursor->MoveTo(pointer.x, pointer.y);
}

bool CMiniGameSpiritBoard::IsPrefix() const
{
    // std::equal takes its length from the entry alone, so a longer entry would read past the end
    // of the sequence. For the sequence {3, 1, 4} the entry {3, 1} passes and {3, 4} does not.
    if (m_entered.size() > m_sequence.size())
        return false;
    return std::equal(m_entered.begin(), m_entered.end(), m_sequence.begin());
}

void CMiniGameSpiritBoard::CheckEntry()
{
    // Releases are still accepted while a light moves, so several symbols can be entered before
    // they are judged together.
    if (std::any_of(m_symbols.begin(), m_symbols.end(),
                    [](const CRefPtr<CSymbol>& pSymbol) { return pSymbol->GetTween() != nullptr; }))
        return;
    if (!IsPrefix()) {
        // Clearing comes before the length test below, so a wrong entry of full length does not
        // win.
        m_entered.clear();
        for (const CRefPtr<CSymbol>& pSymbol : m_symbols)
            pSymbol->SetLit(false);
        PlaySoundIfPresent(kIncorrectSound, false);
    }
    // The entry is known to be a prefix here, so equal length means the whole sequence.
    if (m_entered.size() == m_sequence.size())
        OnComplete();
}

void CMiniGameSpiritBoard::Render()
{
    RenderLayerByName("bg");
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    context.m_bClip = true;
    context.m_fClipX = m_clip.left;
    context.m_fClipY = m_clip.top;
    context.m_fClipWidth = m_clip.right - m_clip.left;
    context.m_fClipHeight = m_clip.bottom - m_clip.top;
    for (const CRefPtr<CSymbol>& pSymbol : m_symbols) {
        const PlaceSDK::CPlaceTransform& t = pSymbol->GetObject()->GetTransform();
        SpiritBoardDrawSprite(context, *pSymbol->GetObject(), {t.position.x, t.position.y}, pSymbol->GetLight());
    }
    context.Flush();
    // The piece has a context of its own without the clip rectangle, so it may reach beyond the
    // board. The symbols are flushed first, which keeps it above them.
    Engine::Graphics::CDrawContext cursorContext(pGraphics);
    SpiritBoardDrawSprite(cursorContext, *m_pCursor->GetObject(), m_pCursor->GetPosition(), 1.0f);
    cursorContext.Flush();
}
