#include "game/minigames/MiniGameRandom.h"

#include <memory>

namespace {

std::unique_ptr<Engine::CRandom>& SharedRandom()
{
    static std::unique_ptr<Engine::CRandom> s_pRandom;
    return s_pRandom;
}

}  // namespace

Engine::CRandom& MiniGameRandom()
{
    std::unique_ptr<Engine::CRandom>& pRandom = SharedRandom();
    // Seeded from the program-wide generator, which takes the process clock on its first use and a demo's recorded
    // seed when a demo records or plays: a replayed demo deals the games as they were recorded.
    if (!pRandom)
        pRandom = std::make_unique<Engine::CRandom>(Engine::GetGlobalRandom().Next());
    return *pRandom;
}

void SeedMiniGameRandom(uint32_t nSeed)
{
    std::unique_ptr<Engine::CRandom>& pRandom = SharedRandom();
    if (!pRandom)
        pRandom = std::make_unique<Engine::CRandom>(nSeed);
    else
        pRandom->Seed(nSeed);
}
