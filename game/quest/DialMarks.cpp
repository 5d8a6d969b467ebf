// The angles of the things the player turns about a centre: bringing an angle into one turn and snapping it to the
// nearest mark.

#include "game/quest/DialMarks.h"

#include <cmath>

namespace {

constexpr float kDialTurn = 6.2831855f;

}  // namespace

float NormalizeAngle(float fAngle)
{
    while (fAngle < 0.0f)
        fAngle += kDialTurn;
    while (fAngle > kDialTurn)
        fAngle -= kDialTurn;
    return fAngle;
}

void SnapToPosition(float fAngle, int32_t nPositions, int32_t& nPosition, float& fSnapped)
{
    if (fAngle < 0.0f)
        fAngle += kDialTurn;
    else if (fAngle > kDialTurn)
        fAngle -= kDialTurn;
    int32_t nBest = 0;
    float fBestDiff = 0.0f;
    for (int32_t k = 0; k <= nPositions; ++k) {
        const float fMark =
            k == nPositions ? kDialTurn : static_cast<float>(k) * kDialTurn / static_cast<float>(nPositions);
        const float fDiff = std::fabs(fAngle - fMark);
        if (k == 0 || fDiff < fBestDiff) {
            nBest = k;
            fBestDiff = fDiff;
        }
    }
    if (nBest == nPositions)
        nBest = 0;
    nPosition = nBest;
    fSnapped = static_cast<float>(nBest) * kDialTurn / static_cast<float>(nPositions);
}
