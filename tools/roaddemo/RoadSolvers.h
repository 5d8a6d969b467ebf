#pragma once
// The mini-games' solvers of the road demo: each looks at the running game as a player looks at the screen (where
// its pieces lie, which are still loose, what the lamps played) and answers with the next few steps of input that
// bring it closer to its win. A solver never changes the game; the steps go through the window as the script's
// other clicks do.

#include "tools/roaddemo/RoadScript.h"

#include "engine/core/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMiniGame;
class CMiniGameFifteen;
class CMiniGamePainting;
class CQuestLogicObject;

namespace RoadDemo {

// The next steps for the game; none when the solver has done all it can (the game is won or about to be). `round`
// counts the earlier answers for this game, `memo` is the solver's own count kept between them. False for an
// unknown solver or a game of another class than the solver plays.
bool SolveStep(CMiniGame& game, const std::string& solver, int round, int& memo, std::vector<SStep>& steps);
// The same for the puzzle open in the game part's location (the clock, the code lock), in the screen's coordinates.
bool SolvePuzzleStep(CQuestLogicObject& puzzle, const std::string& solver, int round, int& memo,
                     std::vector<SStep>& steps);

// The fifteen puzzle's shortest way home for the picture's four tiles: the board positions of the tiles to drag into
// the gap, in turn (none when they are home); nothing when no way leads home.
std::optional<std::vector<int32_t>> FifteenHomeMoves(const CMiniGameFifteen& game);
// The middle of a board position of the sample's fifteen puzzle, in the game's coordinates.
Engine::Geometry::CVector2 FifteenCellCentre(int32_t nPosition);

// The points of the sample's painting, in the game's coordinates, whose clicks in turn paint it whole.
std::vector<Engine::Geometry::CVector2> PaintingWinPoints(const CMiniGamePainting& game);

}  // namespace RoadDemo
