#pragma once

#include <cstdint>

// Lattice gradient noise of one and three variables over 512 cells, with the exact integral of the one-variable
// noise. The tables are built once from a fixed seed, so every run produces the same values; every function builds
// them on first use. Main thread only: the build is not locked.

namespace Engine::Geometry {

struct CNoiseTables
{
    static constexpr int kCells = 512;
    static constexpr int kEntries = 2 * kCells + 2;

    int32_t permutation[kEntries];
    float gradient1[kEntries];
    float gradient3[kEntries][3];
};

// Builds the tables once; later calls return at once. Reseeds the calling thread's runtime generator.
void InitNoise();
float Noise1D(float x);
float Noise3D(float x, float y, float z);
// The integral of Noise1D between a and b, taken with the bounds in increasing order whichever comes first.
// A bound that is not finite or lies beyond the lattice's integer range gives 0.
float NoiseIntegral1D(float a, float b);

// Integrals inside one cell whose corner gradients are ga and gb, over local positions in [0, 1]:
// from 0 to x, from x to 1, and from x to y.
float NoiseCellIntegralHead(float ga, float gb, float x);
float NoiseCellIntegralTail(float ga, float gb, float x);
float NoiseCellIntegralSpan(float ga, float gb, float x, float y);

// The tables as they stand (zero before InitNoise).
const CNoiseTables& GetNoiseTables();

} // namespace Engine::Geometry
