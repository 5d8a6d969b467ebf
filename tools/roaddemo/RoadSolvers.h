#pragma once
// The mini-games' solvers of the road demo: each looks at the running game as a player looks at the screen (where
// its pieces lie, which are still loose, what the lamps played) and answers with the next few steps of input that
// bring it closer to its win. A solver never changes the game; the steps go through the window as the script's
// other clicks do.

#include "tools/roaddemo/RoadScript.h"

#include <string>
#include <vector>

class CMiniGame;
class CQuestLogicObject;

namespace RoadDemo {

// The next steps for the game; none when the solver has done all it can (the game is won or about to be). `round`
// counts the earlier answers for this game, `memo` is the solver's own count kept between them. False for an
// unknown solver or a game of another class than the solver plays.
bool SolveStep(CMiniGame& game, const std::string& solver, int round, int& memo, std::vector<SStep>& steps);
// The same for the puzzle open in the game part's location (the clock, the code lock), in the screen's coordinates
// (the safe's in its place's, which the road finds on the screen).
bool SolvePuzzleStep(CQuestLogicObject& puzzle, const std::string& solver, int round, int& memo,
                     std::vector<SStep>& steps);

}  // namespace RoadDemo
