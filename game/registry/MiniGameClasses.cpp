// The mini-games, registered before the entry point in this order. The application makes the one an action block
// names under "MiniGameClass", passing itself as the one argument "pApp". Their base, CMiniGame, stays nameless and
// has no constructor: it is listed as every mini-game's one registered base, so creation insists on it, but content
// cannot make it, nor the game state above it, by name.

#include "engine/reflection/Registrar.h"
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
#include "game/minigames/MiniGameSpiritBoard.h"
#include "game/minigames/MinigameDummies.h"
#include "game/registry/ConstructorArguments.h"

namespace {

template <class T>
void MiniGameClass(const char* pName)
{
    Engine::Reflection::CClassRegistration<T>(pName).template Base<CMiniGame>().template ConstructorWith<
        &ConvertAppArgument>({"pApp"});
}

const bool s_bMiniGamesRegistered = [] {
    MiniGameClass<CMiniGameFishing>("CMiniGameFishing");
    MiniGameClass<CMiniGameMaze>("CMiniGameMaze");
    MiniGameClass<CMiniGameGears>("CMiniGameGears");
    MiniGameClass<CMiniGameMemory>("CMiniGameMemory");
    MiniGameClass<CMiniGameBump>("CMiniGameBump");
    MiniGameClass<CMiniGameRad>("CMiniGameRad");
    MiniGameClass<CMiniGamePuzzle>("CMiniGamePuzzle");
    MiniGameClass<CMiniGameMirror>("CMiniGameMirror");
    MiniGameClass<CMiniGameBooks>("CMiniGameBooks");
    MiniGameClass<CMiniGameLantern>("CMiniGameLantern");
    // Spelled as content names it.
    MiniGameClass<CMinigameDummies>("CMinigameDummies");
    MiniGameClass<CMiniGamePotion>("CMiniGamePotion");
    MiniGameClass<CMiniGamePiano>("CMiniGamePiano");
    MiniGameClass<CMiniGameSpiritBoard>("CMiniGameSpiritBoard");
    MiniGameClass<CMiniGameBookShelf>("CMiniGameBookShelf");
    MiniGameClass<CMiniGameBugsTablet>("CMiniGameBugsTablet");
    MiniGameClass<CMiniGamePainting>("CMiniGamePainting");
    MiniGameClass<CMiniGameFifteen>("CMiniGameFifteen");
    return true;
}();

}  // namespace
