#pragma once
// The wrapper of a particle emitter object: the running emitter's time, emitting flag and tint, and the object's
// opacity, shape offset and spread and number of emitters. The running emitter is looked up on every access, so the
// wrapper follows whichever one the place makes or replaces, and does nothing while there is none.

#include "engine/anim/AniPlaceBaseObject.h"

namespace PlaceSDK {
class CPlaceEmitterRuntime;
class CPlaceGlimObject;
}  // namespace PlaceSDK

class CAniGlimObject : public CAniPlaceBaseObject {
    QV_CLASS_TYPE_NODE(CAniGlimObject, CAniPlaceBaseObject)
    QV_SCENE_REGISTRATION
public:
    explicit CAniGlimObject(const Engine::Scene::CCreationParams& params) : CAniPlaceBaseObject(params)
    {
        Finish(this, params);
    }

    // After the base record, the empty chunk 0xACDC. Reading another chunk throws "Invalid chunk".
    bool Serialize(CArchive& ar, uint32_t nVersion) override;

    // Of the running emitter: zeros and false without one.
    void SetTime(float fTime);
    float GetTime() const;
    void SetIsEmitting(bool bEmitting);
    bool GetIsEmitting() const;
    // Each channel clamped to 0..1; not in percent.
    void SetTintColor(const Engine::Geometry::CVector4& value);
    Engine::Geometry::CVector4 GetTintColor() const;
    // Of the emitter object; the shape offset and spread in percent.
    void SetEmitterShapeOffset(float fPercent);
    float GetEmitterShapeOffset() const;
    void SetEmitterShapeSpread(float fPercent);
    float GetEmitterShapeSpread() const;
    void SetNumMultipleEmitters(float fCount);
    float GetNumMultipleEmitters() const;
    using CAniPlaceBaseObject::GetOpacity;
    using CAniPlaceBaseObject::SetOpacity;

private:
    PlaceSDK::CPlaceGlimObject* GetEmitterObject() const;
    PlaceSDK::CPlaceEmitterRuntime* GetRunningEmitter() const;
};
