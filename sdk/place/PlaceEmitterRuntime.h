#pragma once
// The running state of a particle emitter object: its slots of library emitters, their clocks and their look.

#include "engine/core/Color.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "sdk/particles/host/GlimPlaceAdapters.h"
#include "sdk/place/PlaceGlimFiles.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace PlaceSDK {

class CPlaceGlimFile;
class CPlaceGlimObject;
class CPlaceEmitterRuntime;

// One running copy of a runtime's emitter: the library emitter with its own clock, age marks and place.
struct SPlaceEmitterSlot {
    CPlaceEmitterRuntime* pOwner = nullptr;
    // On the runtime's clock.
    float fStartTime = 0.0f;
    // Ages (runtime time minus start time) when the emitter last had particles and when it was last stepped; the
    // second is negative until the first step.
    float fLastActiveAge = 0.0f;
    float fLastUpdateAge = -1.0f;
    // Relative to the object: a key point, or a point the object chose on its spline.
    Engine::Geometry::CVector3 position;
    // None when the particle file is gone.
    Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter;
};

// The running state of one emitter object: which emitter of which particle file, its clock, its look and its slots.
// The particle library draws the slots together through the runtime's emitter list and asks it where each new
// particle of an area emitter is born.
class CPlaceEmitterRuntime : public Engine::CReferenced,
                             public Engine::IGlimEmitterInstanceList,
                             public Engine::IGlimSpawnHandler {
public:
    // How the slots are kept: the object's settings of one update.
    struct SSlotRules {
        bool bRateMode = false;
        float fRate = 0.0f;
        bool bActivityMode = false;
        float fMinimumAge = 0.0f;
        float fInactiveTime = 0.0f;
        float fLifetime = 0.0f;
        int32_t nMaximum = 0;
        int32_t nTarget = 1;
        // Places each new slot by its index; none leaves new slots at the object.
        const CPlaceGlimObject* pPlacer = nullptr;
    };

    CPlaceEmitterRuntime(CPlaceGlimFile* pFile, const Engine::CString& emitterName);
    // Releases every slot.
    ~CPlaceEmitterRuntime() override;
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CPlaceGlimFile* GetFile() const { return m_pFile.Get(); }
    const Engine::CString& GetEmitterName() const { return m_emitterName; }
    // The emitter object whose emission points the runtime's slots and particles ask for.
    CPlaceGlimObject* GetCallbackObject() const { return m_pCallbackObject; }
    void SetCallbackObject(CPlaceGlimObject* pObject) { m_pCallbackObject = pObject; }
    // The state stored in the emitter link: the emitting flag, the opacity and the tint packed.
    void Serialize(CArchive& ar);

    // The loaded particle file the slots' emitters come from; null for a placeholder or a file that is gone.
    Engine::CGlimParticleFile* GetParticleFile() const;
    // The particles of every slot.
    int32_t GetParticleCount() const;
    // Whether any slot's emitter still has particles.
    bool IsAlive() const;
    // The bounding radius the particle file gives the emitter; 0 when the file or the emitter is missing.
    float GetRadius() const;
    // Clears every slot's particles.
    void Reset();

    // Adds the slots the rules ask for, then drops those beyond the target (or, in rate mode, the finished ones and
    // the oldest beyond the maximum).
    void ManageSlots(const SSlotRules& rules);
    // Steps one slot's emitter from its last update to the runtime's time and emits at the emitter position. In
    // object space the slot emits around the origin and drawing moves it into place. With the spawn handler every
    // new particle asks the object for its birth point.
    void UpdateSlot(SPlaceEmitterSlot& slot, const Engine::Geometry::CVector3& base,
                    const Engine::Geometry::CVector3& splineOffset, bool bObjectSpace, bool bSpawnHandler);
    std::vector<SPlaceEmitterSlot>& GetSlots() { return m_slots; }
    const std::vector<SPlaceEmitterSlot>& GetSlots() const { return m_slots; }

    // The slots' emitters as the particle library's list.
    int32_t GetEmitterInstanceCount() override { return static_cast<int32_t>(m_slots.size()); }
    Engine::CRefPtr<Engine::CGlimEmitterInstance> GetEmitterInstanceAt(int32_t nIndex) override;
    // A new particle of an area emitter is born at a point of the object's area, around where the library put it.
    void OnParticleSpawn(GlimParticles::CGlimSpawnInfo& info) override;

    Engine::CColor m_tint{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_nValue = 0;
    bool m_bEmitting = true;
    float m_fTime = 0.0f;
    float m_fOpacity = 1.0f;
    // Rate mode's clock: the time of the last spawn (negative before the first) and the fraction of a slot carried.
    float m_fLastSpawnTime = -1.0f;
    float m_fSpawnCarry = 0.0f;

private:
    // Takes the slot's emitter out of its particle file; the slot's reference goes with it.
    void ReleaseSlot(SPlaceEmitterSlot& slot);
    void RemoveSlot(size_t nIndex);

    // Counted: a file the place no longer names may go while an object still holds the runtime.
    Engine::CRefPtr<CPlaceGlimFile> m_pFile;
    Engine::CString m_emitterName;
    CPlaceGlimObject* m_pCallbackObject = nullptr;
    std::vector<SPlaceEmitterSlot> m_slots;
};

// How many emitter slots to add: without rate mode the shortfall; in rate mode the whole slots the rate gave since
// the last call, carrying the fraction.
int32_t CountEmittersToSpawn(int32_t nTarget, int32_t nCurrent, CPlaceEmitterRuntime& runtime, bool bRateMode,
                             float fRate);

}  // namespace PlaceSDK
