#pragma once
// The angles of the things the player turns about a centre (the circle widget's rings, the clock puzzle's hands):
// an angle brought into one turn, and the nearest of a number of evenly spaced marks.

#include <cstdint>

// The angle brought into 0..2π by whole turns.
float NormalizeAngle(float fAngle);

// The nearest of the marks k × 2π / positions (k = 0 .. positions; the lower on a tie) to the angle brought into
// one turn by at most one whole turn; the last mark is position 0 at angle 0.
void SnapToPosition(float fAngle, int32_t nPositions, int32_t& nPosition, float& fSnapped);
