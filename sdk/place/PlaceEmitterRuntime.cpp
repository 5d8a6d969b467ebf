/*
 * Keeps the running copies of one particle emitter in slots: it creates library emitters, steps
 * them along the runtime's own clock and retires them. An update moves m_fTime, then calls
 * ManageSlots to settle which slots exist, then UpdateSlot for the slots that remain. Ages are
 * measured against m_fTime, so the clock has to be moved before either call. A slot can exist
 * without an emitter when the particle file was gone at its creation, so the methods test for one
 * before using it.
 */
#include "sdk/place/PlaceEmitterRuntime.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "sdk/particles/host/GlimParticleFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceGlimObject.h"

#include <algorithm>

namespace PlaceSDK {

using Engine::CColor;
using Engine::CGlimEmitterInstance;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CVector3;

CPlaceEmitterRuntime::CPlaceEmitterRuntime(CPlaceGlimFile* pFile, const CString& emitterName)
    : m_pFile(pFile), m_emitterName(emitterName)
{
}

Engine::ClassTypeNode* CPlaceEmitterRuntime::GetStaticType()
{
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceEmitterRuntime::GetType() const { return GetStaticType(); }

void CPlaceEmitterRuntime::Serialize(CArchive& ar)
{
    // Reading must take the fields in the order written here, or the archive runs out of step.
    if (ar.IsWriting()) {
        ar.WriteBool(m_bEmitting);
        ar.WriteFloat(m_fOpacity);
        ar.WriteUInt32(CColor::Pack(m_tint));
        return;
    }
    m_bEmitting = ar.ReadBool();
    m_fOpacity = ar.ReadFloat();
    m_tint = CColor::Unpack(ar.ReadUInt32());
}

CPlaceEmitterRuntime::~CPlaceEmitterRuntime()
{
    // The destructor's body runs while m_pFile is still held, so the emitters can still be taken
    // out of their particle file.
    for (SPlaceEmitterSlot& slot : m_slots)
        ReleaseSlot(slot);
}

Engine::CGlimParticleFile* CPlaceEmitterRuntime::GetParticleFile() const
{
    const auto* pLink = dynamic_cast<const CPlaceGlimLink*>(m_pFile.Get());
    Engine::CGlimParticleFile* pFile = pLink ? pLink->GetParticleFile() : nullptr;
    // Callers get one null for three cases: a placeholder that is no link, a link without a file,
    // and a file no longer alive.
    return pFile && pFile->IsAlive() ? pFile : nullptr;
}

int32_t CPlaceEmitterRuntime::GetParticleCount() const
{
    int32_t nCount = 0;
    for (const SPlaceEmitterSlot& slot : m_slots) {
        if (slot.pEmitter)
            nCount += slot.pEmitter->GetEmitter()->GetParticleCount();
    }
    return nCount;
}

bool CPlaceEmitterRuntime::IsAlive() const
{
    return std::any_of(m_slots.begin(), m_slots.end(), [](const SPlaceEmitterSlot& slot) {
        return slot.pEmitter && slot.pEmitter->GetEmitter()->HasParticles();
    });
}

float CPlaceEmitterRuntime::GetRadius() const
{
    // The emitter's user value is where effects give the reach of their particles.
    Engine::CGlimParticleFile* pFile = GetParticleFile();
    // The radius comes from the file's own emitter of that name, not from a slot, so it is known
    // before the first slot exists.
    GlimParticles::IGlimEmitter* pTemplate =
        pFile && pFile->GetFile() ? pFile->GetFile()->FindEmitter(m_emitterName.CStr()) : nullptr;
    return pTemplate ? pTemplate->GetUserValue() : 0.0f;
}

void CPlaceEmitterRuntime::Reset()
{
    // Slots, start times and age marks stay as they are; only the particles go.
    for (SPlaceEmitterSlot& slot : m_slots) {
        if (slot.pEmitter)
            slot.pEmitter->GetEmitter()->ClearParticles();
    }
}

CRefPtr<CGlimEmitterInstance> CPlaceEmitterRuntime::GetEmitterInstanceAt(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_slots.size()))
        return {};
    return m_slots[static_cast<size_t>(nIndex)].pEmitter;
}

void CPlaceEmitterRuntime::OnParticleSpawn(GlimParticles::CGlimSpawnInfo& info)
{
    if (!m_pCallbackObject)
        return;
    // The index -1 asks for a point tied to no slot. It is added to the library's position: a
    // particle at x 2 with a point at x 10 is born at 12.
    const CVector3 point = m_pCallbackObject->GetEmitPoint(-1);
    info.m_fX += point.x;
    info.m_fY += point.y;
    info.m_fZ += point.z;
}

void CPlaceEmitterRuntime::ReleaseSlot(SPlaceEmitterSlot& slot)
{
    if (!slot.pEmitter)
        return;
    // With the file gone there is no list to leave, and dropping the reference is enough.
    if (Engine::CGlimParticleFile* pFile = GetParticleFile())
        pFile->RemoveEmitter(slot.pEmitter.Get());
    slot.pEmitter = nullptr;
}

void CPlaceEmitterRuntime::RemoveSlot(size_t nIndex)
{
    ReleaseSlot(m_slots[nIndex]);
    // Later slots move down by one, so a loop that removes slot i must look at i again.
    m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(nIndex));
}

void CPlaceEmitterRuntime::ManageSlots(const SSlotRules& rules)
{
    const int32_t nMaximum = std::max(0, rules.nMaximum);
    int32_t nSpawn = CountEmittersToSpawn(rules.nTarget, static_cast<int32_t>(m_slots.size()), *this,
                                          rules.bRateMode, rules.fRate);
    // After a long gap the rate may ask for far more: 10 a second over 5 seconds gives 50, and a
    // maximum of 8 cuts that to 8. The other 42 are dropped, not carried.
    if (rules.bRateMode)
        nSpawn = std::min(nSpawn, nMaximum);
    Engine::CGlimParticleFile* pFile = GetParticleFile();
    for (int32_t i = 0; i < nSpawn; ++i) {
        SPlaceEmitterSlot slot;
        slot.pOwner = this;
        slot.fStartTime = rules.bRateMode ? m_fTime : 0.0f;
        if (pFile)
            slot.pEmitter = pFile->CreateEmitter(m_emitterName, slot.fStartTime);
        // The size before the push is the new slot's index, so slot 3 gets point 3.
        if (rules.pPlacer)
            slot.position = rules.pPlacer->GetEmitPoint(static_cast<int32_t>(m_slots.size()));
        m_slots.push_back(std::move(slot));
    }
    if (!rules.bRateMode) {
        const size_t nKeep = static_cast<size_t>(std::max(0, rules.nTarget));
        // Slots go from the end so that those left keep the index their point was chosen by.
        while (m_slots.size() > nKeep)
            RemoveSlot(m_slots.size() - 1);
        return;
    }
    for (size_t i = 0; i < m_slots.size();) {
        SPlaceEmitterSlot& slot = m_slots[i];
        const float fAge = m_fTime - slot.fStartTime;
        // Marked before the test below, so an emitter that still has particles counts as inactive
        // for zero time.
        if (slot.pEmitter && slot.pEmitter->GetEmitter()->HasParticles())
            slot.fLastActiveAge = fAge;
        // With a minimum age of 2, an inactive time of 0.5 and particles last seen at age 3, the
        // slot stays at age 3.4 and goes at 3.6.
        const bool bFinished = rules.bActivityMode
                                   ? fAge >= rules.fMinimumAge && fAge - slot.fLastActiveAge > rules.fInactiveTime
                                   : fAge >= rules.fLifetime;
        if (bFinished)
            RemoveSlot(i);
        else
            ++i;
    }
    // New slots are added at the end, so the front one is the oldest.
    while (m_slots.size() > static_cast<size_t>(nMaximum))
        RemoveSlot(0);
}

void CPlaceEmitterRuntime::UpdateSlot(SPlaceEmitterSlot& slot, const CVector3& base, const CVector3& splineOffset,
                                      bool bObjectSpace, bool bSpawnHandler)
{
    CGlimEmitterInstance* pInstance = slot.pEmitter.Get();
    GlimParticles::IGlimEmitter* pEmitter = pInstance ? pInstance->GetEmitter() : nullptr;
    if (pEmitter) {
        pInstance->m_nEmitting = m_bEmitting ? 1 : 0;
        pEmitter->SetTint(m_tint.r, m_tint.g, m_tint.b, m_tint.a * m_fOpacity);
    }
    // In object space the base and the slot's own position are left out here, because DrawEmitter
    // adds both as the draw offset; adding them here too would shift the particles twice.
    const CVector3 position = bObjectSpace ? splineOffset : base + slot.position + splineOffset;

    const float fAge = m_fTime - slot.fStartTime;
    if (pEmitter && pEmitter->HasParticles())
        slot.fLastActiveAge = fAge;
    // The first step has length zero: it only sets the mark later steps are measured from.
    if (slot.fLastUpdateAge < 0.0f)
        slot.fLastUpdateAge = fAge;
    float fStep = fAge - slot.fLastUpdateAge;
    if (fStep < 0.0f) {
        // The runtime's clock started over: the slot starts over with it.
        if (pEmitter)
            pEmitter->ClearParticles();
        slot.fLastUpdateAge = fAge;
        fStep = 0.0f;
    }
    if (pEmitter) {
        // Set on each update, with null to take the handler off again when the object's settings
        // no longer ask for it.
        Engine::SetGlimSpawnHandler(*pEmitter, bSpawnHandler ? this : nullptr);
        pInstance->m_fX = position.x;
        pInstance->m_fY = position.y;
        pInstance->m_fZ = position.z;
        pEmitter->Simulate(slot.fLastUpdateAge, fStep);
        pEmitter->Move(slot.fLastUpdateAge, fStep, position.x, position.y, position.z, pInstance->m_nEmitting);
    }
    // Moved only now, because both calls above need the old mark as the start of their step.
    slot.fLastUpdateAge = fAge;
}

int32_t CountEmittersToSpawn(int32_t nTarget, int32_t nCurrent, CPlaceEmitterRuntime& runtime, bool bRateMode,
                             float fRate)
{
    if (!bRateMode)
        return nTarget > nCurrent ? nTarget - nCurrent : 0;
    // The first call only starts the clock: no time has passed yet, so the rate gives no slot.
    if (runtime.m_fLastSpawnTime < 0.0f)
        runtime.m_fLastSpawnTime = runtime.m_fTime;
    // At 4 slots a second, 0.3 seconds and a carry of 0.1 give 1.3: one slot now, and 0.3 carried
    // to the next call.
    const float f = (runtime.m_fTime - runtime.m_fLastSpawnTime) * fRate + runtime.m_fSpawnCarry;
    runtime.m_fLastSpawnTime = runtime.m_fTime;
    const int32_t nCount = static_cast<int32_t>(f);
    runtime.m_fSpawnCarry = f - static_cast<float>(nCount);
    return nCount;
}

}  // namespace PlaceSDK
