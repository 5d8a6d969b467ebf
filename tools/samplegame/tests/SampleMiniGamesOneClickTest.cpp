// One click is one click, however long its frames take: a frame over 1 / "min_fps" seconds (200 ms in the sample)
// runs several fixed steps, and its input's edges hold in each of them. Every game of the sample gets the same click
// in frames of one step, of two and of three; what the click did must be the same.

#include "engine/core/FileManager.h"
#include "game/minigames/MiniGameBookShelf.h"
#include "game/minigames/MiniGameBooks.h"
#include "game/minigames/MiniGameBugsTablet.h"
#include "game/minigames/MiniGameBump.h"
#include "game/minigames/MiniGameFifteen.h"
#include "game/minigames/MiniGameFishing.h"
#include "game/minigames/MiniGameGears.h"
#include "game/minigames/MiniGameLantern.h"
#include "game/minigames/MiniGameMaze.h"
#include "game/minigames/MiniGameMemory.h"
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/MiniGamePainting.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/minigames/MiniGamePotion.h"
#include "game/minigames/MiniGamePuzzle.h"
#include "game/minigames/MiniGameRad.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/MiniGameSpiritBoard.h"
#include "game/minigames/MinigameDummies.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "tools/samplegame/tests/SampleHallPlayer.h"
#include "tools/samplegame/tests/SampleRoadSession.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Engine::Geometry::CVector2;
using SampleTests::CSamplePlayer;

// Frames of two and of three fixed steps: 200 ms each but the last, which takes the rest.
constexpr uint32_t kTwoStepFrame = 300;
// Steps of 200, 200 and 50 ms; the 300 ms frame above splits into 200 and 100.
constexpr uint32_t kThreeStepFrame = 450;

template <class TGame>
TGame& As(CSamplePlayer& player)
{
    return player.GameAs<TGame>();
}

// What a game's click is aimed at (game coordinates; the game prepared by clicks of its own before, when it needs
// it) and what the click left behind once the game has settled.
struct SClickRow {
    // Compared with the name of the hall game at the same index, so the rows must stay in the
    // order of HallGames(1).
    const char* pName;
    // May be null, for a game that can take the click as soon as it is playing; the test checks
    // before calling.
    std::function<void(CSamplePlayer&)> prepare;
    // Called after prepare and once for each run, so it reads where the pieces lie in the game now
    // open.
    std::function<CVector2(CSamplePlayer&)> target;
    // The text is only compared between runs of the same row, so its format is free as long as a
    // second handling of the click would alter it.
    std::function<std::string(CSamplePlayer&)> effect;
};

// The blank after each number keeps neighbours apart: {1, 12} gives "1 12 " while {11, 2} gives
// "11 2 ". No values give an empty text.
std::string Join(const std::vector<int32_t>& values)
{
    std::ostringstream out;
    for (int32_t v : values)
        out << v << ' ';
    return out.str();
}

const std::vector<SClickRow>& ClickRows()
{
    // Built on the first call and shared afterwards. The row functions capture nothing and get the
    // player as an argument, so the same table serves each run and each newly opened game.
    static const std::vector<SClickRow> rows = {
        {"books", nullptr,
         [](CSamplePlayer& p) {
             const CMiniGameBooks& g = As<CMiniGameBooks>(p);
             const CMiniGameBooks::SBook& b = g.GetBooks()[0];
             // The middle of the first book's cell: the left origin, plus whole cells for its
             // column and row, plus half a cell.
             return CVector2{
                 static_cast<float>(g.GetLeftOrigin()[0] + b.nColumn * g.GetCellWidth() + g.GetCellWidth() / 2),
                 static_cast<float>(g.GetLeftOrigin()[1] + b.nRow * g.GetCellHeight() + g.GetCellHeight() / 2)};
         },
         [](CSamplePlayer& p) {
             const CMiniGameBooks& g = As<CMiniGameBooks>(p);
             // The held book comes first, then four numbers for each book: side, column, row and
             // turned. A book picked up and put straight back by the same click would show here.
             std::vector<int32_t> v = {g.GetHeldBook()};
             for (const auto& b : g.GetBooks())
                 v.insert(v.end(), {b.bOnRight ? 1 : 0, b.nColumn, b.nRow, b.bTurned ? 1 : 0});
             return Join(v);
         }},
        {"boxes", nullptr,
         [](CSamplePlayer&) {
             // Works out to the point 730, 290.
             return CVector2{190.0f + 180.0f * 3.0f, 290.0f};
         },
         [](CSamplePlayer& p) {
             // One flag for each box, in the game's order, so a change to a box other than the one
             // aimed at counts as well.
             std::vector<int32_t> v;
             for (const auto& pBox : As<CMiniGameBookShelf>(p).GetBoxes())
                 v.push_back(pBox->IsOpen() ? 1 : 0);
             return Join(v);
         }},
        {"spiritboard", nullptr,
         [](CSamplePlayer&) {
             // Works out to 510, 300. The effect is the list of what was entered, so one entry too
             // many makes the texts differ.
             return CVector2{150.0f + 120.0f * 3.0f, 300.0f};
         },
         [](CSamplePlayer& p) { return Join(As<CMiniGameSpiritBoard>(p).GetEntered()); }},
        {"bugs", nullptr,
         [](CSamplePlayer& p) {
             // The key to the right: the first bug's first step.
             const PlaceSDK::CPlaceTransform& t =
                 As<CMiniGameBugsTablet>(p).GetButtons()[3]->GetObject()->GetObject().GetTransform();
             // The point is taken from the key's own transform and moved 24 to the right and down
             // from its position.
             return CVector2{t.position.x + 24.0f, t.position.y + 24.0f};
         },
         [](CSamplePlayer& p) {
             // Indexes of all the bugs, so one that went two points on a single click differs from
             // one that went one.
             std::vector<int32_t> v;
             for (const auto& pBug : As<CMiniGameBugsTablet>(p).GetBugs())
                 v.push_back(static_cast<int32_t>(pBug->GetPointIndex()));
             return Join(v);
         }},
        {"bump", nullptr,
         [](CSamplePlayer& p) { return As<CMiniGameBump>(p).GetPiles()[0]->m_pieces.back()->m_position; },
         [](CSamplePlayer& p) {
             // Pile size, board count and the holding flag together tell where the piece is: in
             // the pile, in the hand or on the board.
             const CMiniGameBump& g = As<CMiniGameBump>(p);
             return Join({static_cast<int32_t>(g.GetPiles()[0]->m_pieces.size()),
                          static_cast<int32_t>(g.GetBoardPieces().size()), g.IsHolding() ? 1 : 0});
         }},
        {"fifteen", nullptr,
         [](CSamplePlayer& p) {
             const CMiniGameFifteen& g = As<CMiniGameFifteen>(p);
             int32_t gap = 0;
             // The board holds cell indexes by place, so the gap is found by looking up each
             // place's cell and testing its flag; gap ends up as a place, not as a cell index.
             for (size_t i = 0; i < g.GetBoard().size(); ++i)
                 if (g.GetCells()[static_cast<size_t>(g.GetBoard()[i])]->m_bGap)
                     gap = static_cast<int32_t>(i);
             // Picks a neighbour in the gap's own row: the left one, or the right one when the gap
             // is in the first column. Gap 15 gives tile 14, clicked at 512, 450; gap 8 gives tile
             // 9, clicked at 412, 350.
             const int32_t tile = gap % 4 > 0 ? gap - 1 : gap + 1;
             return CVector2{312.0f + 100.0f * static_cast<float>(tile % 4), 150.0f + 100.0f * static_cast<float>(tile / 4)};
         },
         [](CSamplePlayer& p) { return Join(As<CMiniGameFifteen>(p).GetBoard()); }},
        {"wigs", nullptr,
         [](CSamplePlayer& p) { return As<CMinigameDummies>(p).GetStrip()->GetSlots().front()->GetPosition(); },
         [](CSamplePlayer& p) { return std::string(As<CMinigameDummies>(p).GetDraggedPart() ? "carried" : "none"); }},
        {"strips", nullptr,
         [](CSamplePlayer&) {
             return CVector2{512.0f, 270.0f};
         },
         [](CSamplePlayer& p) { return Join({As<CMiniGamePuzzle>(p).GetSelected()}); }},
        {"stones", nullptr, [](CSamplePlayer& p) { return As<CMiniGameRad>(p).GetStones()[0]->m_position; },
         [](CSamplePlayer& p) {
             // The two picks are reduced to set or not set, since the objects themselves differ
             // from run to run; the pair count is added to them.
             const CMiniGameRad& g = As<CMiniGameRad>(p);
             return Join(
                 {g.GetFirstPick() ? 1 : 0, g.GetSecondPick() ? 1 : 0, static_cast<int32_t>(g.GetPairsFound())});
         }},
        {"lantern", nullptr,
         [](CSamplePlayer& p) {
             const CMiniGameLantern::CPart& part = *As<CMiniGameLantern>(p).GetParts().front();
             // Half the width is used for both axes, added to the part's position.
             const float half = (part.GetPieceRect().right - part.GetPieceRect().left) * 0.5f;
             return CVector2{part.GetPosition().x + half, part.GetPosition().y + half};
         },
         [](CSamplePlayer& p) {
             const CMiniGameLantern& g = As<CMiniGameLantern>(p);
             // Tells a part still being dragged after the release from one that was dropped or
             // placed.
             return Join({g.IsDragging() ? 1 : 0, g.GetParts().front()->IsPlaced() ? 1 : 0});
         }},
        {"mirror", nullptr,
         [](CSamplePlayer& p) {
             const CMiniGameMirror::CPiece& piece = *As<CMiniGameMirror>(p).GetPieces().front();
             // Whole-number halves, so an odd width or height aims half a unit short of the exact
             // middle.
             return CVector2{static_cast<float>(piece.m_position.x + piece.m_nWidth / 2),
                             static_cast<float>(piece.m_position.y + piece.m_nHeight / 2)};
         },
         [](CSamplePlayer& p) { return std::string(As<CMiniGameMirror>(p).GetCarried() ? "carried" : "none"); }},
        {"potion", nullptr,
         [](CSamplePlayer&) {
             return CVector2{132.0f, 152.0f};
         },
         [](CSamplePlayer& p) {
             // One flag for each item, so the text shows which item is carried and not just that
             // one is.
             std::vector<int32_t> v;
             for (const auto& pItem : As<CMiniGamePotion>(p).GetItems())
                 v.push_back(pItem->IsCarried() ? 1 : 0);
             return Join(v);
         }},
        {"fishing", nullptr,
         [](CSamplePlayer& p) {
             // Needs at least six fish. The aim is 12 right of and below the centre the fish has
             // at this moment.
             const CMiniGameFishing::CFish& fish = *As<CMiniGameFishing>(p).GetFish()[5];
             return CVector2{fish.GetCentre().x + 12.0f, fish.GetCentre().y + 12.0f};
         },
         [](CSamplePlayer& p) {
             const CMiniGameFishing& g = As<CMiniGameFishing>(p);
             // A click handled again could clear the first selection or fill the second; either
             // changes one of these flags.
             return Join({g.GetFirstSelection() ? 1 : 0, g.GetSecondSelection() ? 1 : 0});
         }},
        {"gears", nullptr, [](CSamplePlayer& p) { return As<CMiniGameGears>(p).GetBelts()[0]->GetCentre(); },
         [](CSamplePlayer& p) { return Join({As<CMiniGameGears>(p).GetPlay()}); }},
        {"lamps",
         [](CSamplePlayer& p) {
             // The test clicks only in the player's step, so the frames run on until the game
             // reaches it.
             CMiniGameMemory& g = As<CMiniGameMemory>(p);
             p.FramesUntil([&] { return g.GetStep() == CMiniGameMemory::STEP_PLAYER; });
         },
         [](CSamplePlayer& p) {
             // The lamp is the first note of the first sequence, so the click is a right answer.
             // Note 2, for example, gives x = 170 + 180 * 2 = 530.
             const int32_t nLamp = As<CMiniGameMemory>(p).GetSequences().front()->m_notes.front();
             return CVector2{170.0f + 180.0f * static_cast<float>(nLamp), 360.0f};
         },
         [](CSamplePlayer& p) {
             const CMiniGameMemory& g = As<CMiniGameMemory>(p);
             // The position within the first sequence is included because the step and the
             // sequence number alone need not show a note counted twice.
             return Join({g.GetStep(), g.GetCurrentSequence(), g.GetSequences().front()->m_nPosition});
         }},
        {"piano", nullptr,
         [](CSamplePlayer&) {
             // Works out to 370, 300.
             return CVector2{190.0f + 90.0f * 2.0f, 300.0f};
         },
         [](CSamplePlayer& p) { return Join(As<CMiniGamePiano>(p).GetPlayed()); }},
        {"painting",
         [](CSamplePlayer& p) {
             // A colour on the brush and on the well; the click mixes in the second.
             for (const char* pName : {"pot_blue", "Palette", "pot_red"})
                 for (const auto& pPart : As<CMiniGamePainting>(p).GetParts())
                     if (pPart->GetObject()->GetObject().GetName().Equals(pName)) {
                         // The outer loop goes by name, so the clicks come in the order pot,
                         // palette, pot, whatever order the parts are stored in.
                         p.ClickInGame(static_cast<float>(pPart->GetRect().left + pPart->GetRect().right) / 2.0f,
                                       static_cast<float>(pPart->GetRect().top + pPart->GetRect().bottom) / 2.0f);
                         // Lets the game finish with this click before the next one.
                         p.Wait(0.2);
                     }
         },
         [](CSamplePlayer& p) {
             // The middle of the palette's rectangle, the same point that prepare clicked between
             // the two pots. The zero vector is returned only if no part has that name.
             for (const auto& pPart : As<CMiniGamePainting>(p).GetParts())
                 if (pPart->GetObject()->GetObject().GetName().Equals("Palette"))
                     return CVector2{static_cast<float>(pPart->GetRect().left + pPart->GetRect().right) / 2.0f,
                                     static_cast<float>(pPart->GetRect().top + pPart->GetRect().bottom) / 2.0f};
             return CVector2{};
         },
         [](CSamplePlayer& p) {
             // All four values are needed: a repeated click may leave the mix state alone and
             // still change the brush or one of the two mixed colours.
             const CMiniGamePainting& g = As<CMiniGamePainting>(p);
             return Join({g.GetMixState(), g.GetBrushColorId(), g.GetFirstColor(), g.GetSecondColor()});
         }},
        {"maze", nullptr,
         [](CSamplePlayer&) {
             return CVector2{562.0f, 250.0f};
         },
         [](CSamplePlayer& p) { return Join(As<CMiniGameMaze>(p).GetBoard()); }},
    };
    return rows;
}

// Each game is started three times from the same seed and clicked once, differing only in the
// frame length of the press and the release. The one-step run comes first and is the measure for
// the other two.
TEST(SampleMiniGamesOneClick, AClickIsHandledOnceWhateverTheStepsOfItsFrames)
{
    {
        CSamplePlayer player(SampleTests::RoadSessionFolder().Path(), false);
        const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
        // Rows and games are paired by index, so the counts must agree before the loop starts.
        ASSERT_EQ(ClickRows().size(), games.size());
        for (size_t i = 0; i < games.size(); ++i) {
            const SClickRow& row = ClickRows()[i];
            ASSERT_EQ(games[i].name, row.pName);
            SCOPED_TRACE(row.pName);
            std::vector<std::string> effects;
            for (uint32_t nFrame : {CSamplePlayer::kFrame, kTwoStepFrame, kThreeStepFrame}) {
                // The same shuffle both times.
                SeedMiniGameRandom(7);
                // The game is started directly with its class and place file, without a walk to
                // its stand, so a run depends on nothing clicked in the hall.
                Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(games[i].className.c_str(),
                                                                                   games[i].placeFile.c_str());
                player.App().StartMiniGame(params);
                ASSERT_NE(player.Game(), nullptr);
                // Input is sent only once the game is playing; the wait after it gives the opening
                // time to settle.
                player.FramesUntil([&] { return player.Game()->GetState() == CMiniGame::STATE_PLAYING; }, 5.0);
                player.Wait(1.2);
                if (row.prepare)
                    row.prepare(player);
                // Read after the preparation, as that may move pieces or decide what is to be
                // clicked.
                const CVector2 target = row.target(player);
                const auto [x, y] = player.OnScreen(target.x, target.y);
                // Press and release each get a frame of the tested length, so both edges are held
                // through all of that frame's steps.
                player.Press(x, y, nFrame);
                player.Release(x, y, nFrame);
                // Lets movements started by the click come to rest, so the effect is not read
                // halfway through one.
                player.Wait(2.0);
                effects.push_back(row.effect(player));
                // Closed before the next run, which must start from a fresh game and not from what
                // this click left.
                player.App().CloseMiniGame(&player.Part(), 0.0, 0.0);
            }
            // effects[0] is the run with frames of one step.
            EXPECT_EQ(effects[1], effects[0]) << "in frames of two steps";
            EXPECT_EQ(effects[2], effects[0]) << "in frames of three steps";
        }
    }
    // Comes after the inner block, so the player and its game are gone before the file manager is
    // reset.
    CFileManager::GetInstance().Reset();
}

}  // namespace
