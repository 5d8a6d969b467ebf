#include "engine/anim/AniPlaceObjects.h"

#include "sdk/place/PlaceObjectKinds.h"

void CAniCameraObject::SetFOV(float fDegrees)
{
    if (auto* pCamera = GetPlaceObjectAs<PlaceSDK::CPlaceCameraObject>())
        pCamera->m_fFieldOfView = fDegrees * kAniDegreesToRadians;
}

float CAniCameraObject::GetFOV() const
{
    const auto* pCamera = GetPlaceObjectAs<PlaceSDK::CPlaceCameraObject>();
    return pCamera ? pCamera->m_fFieldOfView * kAniRadiansToDegrees : 0.0f;
}
