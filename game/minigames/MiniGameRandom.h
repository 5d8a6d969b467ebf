#pragma once
// The generator the mini-games that shuffle share, made on first use (the program-wide generator's draws are counted
// by demo playback, so the games keep out of it).

#include "engine/core/Random.h"

#include <cstdint>

Engine::CRandom& MiniGameRandom();
// Tests seed it for a known sequence.
void SeedMiniGameRandom(uint32_t nSeed);
