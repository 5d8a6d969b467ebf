#pragma once
// How each game of the sample's games hall is won by a player's clicks and drags in the application's own frames:
// one routine a game, looked up by the game's name in the hall.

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
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "tools/samplegame/tests/SampleHallPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SampleTests {

using Engine::Geometry::CVector2;


// The books go one by one onto the right shelf, where they sink: the lying one across columns 0-2, the wide one on
// it, the two upright ones beside them.
inline void WinBooks(CSamplePlayer& player)
{
    CMiniGameBooks& game = player.GameAs<CMiniGameBooks>();
    const std::pair<size_t, int32_t> moves[] = {{2, 0}, {1, 0}, {0, 3}, {3, 4}};
    for (const auto& [nBook, nColumn] : moves) {
        const CMiniGameBooks::SBook& book = game.GetBooks()[nBook];
        const int32_t w = book.CurrentWidth() * game.GetCellWidth();
        const int32_t h = book.CurrentHeight() * game.GetCellHeight();
        const int32_t* pFrom = book.bOnRight ? game.GetRightOrigin() : game.GetLeftOrigin();
        player.ClickInGame(static_cast<float>(pFrom[0] + book.nColumn * game.GetCellWidth() + w / 2),
                           static_cast<float>(pFrom[1] + book.nRow * game.GetCellHeight() + h / 2));
        ASSERT_EQ(game.GetHeldBook(), static_cast<int32_t>(nBook));
        player.ClickInGame(static_cast<float>(game.GetRightOrigin()[0] + nColumn * game.GetCellWidth() + w / 2),
                           static_cast<float>(game.GetRightOrigin()[1] + h / 2));
        ASSERT_EQ(game.GetHeldBook(), -1);
    }
}

// A box opens itself and maybe another: the random box first, then the boxes that only open themselves or one more.
inline void WinBoxes(CSamplePlayer& player)
{
    CMiniGameBookShelf& game = player.GameAs<CMiniGameBookShelf>();
    for (int i = 0; i < 30 && !game.IsWon(); ++i) {
        const size_t order[] = {3, 1, 0, 2};
        const size_t* pNext =
            std::find_if(std::begin(order), std::end(order), [&](size_t n) { return !game.GetBoxes()[n]->IsOpen(); });
        if (pNext == std::end(order))
            break;
        player.ClickInGame(190.0f + 180.0f * static_cast<float>(*pNext), 290.0f);
        player.FramesUntil([&] {
            return std::none_of(game.GetBoxes().begin(), game.GetBoxes().end(),
                                [](const auto& pBox) { return pBox->IsMoving(); });
        });
    }
}

// The word 3, 0, 5, 1: the planchette's window is moved over each symbol and let go there.
inline void WinSpiritBoard(CSamplePlayer& player)
{
    for (int nSymbol : {3, 0, 5, 1}) {
        player.ClickInGame(150.0f + 120.0f * static_cast<float>(nSymbol), 300.0f);
        player.Wait(0.3);
    }
}

// The selected bug crawls a way point on at the key of its next step's direction, until every bug is home.
inline void WinBugs(CSamplePlayer& player)
{
    CMiniGameBugsTablet& game = player.GameAs<CMiniGameBugsTablet>();
    for (int i = 0; i < 20 && !game.IsWon(); ++i) {
        player.FramesUntil([&] {
            return std::none_of(game.GetBugs().begin(), game.GetBugs().end(),
                                [](const auto& p) { return p->IsMoving(); });
        });
        const auto pBug =
            std::find_if(game.GetBugs().begin(), game.GetBugs().end(), [](const auto& p) { return p->IsSelected(); });
        if (pBug == game.GetBugs().end()) {
            player.Wait(0.1);
            continue;
        }
        const CVector2 p = (*pBug)->GetPoint((*pBug)->GetPointIndex());
        const CVector2 q = (*pBug)->GetPoint((*pBug)->GetPointIndex() + 1);
        const auto sign = [](float d) { return d > 0.5f ? 1.0f : (d < -0.5f ? -1.0f : 0.0f); };
        for (const auto& pButton : game.GetButtons())
            if (pButton->GetDirectionX() == sign(q.x - p.x) && pButton->GetDirectionY() == sign(q.y - p.y)) {
                const PlaceSDK::CPlaceTransform& t = pButton->GetObject()->GetObject().GetTransform();
                player.ClickInGame(t.position.x + 24.0f, t.position.y + 24.0f);
                break;
            }
    }
    player.FramesUntil([&] { return game.IsWon(); });
}

// Each pile's top piece is carried onto its own cell of the board, then turned with the right button until it
// locks there.
inline void WinBump(CSamplePlayer& player)
{
    CMiniGameBump& game = player.GameAs<CMiniGameBump>();
    for (size_t nPile = 0; nPile < game.GetPiles().size(); ++nPile)
        while (!game.GetPiles()[nPile]->m_pieces.empty()) {
            const Engine::CRefPtr<CMiniGameBump::CPiece> pPiece = game.GetPiles()[nPile]->m_pieces.back();
            const float x = 462.0f + 150.0f * static_cast<float>(pPiece->m_nOwnCell % 2) + 75.0f;
            const float y = 150.0f + 150.0f * static_cast<float>(pPiece->m_nOwnCell / 2) + 75.0f;
            player.PressInGame(pPiece->m_position.x, pPiece->m_position.y);
            player.MoveInGame(pPiece->m_position.x, pPiece->m_position.y);
            player.MoveInGame(x, y);
            player.ReleaseInGame(x, y);
            ASSERT_EQ(pPiece->m_nCell, pPiece->m_nOwnCell);
            player.MoveInGame(x + 20.0f, y + 20.0f, 10);
            for (int nTurn = 0; nTurn < 4 && pPiece->m_bActive; ++nTurn) {
                player.RightClick();
                player.Wait(0.7);
            }
            ASSERT_FALSE(pPiece->m_bActive);
        }
    player.FramesUntil([&] { return game.IsWon(); });
}

// The shortest way that brings the picture's four tiles home, found over the places of those tiles and the gap;
// each move drags the tile beside the gap into it.
inline void WinFifteen(CSamplePlayer& player)
{
    CMiniGameFifteen& game = player.GameAs<CMiniGameFifteen>();
    // Tiles 0-3 are the picture; a state is their four places and the gap's, four bits each.
    const auto encode = [](const std::array<int32_t, 5>& s) {
        uint32_t n = 0;
        for (int32_t v : s)
            n = n * 16 + static_cast<uint32_t>(v);
        return n;
    };
    std::array<int32_t, 5> start{};
    for (size_t p = 0; p < game.GetBoard().size(); ++p) {
        const CMiniGameFifteen::CCell& cell = *game.GetCells()[static_cast<size_t>(game.GetBoard()[p])];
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
    while (!queue.empty() && !bFound) {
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
    ASSERT_TRUE(bFound);
    std::vector<int32_t> moves;
    for (uint32_t n = encode(goal); from[n].second >= 0; n = from[n].first)
        moves.insert(moves.begin(), from[n].second);
    const auto centre = [](int32_t p) {
        return CVector2{312.0f + 100.0f * static_cast<float>(p % 4), 150.0f + 100.0f * static_cast<float>(p / 4)};
    };
    for (const int32_t tile : moves) {
        int32_t gap = -1;
        for (size_t p = 0; p < game.GetBoard().size(); ++p)
            if (game.GetCells()[static_cast<size_t>(game.GetBoard()[p])]->m_bGap)
                gap = static_cast<int32_t>(p);
        player.DragInGame({centre(tile), centre(tile), centre(gap)});
        player.Wait(0.1);
        ASSERT_TRUE(game.GetCells()[static_cast<size_t>(game.GetBoard()[static_cast<size_t>(tile)])]->m_bGap);
    }
}

// Each wig part, picked from the strip's first slot, goes onto its own dummy; then the final animation plays.
inline void WinWigs(CSamplePlayer& player)
{
    CMinigameDummies& game = player.GameAs<CMinigameDummies>();
    for (size_t i = 0; i < game.GetParts().size(); ++i) {
        player.FramesUntil([&] { return !game.GetStrip()->GetSlots().empty(); });
        const Engine::CRefPtr<CMinigameDummies::CPart> pPart = game.GetStrip()->GetSlots().front()->GetPart();
        player.ClickInGame(game.GetStrip()->GetSlots().front()->GetPosition());
        ASSERT_EQ(game.GetDraggedPart(), pPart);
        const Engine::Geometry::CRect& r = pPart->GetSceneRect();
        player.ClickInGame({(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f});
        ASSERT_TRUE(pPart->IsLocked());
        player.Wait(1.5);
    }
}

// Shuffled 2, 4, 1, 3 with "line3" upside down: three swaps, then the turn under the third place.
inline void WinStrips(CSamplePlayer& player)
{
    for (const CVector2& p : {CVector2{512, 270}, CVector2{312, 270}, CVector2{512, 270}, CVector2{412, 270},
                              CVector2{612, 270}, CVector2{512, 270}, CVector2{512, 474}}) {
        player.ClickInGame(p);
        player.Wait(0.4);
    }
}

// The stones of each pair, one after the other.
inline void WinStones(CSamplePlayer& player)
{
    CMiniGameRad& game = player.GameAs<CMiniGameRad>();
    for (int32_t nSymbol = 0; nSymbol < 3; ++nSymbol)
        for (size_t j = 0; j < game.GetStones().size(); ++j)
            if (game.GetSymbols()[j]->m_nPairId == nSymbol) {
                player.ClickInGame(game.GetStones()[j]->m_position);
                player.Wait(0.3);
            }
}

// Each piece dragged onto its slot.
inline void WinLantern(CSamplePlayer& player)
{
    CMiniGameLantern& game = player.GameAs<CMiniGameLantern>();
    const std::vector<Engine::CRefPtr<CMiniGameLantern::CPart>> parts = game.GetParts();
    for (const auto& pPart : parts) {
        const float half = (pPart->GetPieceRect().right - pPart->GetPieceRect().left) * 0.5f;
        const CVector2 from{pPart->GetPosition().x + half, pPart->GetPosition().y + half};
        const CVector2 to{pPart->GetTarget().x + half, pPart->GetTarget().y + half};
        player.DragInGame({from, from, to});
        ASSERT_TRUE(pPart->IsPlaced());
    }
}

// Each piece taken up with a click and put down with another over its place in the frame.
inline void WinMirror(CSamplePlayer& player)
{
    CMiniGameMirror& game = player.GameAs<CMiniGameMirror>();
    const std::vector<Engine::CRefPtr<CMiniGameMirror::CPiece>> pieces = game.GetPieces();
    for (const auto& pPiece : pieces) {
        const auto dx = static_cast<float>(pPiece->m_nWidth / 2);
        const auto dy = static_cast<float>(pPiece->m_nHeight / 2);
        player.ClickInGame(static_cast<float>(pPiece->m_position.x) + dx, static_cast<float>(pPiece->m_position.y) + dy);
        player.MoveInGame(static_cast<float>(pPiece->m_target.x) + dx, static_cast<float>(pPiece->m_target.y) + dy);
        player.ClickInGame(static_cast<float>(pPiece->m_target.x) + dx, static_cast<float>(pPiece->m_target.y) + dy);
        ASSERT_TRUE(pPiece->m_bAttached);
    }
}

// The herbs pour into the flask; the mushroom goes into the pot once the flask is done.
inline void WinPotion(CSamplePlayer& player)
{
    player.ClickInGame(132, 152);
    player.MoveInGame(580, 380);
    player.ClickInGame(580, 380);
    player.Wait(1.5);
    player.ClickInGame(272, 152);
    player.MoveInGame(780, 390);
    player.ClickInGame(780, 390);
}

// Two fish of one kind, again and again, until the pond is empty.
inline void WinFishing(CSamplePlayer& player)
{
    CMiniGameFishing& game = player.GameAs<CMiniGameFishing>();
    const auto pointOf = [](const CMiniGameFishing::CFish& fish) {
        for (const CVector2 d : {CVector2{0, 0}, CVector2{12, 12}, CVector2{-12, 0}, CVector2{12, 0}})
            if (fish.HitTest(fish.GetCentre().x + d.x, fish.GetCentre().y + d.y))
                return CVector2{fish.GetCentre().x + d.x, fish.GetCentre().y + d.y};
        return fish.GetCentre();
    };
    for (int nRound = 0; nRound < 6; ++nRound) {
        std::vector<Engine::CRefPtr<CMiniGameFishing::CFish>> active;
        for (const auto& pFish : game.GetFish())
            if (pFish->IsActive())
                active.push_back(pFish);
        if (active.empty())
            break;
        for (size_t j = 1; j < active.size(); ++j)
            if (active[j]->GetKind() == active[0]->GetKind()) {
                player.ClickInGame(pointOf(*active[0]));
                player.ClickInGame(pointOf(*active[j]));
                break;
            }
        player.Wait(0.6);
    }
}

// The belt onto the main gear and stretched to the loose gear.
inline void WinGears(CSamplePlayer& player)
{
    CMiniGameGears& game = player.GameAs<CMiniGameGears>();
    player.ClickInGame(game.GetBelts()[0]->GetCentre());
    player.ClickInGame(game.GetMainGear()->GetCenter());
    player.ClickInGame(game.GetGears()[3]->GetCenter());
}

// Each sequence the lamps play is played back on their cords.
inline void WinLamps(CSamplePlayer& player)
{
    CMiniGameMemory& game = player.GameAs<CMiniGameMemory>();
    for (size_t s = 0; s < game.GetSequences().size(); ++s) {
        ASSERT_TRUE(player.FramesUntil([&] { return game.GetStep() == CMiniGameMemory::STEP_PLAYER; }));
        for (int32_t nLamp : game.GetSequences()[s]->m_notes) {
            CMiniGameMemory::CLamp& lamp = *game.GetLamps()[static_cast<size_t>(nLamp)];
            ASSERT_TRUE(player.FramesUntil([&] { return !lamp.m_pCordTween; }));
            player.ClickInGame(170.0f + 180.0f * static_cast<float>(nLamp), 360.0f);
        }
    }
}

// The tune 2, 0, 1.
inline void WinPiano(CSamplePlayer& player)
{
    for (int nKey : {2, 0, 1}) {
        player.ClickInGame(190.0f + 90.0f * static_cast<float>(nKey), 300.0f);
        player.Wait(0.2);
    }
}

// Blue sky, yellow sun, a flower of red and blue, and a meadow of yellow and blue.
inline void WinPainting(CSamplePlayer& player)
{
    CMiniGamePainting& game = player.GameAs<CMiniGamePainting>();
    const auto click = [&](const char* pName, float dx = 0.0f, float dy = 0.0f) {
        for (const auto& pPart : game.GetParts())
            if (pPart->GetObject()->GetObject().GetName().Equals(pName)) {
                player.ClickInGame(static_cast<float>(pPart->GetRect().left + pPart->GetRect().right) / 2.0f + dx,
                                   static_cast<float>(pPart->GetRect().top + pPart->GetRect().bottom) / 2.0f + dy);
                player.Wait(0.1);
            }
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
}

// The second picture piece is pushed home round the wall.
inline void WinMaze(CSamplePlayer& player) { player.DragInGame({{562, 250}, {562, 250}, {464, 250}, {464, 150}}); }

inline const std::map<std::string, void (*)(CSamplePlayer&)>& HallWinners()
{
    static const std::map<std::string, void (*)(CSamplePlayer&)> winners = {
        {"books", WinBooks},     {"boxes", WinBoxes},   {"spiritboard", WinSpiritBoard}, {"bugs", WinBugs},
        {"bump", WinBump},       {"fifteen", WinFifteen}, {"wigs", WinWigs},           {"strips", WinStrips},
        {"stones", WinStones},   {"lantern", WinLantern}, {"mirror", WinMirror},       {"potion", WinPotion},
        {"fishing", WinFishing}, {"gears", WinGears},     {"lamps", WinLamps},         {"piano", WinPiano},
        {"painting", WinPainting}, {"maze", WinMaze}};
    return winners;
}

}  // namespace SampleTests
