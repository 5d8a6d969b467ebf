#include "tools/roaddemo/RoadSolvers.h"

#include "engine/core/Matrix23.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGameBookShelf.h"
#include "game/minigames/MiniGameBooks.h"
#include "game/minigames/MiniGameBugsTablet.h"
#include "game/minigames/MiniGameBump.h"
#include "game/minigames/MiniGameFifteen.h"
#include "game/minigames/MiniGameFishing.h"
#include "game/minigames/MiniGameGears.h"
#include "game/minigames/MiniGameLantern.h"
#include "game/minigames/MiniGameMemory.h"
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/MiniGamePainting.h"
#include "game/minigames/MiniGameRad.h"
#include "game/minigames/MinigameDummies.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObjectChapter2Clock.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/QuestLogicObjectChapter3CodeLock.h"
#include "game/quest/QuestLogicObjectChapter3Telescope.h"
#include "game/quest/QuestLogicObjectChapter6SkullLock.h"
#include "game/quest/QuestLogicObjectErasingBoard.h"
#include "game/quest/QuestLogicObjectPaintBoard.h"
#include "game/quest/QuestPaintObject.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <cstring>
#include <iterator>
#include <map>

namespace RoadDemo {

namespace {

using Engine::Geometry::CVector2;

// Turns the game's own coordinates into the window's, as the game's input transform reads them back.
class CGameInput {
public:
    CGameInput(CMiniGame& game, std::vector<SStep>& steps)
        : m_toScreen(Engine::Geometry::CMatrix23::Invert(game.GetInputTransform())), m_steps(steps)
    {
    }

    std::pair<int, int> Screen(float x, float y) const
    {
        const CVector2 p = m_toScreen.TransformPoint({x, y});
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
    void Click(float x, float y, double fWaitAfter = 0.0)
    {
        const auto [sx, sy] = Screen(x, y);
        m_steps.push_back(RoadDemo::Click(sx, sy));
        if (fWaitAfter > 0.0)
            m_steps.push_back(Wait(fWaitAfter));
    }
    void Click(const CVector2& p, double fWaitAfter = 0.0) { Click(p.x, p.y, fWaitAfter); }
    void Move(float x, float y)
    {
        const auto [sx, sy] = Screen(x, y);
        m_steps.push_back(RoadDemo::Move(sx, sy));
    }
    // Pressed at the first point, carried along the others, let go at the last.
    void Drag(const std::vector<CVector2>& path)
    {
        const auto [fx, fy] = Screen(path.front().x, path.front().y);
        m_steps.push_back(Press(fx, fy));
        for (size_t i = 1; i < path.size(); ++i)
            Move(path[i].x, path[i].y);
        const auto [tx, ty] = Screen(path.back().x, path.back().y);
        m_steps.push_back(Release(tx, ty));
    }
    void WaitFor(double fSeconds) { m_steps.push_back(Wait(fSeconds)); }
    void RightClick() { m_steps.push_back(RoadDemo::RightClick()); }

private:
    Engine::Geometry::CMatrix23 m_toScreen;
    std::vector<SStep>& m_steps;
};

template <class TGame>
TGame* As(CMiniGame& game)
{
    return dynamic_cast<TGame*>(&game);
}

// The books go one by one onto the right shelf: the lying one across columns 0-2, the wide one on it, the two
// upright ones beside them.
bool Books(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameBooks>(game);
    if (pGame == nullptr)
        return false;
    const std::pair<size_t, int32_t> moves[] = {{2, 0}, {1, 0}, {0, 3}, {3, 4}};
    for (const auto& [nBook, nColumn] : moves) {
        const CMiniGameBooks::SBook& book = pGame->GetBooks()[nBook];
        if (book.bOnRight)
            continue;
        const int32_t w = book.CurrentWidth() * pGame->GetCellWidth();
        const int32_t h = book.CurrentHeight() * pGame->GetCellHeight();
        const int32_t* pFrom = pGame->GetLeftOrigin();
        input.Click(static_cast<float>(pFrom[0] + book.nColumn * pGame->GetCellWidth() + w / 2),
                    static_cast<float>(pFrom[1] + book.nRow * pGame->GetCellHeight() + h / 2), 0.3);
        input.Click(static_cast<float>(pGame->GetRightOrigin()[0] + nColumn * pGame->GetCellWidth() + w / 2),
                    static_cast<float>(pGame->GetRightOrigin()[1] + h / 2), 0.8);
        return true;
    }
    return true;
}

// A box opens itself and maybe another: the random box first, then those that open one more at most.
bool Boxes(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameBookShelf>(game);
    if (pGame == nullptr)
        return false;
    if (std::any_of(pGame->GetBoxes().begin(), pGame->GetBoxes().end(), [](const auto& p) { return p->IsMoving(); })) {
        input.WaitFor(0.3);
        return true;
    }
    for (size_t n : {3u, 1u, 0u, 2u})
        if (!pGame->GetBoxes()[n]->IsOpen()) {
            input.Click(190.0f + 180.0f * static_cast<float>(n), 290.0f, 0.6);
            return true;
        }
    return true;
}

// The planchette over the symbols 3, 0, 5, 1.
bool SpiritBoard(CMiniGame&, int round, int&, CGameInput& input)
{
    if (round == 0)
        for (int nSymbol : {3, 0, 5, 1})
            input.Click(150.0f + 120.0f * static_cast<float>(nSymbol), 300.0f, 0.4);
    return true;
}

// The selected bug is sent a way point on by the button of its next step's direction.
bool Bugs(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameBugsTablet>(game);
    if (pGame == nullptr)
        return false;
    if (game.IsWon())
        return true;
    const auto pBug =
        std::find_if(pGame->GetBugs().begin(), pGame->GetBugs().end(), [](const auto& p) { return p->IsSelected(); });
    if (std::any_of(pGame->GetBugs().begin(), pGame->GetBugs().end(), [](const auto& p) { return p->IsMoving(); }) ||
        pBug == pGame->GetBugs().end()) {
        input.WaitFor(0.2);
        return true;
    }
    const CVector2 p = (*pBug)->GetPoint((*pBug)->GetPointIndex());
    const CVector2 q = (*pBug)->GetPoint((*pBug)->GetPointIndex() + 1);
    const auto sign = [](float d) { return d > 0.5f ? 1.0f : (d < -0.5f ? -1.0f : 0.0f); };
    for (const auto& pButton : pGame->GetButtons())
        if (pButton->GetDirectionX() == sign(q.x - p.x) && pButton->GetDirectionY() == sign(q.y - p.y)) {
            const PlaceSDK::CPlaceTransform& t = pButton->GetObject()->GetObject().GetTransform();
            input.Click(t.position.x + 24.0f, t.position.y + 24.0f, 0.3);
            return true;
        }
    input.WaitFor(0.2);
    return true;
}

// Each pile's top piece onto its own cell, then turned with the right button until it locks.
bool Bump(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameBump>(game);
    if (pGame == nullptr)
        return false;
    const auto cellCentre = [](int32_t nCell) {
        return CVector2{462.0f + 150.0f * static_cast<float>(nCell % 2) + 75.0f,
                        150.0f + 150.0f * static_cast<float>(nCell / 2) + 75.0f};
    };
    for (const auto& pPiece : pGame->GetBoardPieces()) {
        if (pPiece->IsTurning()) {
            input.WaitFor(0.2);
            return true;
        }
    }
    for (const auto& pPiece : pGame->GetBoardPieces())
        if (pPiece->m_bActive && pPiece->m_nCell == pPiece->m_nOwnCell) {
            const CVector2 c = cellCentre(pPiece->m_nOwnCell);
            input.Move(c.x + 20.0f, c.y + 20.0f);
            input.WaitFor(0.2);
            input.RightClick();
            input.WaitFor(0.7);
            return true;
        }
    for (const auto& pPile : pGame->GetPiles()) {
        if (pPile->m_pieces.empty())
            continue;
        const Engine::CRefPtr<CMiniGameBump::CPiece> pPiece = pPile->m_pieces.back();
        const CVector2 c = cellCentre(pPiece->m_nOwnCell);
        input.Drag({pPiece->m_position, pPiece->m_position, c});
        input.WaitFor(0.3);
        return true;
    }
    return true;
}

// The shortest way that brings the picture's four tiles home; one move (the tile beside the gap dragged into it)
// an answer.
bool Fifteen(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameFifteen>(game);
    if (pGame == nullptr)
        return false;
    const auto encode = [](const std::array<int32_t, 5>& s) {
        uint32_t n = 0;
        for (int32_t v : s)
            n = n * 16 + static_cast<uint32_t>(v);
        return n;
    };
    std::array<int32_t, 5> start{};
    for (size_t p = 0; p < pGame->GetBoard().size(); ++p) {
        const CMiniGameFifteen::CCell& cell = *pGame->GetCells()[static_cast<size_t>(pGame->GetBoard()[p])];
        if (cell.m_bGap)
            start[4] = static_cast<int32_t>(p);
        else if (cell.m_nOwnPosition >= 0 && cell.m_nOwnPosition < 4)
            start[static_cast<size_t>(cell.m_nOwnPosition)] = static_cast<int32_t>(p);
    }
    std::map<uint32_t, std::pair<uint32_t, int32_t>> from;
    std::deque<std::array<int32_t, 5>> queue = {start};
    from[encode(start)] = {encode(start), -1};
    std::array<int32_t, 5> goal{};
    bool bFound = false;
    while (!queue.empty()) {
        const std::array<int32_t, 5> s = queue.front();
        queue.pop_front();
        if (s[0] == 0 && s[1] == 1 && s[2] == 2 && s[3] == 3) {
            goal = s;
            bFound = true;
            break;
        }
        const int32_t gap = s[4];
        for (const int32_t d : {-4, 4, -1, 1}) {
            const int32_t tile = gap + d;
            if (tile < 0 || tile >= 16 || ((d == -1 || d == 1) && tile / 4 != gap / 4))
                continue;
            std::array<int32_t, 5> n = s;
            for (size_t k = 0; k < 4; ++k)
                if (n[k] == tile)
                    n[k] = gap;
            n[4] = tile;
            if (from.emplace(encode(n), std::make_pair(encode(s), tile)).second)
                queue.push_back(n);
        }
    }
    if (!bFound || encode(goal) == encode(start))
        return true;
    int32_t first = -1;
    for (uint32_t n = encode(goal); from[n].second >= 0; n = from[n].first)
        first = from[n].second;
    const auto centre = [](int32_t p) {
        return CVector2{312.0f + 100.0f * static_cast<float>(p % 4), 150.0f + 100.0f * static_cast<float>(p / 4)};
    };
    input.Drag({centre(first), centre(first), centre(start[4])});
    input.WaitFor(0.4);
    return true;
}

// Each wig part, picked from the strip's first slot, onto its own dummy.
bool Wigs(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMinigameDummies>(game);
    if (pGame == nullptr)
        return false;
    const bool bAllLocked =
        std::all_of(pGame->GetParts().begin(), pGame->GetParts().end(), [](const auto& p) { return p->IsLocked(); });
    if (bAllLocked)
        return true;
    if (pGame->GetStrip()->GetSlots().empty() || pGame->GetDraggedPart()) {
        input.WaitFor(0.3);
        return true;
    }
    const Engine::CRefPtr<CMinigameDummies::CPart> pPart = pGame->GetStrip()->GetSlots().front()->GetPart();
    input.Click(pGame->GetStrip()->GetSlots().front()->GetPosition(), 0.3);
    const Engine::Geometry::CRect& r = pPart->GetSceneRect();
    input.Click((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f, 1.5);
    return true;
}

// Shuffled 2, 4, 1, 3 with "line3" upside down: three swaps, then the turn under the third place.
bool Strips(CMiniGame&, int round, int&, CGameInput& input)
{
    if (round == 0)
        for (const CVector2& p : {CVector2{512, 270}, CVector2{312, 270}, CVector2{512, 270}, CVector2{412, 270},
                                  CVector2{612, 270}, CVector2{512, 270}, CVector2{512, 474}})
            input.Click(p, 0.5);
    return true;
}

// The stones of each pair, one after the other.
bool Stones(CMiniGame& game, int round, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameRad>(game);
    if (pGame == nullptr)
        return false;
    if (round == 0)
        for (int32_t nSymbol = 0; nSymbol < 3; ++nSymbol)
            for (size_t j = 0; j < pGame->GetStones().size(); ++j)
                if (pGame->GetSymbols()[j]->m_nPairId == nSymbol)
                    input.Click(pGame->GetStones()[j]->m_position, 0.4);
    return true;
}

// Each piece dragged onto its slot.
bool Lantern(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameLantern>(game);
    if (pGame == nullptr)
        return false;
    for (const auto& pPart : pGame->GetParts()) {
        if (pPart->IsPlaced())
            continue;
        const float half = (pPart->GetPieceRect().right - pPart->GetPieceRect().left) * 0.5f;
        const CVector2 from{pPart->GetPosition().x + half, pPart->GetPosition().y + half};
        const CVector2 to{pPart->GetTarget().x + half, pPart->GetTarget().y + half};
        input.Drag({from, from, to});
        input.WaitFor(0.3);
        return true;
    }
    return true;
}

// Each piece taken up with a click and put down with another over its place in the frame.
bool Mirror(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameMirror>(game);
    if (pGame == nullptr)
        return false;
    for (const auto& pPiece : pGame->GetPieces()) {
        if (pPiece->m_bAttached)
            continue;
        const auto dx = static_cast<float>(pPiece->m_nWidth / 2);
        const auto dy = static_cast<float>(pPiece->m_nHeight / 2);
        input.Click(static_cast<float>(pPiece->m_position.x) + dx, static_cast<float>(pPiece->m_position.y) + dy, 0.2);
        input.Move(static_cast<float>(pPiece->m_target.x) + dx, static_cast<float>(pPiece->m_target.y) + dy);
        input.Click(static_cast<float>(pPiece->m_target.x) + dx, static_cast<float>(pPiece->m_target.y) + dy, 0.3);
        return true;
    }
    return true;
}

// The herbs pour into the flask; the mushroom goes into the pot once the flask is done.
bool Potion(CMiniGame&, int round, int&, CGameInput& input)
{
    if (round != 0)
        return true;
    input.Click(132, 152);
    input.Move(580, 380);
    input.Click(580, 380, 1.5);
    input.Click(272, 152);
    input.Move(780, 390);
    input.Click(780, 390, 1.25);
    return true;
}

// Two fish of one kind.
bool Fishing(CMiniGame& game, int, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameFishing>(game);
    if (pGame == nullptr)
        return false;
    const auto pointOf = [](const CMiniGameFishing::CFish& fish) {
        for (const CVector2 d : {CVector2{0, 0}, CVector2{12, 12}, CVector2{-12, 0}, CVector2{12, 0}})
            if (fish.HitTest(fish.GetCentre().x + d.x, fish.GetCentre().y + d.y))
                return CVector2{fish.GetCentre().x + d.x, fish.GetCentre().y + d.y};
        return fish.GetCentre();
    };
    std::vector<Engine::CRefPtr<CMiniGameFishing::CFish>> active;
    for (const auto& pFish : pGame->GetFish())
        if (pFish->IsActive())
            active.push_back(pFish);
    for (size_t i = 0; i < active.size(); ++i)
        for (size_t j = i + 1; j < active.size(); ++j)
            if (active[j]->GetKind() == active[i]->GetKind()) {
                input.Click(pointOf(*active[i]));
                input.Click(pointOf(*active[j]), 0.8);
                return true;
            }
    return true;
}

// The belt onto the main gear and stretched to the loose gear.
bool Gears(CMiniGame& game, int round, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGameGears>(game);
    if (pGame == nullptr)
        return false;
    if (round != 0)
        return true;
    input.Click(pGame->GetBelts()[0]->GetCentre(), 0.2);
    input.Click(pGame->GetMainGear()->GetCenter(), 0.2);
    input.Click(pGame->GetGears()[3]->GetCenter(), 0.3);
    return true;
}

// Each sequence the lamps play, played back on their cords once the game waits for the player.
bool Lamps(CMiniGame& game, int, int& memo, CGameInput& input)
{
    auto* pGame = As<CMiniGameMemory>(game);
    if (pGame == nullptr)
        return false;
    if (memo >= static_cast<int>(pGame->GetSequences().size()))
        return true;
    if (pGame->GetStep() != CMiniGameMemory::STEP_PLAYER || pGame->GetCurrentSequence() != memo) {
        input.WaitFor(0.2);
        return true;
    }
    for (int32_t nLamp : pGame->GetSequences()[static_cast<size_t>(memo)]->m_notes)
        input.Click(170.0f + 180.0f * static_cast<float>(nLamp), 360.0f, 0.6);
    ++memo;
    return true;
}

// The tune 2, 0, 1.
bool Piano(CMiniGame&, int round, int&, CGameInput& input)
{
    if (round == 0)
        for (int nKey : {2, 0, 1})
            input.Click(190.0f + 90.0f * static_cast<float>(nKey), 300.0f, 0.3);
    return true;
}

// Blue sky, yellow sun, a flower of red and blue, and a meadow of yellow and blue.
bool Painting(CMiniGame& game, int round, int&, CGameInput& input)
{
    auto* pGame = As<CMiniGamePainting>(game);
    if (pGame == nullptr)
        return false;
    if (round != 0)
        return true;
    const auto click = [&](const char* pName, float dx = 0.0f, float dy = 0.0f) {
        for (const auto& pPart : pGame->GetParts())
            if (pPart->GetObject()->GetObject().GetName().Equals(pName))
                input.Click(static_cast<float>(pPart->GetRect().left + pPart->GetRect().right) / 2.0f + dx,
                            static_cast<float>(pPart->GetRect().top + pPart->GetRect().bottom) / 2.0f + dy, 0.2);
    };
    click("pot_blue");
    click("sky", -200.0f);
    click("pot_yellow");
    click("sun");
    click("pot_red");
    click("Palette");
    click("pot_blue");
    click("Palette");
    click("flower");
    click("Glass");
    click("pot_yellow");
    click("Palette");
    click("pot_blue");
    click("Palette");
    click("meadow", 200.0f, 40.0f);
    return true;
}

// The second picture piece pushed home round the wall.
bool Maze(CMiniGame&, int round, int&, CGameInput& input)
{
    if (round == 0) {
        input.Drag({{562, 250}, {562, 250}, {464, 250}, {464, 150}});
        input.WaitFor(0.3);
    }
    return true;
}

// The vault's code lock: each wheel scrolled by its up button, one symbol at a time once the last scroll is over,
// until it shows its code.
bool CodeLock(CQuestLogicObject& puzzle, int, int&, std::vector<SStep>& steps)
{
    auto* pLock = Engine::DynamicCast<CQuestLogicObjectChapter3CodeLock>(&puzzle);
    if (pLock == nullptr)
        return false;
    for (size_t i = 0; i < pLock->GetWheels().size() && i < pLock->GetCodes().size(); ++i) {
        const CCodeLockWheel& wheel = *pLock->GetWheels()[i];
        if (wheel.IsMoving()) {
            steps.push_back(Wait(0.2));
            return true;
        }
    }
    for (size_t i = 0; i < pLock->GetWheels().size() && i < pLock->GetCodes().size(); ++i) {
        const CCodeLockWheel& wheel = *pLock->GetWheels()[i];
        if (wheel.GetIndex() == pLock->GetCodes()[i])
            continue;
        steps.push_back(Click(static_cast<int>((wheel.GetUpRect().left + wheel.GetUpRect().right) * 0.5f),
                              static_cast<int>((wheel.GetUpRect().top + wheel.GetUpRect().bottom) * 0.5f)));
        steps.push_back(Wait(0.3));
        return true;
    }
    return true;
}

// The clock's hands, the minute hand first (it reaches past the hour hand): each taken near its tip and carried
// round the face by the turns between its position and its answer.
bool Clock(CQuestLogicObject& puzzle, int, int&, std::vector<SStep>& steps)
{
    auto* pClock = Engine::DynamicCast<CQuestLogicObjectChapter2Clock>(&puzzle);
    if (pClock == nullptr)
        return false;
    const float fTurn = 6.2831853f;
    for (size_t n = pClock->GetHands().size(); n-- > 0;) {
        const CClockHand& hand = pClock->GetHands()[n];
        if (hand.m_bCorrect || hand.m_nAnswer < 0 || hand.m_nPosition == hand.m_nAnswer)
            continue;
        const float fRadius = std::min(hand.m_fGrabRadius * 0.8f, n == 0 ? 70.0f : 125.0f);
        const float fFrom = hand.m_fAngle;
        int nDelta = (hand.m_nAnswer - hand.m_nPosition) % pClock->GetPositionCount();
        if (nDelta > pClock->GetPositionCount() / 2)
            nDelta -= pClock->GetPositionCount();
        if (nDelta < -pClock->GetPositionCount() / 2)
            nDelta += pClock->GetPositionCount();
        const float fTo = fFrom + fTurn * static_cast<float>(nDelta) / static_cast<float>(pClock->GetPositionCount());
        const auto at = [&](float a) {
            return std::pair<int, int>{static_cast<int>(std::lround(pClock->GetCentre().x + fRadius * std::cos(a))),
                                       static_cast<int>(std::lround(pClock->GetCentre().y + fRadius * std::sin(a)))};
        };
        const auto [px, py] = at(fFrom);
        steps.push_back(Press(px, py));
        for (int k = 1; k <= 4; ++k) {
            const auto [mx, my] = at(fFrom + (fTo - fFrom) * static_cast<float>(k) / 4.0f);
            steps.push_back(Move(mx, my));
        }
        const auto [rx, ry] = at(fTo);
        steps.push_back(Release(rx, ry));
        steps.push_back(Wait(0.6));
        return true;
    }
    return true;
}

// The skull lock: each skull of the inventory taken up and put into the next empty slot; then, all four in, the
// slots pressed so that each skull faces its target (a press turns a skull an eighth and passes the turn on to the
// skulls it is linked with: 0 to 2, 1 to 0 and 2, 3 to 2; a ninth eighth starts the turn anew).
bool SkullLock(CQuestLogicObject& puzzle, int, int&, std::vector<SStep>& steps)
{
    auto* pLock = Engine::DynamicCast<CQuestLogicObjectChapter6SkullLock>(&puzzle);
    if (pLock == nullptr)
        return false;
    if (pLock->IsSolved())
        return true;
    const auto centre = [](const CSkullSlot& slot) {
        const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(slot.GetSkull()->GetObject().GetTransform());
        return std::pair<int, int>{static_cast<int>(std::lround((r.left + r.right) / 2.0f)),
                                   static_cast<int>(std::lround((r.top + r.bottom) / 2.0f))};
    };
    for (const Engine::CRefPtr<CSkullSlot>& pSlot : pLock->GetSlots())
        if (pSlot->IsTurning() || pSlot->IsAppearing()) {
            steps.push_back(Wait(0.2));
            return true;
        }
    const auto empty = std::find_if(pLock->GetSlots().begin(), pLock->GetSlots().end(),
                                    [](const Engine::CRefPtr<CSkullSlot>& pSlot) { return !pSlot->IsPlaced(); });
    if (empty != pLock->GetSlots().end()) {
        const Engine::CRefPtr<CInventoryPanel> pInventory =
            pLock->GetPartGame() != nullptr ? pLock->GetPartGame()->GetInventory() : nullptr;
        if (!pInventory)
            return true;
        for (const CInventoryPanel::SItem& item : pInventory->GetItems()) {
            const CQuestObject* pItem = item.m_pObject;
            if (pItem == nullptr || pItem->GetPlaceObject() == nullptr || pItem->GetObjectBlock() == nullptr ||
                pItem->IsFlying() ||
                std::strncmp(pItem->GetPlaceObject()->GetObject().GetName().CStr(), "skull", 5) != 0)
                continue;
            const auto [x, y] = centre(**empty);
            steps.push_back(SelectItem(pItem->GetObjectBlock()->m_sName.CStr()));
            steps.push_back(Click(x, y));
            steps.push_back(Wait(1.2));
            return true;
        }
        steps.push_back(Wait(0.3));
        return true;
    }
    // Slot 1 turns alone but for the slots it passes the turn to, so it is set first, then 3, 0 and 2, each
    // pressed until its skull faces its target (a press held over a finished turn may turn it twice: the skull's
    // own angle is read again before each press).
    const float fEighth = 0.7853982f;
    for (const size_t nSlot : {size_t{1}, size_t{3}, size_t{0}, size_t{2}}) {
        if (nSlot >= pLock->GetSlots().size() || nSlot >= pLock->GetTargetAngles().size())
            continue;
        const CSkullSlot& slot = *pLock->GetSlots()[nSlot];
        const long nAt = std::lround(slot.GetAngle() / fEighth);
        const long nWanted = std::lround(pLock->GetTargetAngles()[nSlot] / 45.0f);
        if (nAt == nWanted)
            continue;
        const auto [x, y] = centre(slot);
        steps.push_back(Click(x, y));
        steps.push_back(Wait(0.4));
        return true;
    }
    steps.push_back(Wait(0.3));
    return true;
}

// A canvas puzzle (the paint board's paint object, the erasing board's, the telescope's lens cover): with its tool in
// hand, the pointer pressed at one side of the canvas, carried across it with one move a frame and let go, a row or
// a column a round, until the canvas is complete (the solve step gives up after its rounds).
bool Canvas(CQuestLogicObject& puzzle, int round, int&, std::vector<SStep>& steps)
{
    CQuestObject* pTarget = nullptr;
    if (auto* pBoard = Engine::DynamicCast<CQuestLogicObjectPaintBoard>(&puzzle))
        pTarget = pBoard->GetTarget();
    else if (auto* pErasing = Engine::DynamicCast<CQuestLogicObjectErasingBoard>(&puzzle))
        pTarget = pErasing->GetBoardObject();
    else if (auto* pTelescope = Engine::DynamicCast<CQuestLogicObjectChapter3Telescope>(&puzzle)) {
        // The lens is wiped once the telescope takes its rings.
        if (pTelescope->IsActivated())
            return true;
        pTarget = pTelescope->GetTelescope();
    } else
        return false;
    auto* pPaint = Engine::DynamicCast<CQuestPaintObject>(pTarget);
    if (pPaint == nullptr)
        return false;
    if (pPaint->GetCanvas() && pPaint->GetCanvas()->IsComplete())
        return true;
    const Engine::Geometry::CRect rect =
        pPaint->GetCanvas() ? pPaint->GetCanvas()->GetScreenRect() : Engine::Geometry::CRect{0.0f, 0.0f, 0.0f, 0.0f};
    if (rect.right - rect.left < 8.0f || rect.bottom - rect.top < 8.0f) {
        steps.push_back(Wait(0.2));
        return true;
    }
    // Rows from the top edge to the bottom one swept in turn, then columns from the left edge to the right one,
    // each the other way from the last, and again.
    constexpr int kRows = 16;
    constexpr int kColumns = 20;
    constexpr int kMoves = 24;
    const int nLine = round % (kRows + kColumns);
    const bool bRow = nLine < kRows;
    const int nAt = bRow ? nLine : nLine - kRows;
    const float fInset = 2.0f;
    const float fLeft = rect.left + fInset;
    const float fTop = rect.top + fInset;
    const float fWidth = rect.right - rect.left - 2.0f * fInset;
    const float fHeight = rect.bottom - rect.top - 2.0f * fInset;
    const float fAcross = bRow ? fTop + fHeight * static_cast<float>(nAt) / (kRows - 1)
                               : fLeft + fWidth * static_cast<float>(nAt) / (kColumns - 1);
    const bool bBack = nAt % 2 == 1;
    const auto at = [&](int k) {
        const float f = static_cast<float>(bBack ? kMoves - k : k) / kMoves;
        return bRow ? std::pair<int, int>{static_cast<int>(std::lround(fLeft + fWidth * f)),
                                          static_cast<int>(std::lround(fAcross))}
                    : std::pair<int, int>{static_cast<int>(std::lround(fAcross)),
                                          static_cast<int>(std::lround(fTop + fHeight * f))};
    };
    const auto [px, py] = at(0);
    steps.push_back(Press(px, py));
    for (int k = 1; k <= kMoves; ++k) {
        const auto [mx, my] = at(k);
        steps.push_back(Move(mx, my));
    }
    const auto [rx, ry] = at(kMoves);
    steps.push_back(Release(rx, ry));
    steps.push_back(Wait(0.3));
    return true;
}

// The telescope's rings, its lens wiped: each ring out of place taken on its band and carried round its centre by the
// turn that brings it to the right angle, in six moves (none half a turn, so the ring follows the pointer).
bool Telescope(CQuestLogicObject& puzzle, int, int&, std::vector<SStep>& steps)
{
    auto* pTelescope = Engine::DynamicCast<CQuestLogicObjectChapter3Telescope>(&puzzle);
    if (pTelescope == nullptr)
        return false;
    if (pTelescope->IsCompleted() || pTelescope->GetFinishTween())
        return true;
    if (!pTelescope->IsActivated() || pTelescope->GetGrabbed()) {
        steps.push_back(Wait(0.2));
        return true;
    }
    const float fTurn = 6.2831853f;
    const float fHalf = fTurn / 2.0f;
    for (size_t i = 0; i + 1 < pTelescope->GetRings().size(); ++i) {
        const CTelescopeRing& ring = *pTelescope->GetRings()[i];
        if (!ring.IsRotator() || pTelescope->IsAligned(ring))
            continue;
        float fDelta = std::fmod(pTelescope->GetRightAngle() - ring.GetAngle(), fTurn);
        if (fDelta > fHalf)
            fDelta -= fTurn;
        if (fDelta < -fHalf)
            fDelta += fTurn;
        const CVector2 c = ring.Centre();
        const float fRadius =
            ring.GetRadius() - (ring.GetWidth() > 0.0f ? ring.GetWidth() / 2.0f : ring.GetRadius() / 4.0f);
        const float fFrom = -fHalf / 2.0f;
        const auto at = [&](float a) {
            return std::pair<int, int>{static_cast<int>(std::lround(c.x + fRadius * std::cos(a))),
                                       static_cast<int>(std::lround(c.y + fRadius * std::sin(a)))};
        };
        constexpr int kMoves = 6;
        const auto [px, py] = at(fFrom);
        steps.push_back(Press(px, py));
        for (int k = 1; k <= kMoves; ++k) {
            const auto [mx, my] = at(fFrom + fDelta * static_cast<float>(k) / kMoves);
            steps.push_back(Move(mx, my));
        }
        const auto [rx, ry] = at(fFrom + fDelta);
        steps.push_back(Release(rx, ry));
        steps.push_back(Wait(0.4));
        return true;
    }
    steps.push_back(Wait(0.2));
    return true;
}

using Solver = bool (*)(CMiniGame&, int, int&, CGameInput&);

const std::map<std::string, Solver>& Solvers()
{
    static const std::map<std::string, Solver> solvers = {
        {"books", Books},         {"boxes", Boxes},     {"spiritboard", SpiritBoard}, {"bugs", Bugs},
        {"bump", Bump},           {"fifteen", Fifteen}, {"wigs", Wigs},               {"strips", Strips},
        {"stones", Stones},       {"lantern", Lantern}, {"mirror", Mirror},           {"potion", Potion},
        {"fishing", Fishing},     {"gears", Gears},     {"lamps", Lamps},             {"piano", Piano},
        {"painting", Painting},   {"maze", Maze}};
    return solvers;
}

}  // namespace

// The safe's rolls, each turned while it stands still until it shows its code digit: pressed on the roll, the finger
// slides off it before it is lifted, so that the press turns the roll by one step and no tap follows it (a tap on the
// roll would turn it again). The roll is looked at anew after each press; the safe then opens by itself.
bool Safe(CQuestLogicObject& puzzle, int, int&, std::vector<SStep>& steps)
{
    auto* pSafe = Engine::DynamicCast<CQuestLogicObjectChapter2Safe>(&puzzle);
    if (pSafe == nullptr)
        return false;
    if (pSafe->IsFinished())
        return true;
    for (const auto& pRoll : pSafe->GetRolls())
        if (pRoll->pTween) {
            steps.push_back(Wait(0.2));
            return true;
        }
    for (const auto& pRoll : pSafe->GetRolls()) {
        if (CQuestLogicObjectChapter2Safe::DigitAt(pRoll->fAngle) == pRoll->nCode)
            continue;
        const CVector2 centre = PlaceSDK::ObjectCenter(pRoll->pRoll->GetObject());
        const auto x = static_cast<int>(centre.x);
        const auto y = static_cast<int>(centre.y);
        steps.push_back(PressPlace(x, y));
        steps.push_back(ReleasePlace(x, y + 100));
        steps.push_back(Wait(0.5));
        return true;
    }
    return true;
}

bool SolvePuzzleStep(CQuestLogicObject& puzzle, const std::string& solver, int round, int& memo,
                     std::vector<SStep>& steps)
{
    if (solver == "safe")
        return Safe(puzzle, round, memo, steps);
    if (solver == "code_lock")
        return CodeLock(puzzle, round, memo, steps);
    if (solver == "clock")
        return Clock(puzzle, round, memo, steps);
    if (solver == "skull_lock")
        return SkullLock(puzzle, round, memo, steps);
    if (solver == "canvas")
        return Canvas(puzzle, round, memo, steps);
    if (solver == "telescope")
        return Telescope(puzzle, round, memo, steps);
    return false;
}

bool SolveStep(CMiniGame& game, const std::string& solver, int round, int& memo, std::vector<SStep>& steps)
{
    const auto found = Solvers().find(solver);
    if (found == Solvers().end())
        return false;
    CGameInput input(game, steps);
    return found->second(game, round, memo, input);
}

}  // namespace RoadDemo
