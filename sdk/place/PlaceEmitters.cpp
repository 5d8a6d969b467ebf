// The particle emitters of a place at run time: each emitter object's runtime keeps slots of library emitters, which
// the per-frame update spawns, steps and retires and which drawing hands to the particle library.

#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "sdk/particles/host/GlimParticleFile.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/particles/host/GlimShapeLoader.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

namespace PlaceSDK {

using Engine::CGlimEmitterInstance;
using Engine::CRefPtr;
using Engine::Geometry::CVector3;

namespace {

// Where the object emits from in place space: under a transform parent the parent chain's translation, else the
// centre of its rectangle. Offsets handed to drawing are not part of it.
CVector3 EmitterBasePosition(const CPlaceGlimObject& object)
{
    if (object.GetTransformParent()) {
        const Engine::Geometry::CMatrix m = object.GetParentMatrix();
        return {m.m[0][3], m.m[1][3], 0.0f};
    }
    const Engine::Geometry::CVector2 centre = ObjectCenter(object);
    return {centre.x, centre.y, 0.0f};
}

bool IsTransparent(const CPlaceObject& object)
{
    return (Engine::CColor::Pack(object.GetColor()) >> 24) == 0;
}

}  // namespace

// --- runtime ------------------------------------------------------------------------------------------------------

CPlaceEmitterRuntime::~CPlaceEmitterRuntime()
{
    for (SPlaceEmitterSlot& slot : m_slots)
        ReleaseSlot(slot);
}

Engine::CGlimParticleFile* CPlaceEmitterRuntime::GetParticleFile() const
{
    const auto* pLink = dynamic_cast<const CPlaceGlimLink*>(m_pFile.Get());
    Engine::CGlimParticleFile* pFile = pLink ? pLink->GetParticleFile() : nullptr;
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
    GlimParticles::IGlimEmitter* pTemplate =
        pFile && pFile->GetFile() ? pFile->GetFile()->FindEmitter(m_emitterName.CStr()) : nullptr;
    return pTemplate ? pTemplate->GetUserValue() : 0.0f;
}

void CPlaceEmitterRuntime::Reset()
{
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
    const CVector3 point = m_pCallbackObject->GetEmitPoint(-1);
    info.m_fX += point.x;
    info.m_fY += point.y;
    info.m_fZ += point.z;
}

void CPlaceEmitterRuntime::ReleaseSlot(SPlaceEmitterSlot& slot)
{
    if (!slot.pEmitter)
        return;
    if (Engine::CGlimParticleFile* pFile = GetParticleFile())
        pFile->RemoveEmitter(slot.pEmitter.Get());
    slot.pEmitter = nullptr;
}

void CPlaceEmitterRuntime::RemoveSlot(size_t nIndex)
{
    ReleaseSlot(m_slots[nIndex]);
    m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(nIndex));
}

void CPlaceEmitterRuntime::ManageSlots(const SSlotRules& rules)
{
    const int32_t nMaximum = std::max(0, rules.nMaximum);
    int32_t nSpawn = CountEmittersToSpawn(rules.nTarget, static_cast<int32_t>(m_slots.size()), *this,
                                          rules.bRateMode, rules.fRate);
    if (rules.bRateMode)
        nSpawn = std::min(nSpawn, nMaximum);
    Engine::CGlimParticleFile* pFile = GetParticleFile();
    for (int32_t i = 0; i < nSpawn; ++i) {
        SPlaceEmitterSlot slot;
        slot.pOwner = this;
        slot.fStartTime = rules.bRateMode ? m_fTime : 0.0f;
        if (pFile)
            slot.pEmitter = pFile->CreateEmitter(m_emitterName, slot.fStartTime);
        if (rules.pPlacer)
            slot.position = rules.pPlacer->GetEmitPoint(static_cast<int32_t>(m_slots.size()));
        m_slots.push_back(std::move(slot));
    }
    if (!rules.bRateMode) {
        const size_t nKeep = static_cast<size_t>(std::max(0, rules.nTarget));
        while (m_slots.size() > nKeep)
            RemoveSlot(m_slots.size() - 1);
        return;
    }
    for (size_t i = 0; i < m_slots.size();) {
        SPlaceEmitterSlot& slot = m_slots[i];
        const float fAge = m_fTime - slot.fStartTime;
        if (slot.pEmitter && slot.pEmitter->GetEmitter()->HasParticles())
            slot.fLastActiveAge = fAge;
        const bool bFinished = rules.bActivityMode
                                   ? fAge >= rules.fMinimumAge && fAge - slot.fLastActiveAge > rules.fInactiveTime
                                   : fAge >= rules.fLifetime;
        if (bFinished)
            RemoveSlot(i);
        else
            ++i;
    }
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
    const CVector3 position = bObjectSpace ? splineOffset : base + slot.position + splineOffset;

    const float fAge = m_fTime - slot.fStartTime;
    if (pEmitter && pEmitter->HasParticles())
        slot.fLastActiveAge = fAge;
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
        Engine::SetGlimSpawnHandler(*pEmitter, bSpawnHandler ? this : nullptr);
        pInstance->m_fX = position.x;
        pInstance->m_fY = position.y;
        pInstance->m_fZ = position.z;
        pEmitter->Simulate(slot.fLastUpdateAge, fStep);
        pEmitter->Move(slot.fLastUpdateAge, fStep, position.x, position.y, position.z, pInstance->m_nEmitting);
    }
    slot.fLastUpdateAge = fAge;
}

// --- updating -----------------------------------------------------------------------------------------------------

bool CPlaceFile::IsEmitterVisible(CPlaceEmitterInstance& instance, float x, float y) const
{
    const auto* pObject = Engine::DynamicCast<CPlaceGlimObject>(&instance.GetObject());
    if (!pObject || !(pObject->m_nEmitterFlags & CPlaceGlimObject::EMITTER_CULL_BY_RADIUS))
        return true;
    CVector3 position = EmitterBasePosition(*pObject);
    position.x += x;
    position.y += y;
    const float r = pObject->GetEmitter() ? pObject->GetEmitter()->GetRadius() : 0.0f;
    if (!IsCullingOn())
        return true;
    const Engine::Graphics::CFloatRect area = m_pGraphics->MapToScreen();
    const bool bOutside = position.x - r > area.m_fRight || position.y - r > area.m_fBottom ||
                          position.x + r < area.m_fLeft || position.y + r < area.m_fTop;
    return !bOutside;
}

void CPlaceFile::UpdateEmitter(CPlaceEmitterInstance& instance, bool bForce, float x, float y, bool bCheckVisibility,
                               double dDelta)
{
    auto* pObject = Engine::DynamicCast<CPlaceGlimObject>(&instance.GetObject());
    if (!pObject)
        return;
    if (!bForce && bCheckVisibility && (IsHiddenInChain(*pObject) || IsTransparent(*pObject)))
        return;
    if (!bForce && (pObject->m_nEmitterFlags & CPlaceGlimObject::EMITTER_PAUSE_OFFSCREEN) && IsCullingOn() &&
        !IsEmitterVisible(instance, x, y)) {
        instance.m_dSkippedTime += dDelta;
        return;
    }
    CPlaceEmitterRuntime* pRuntime = pObject->GetEmitter();
    if (!pRuntime)
        return;
    // A scene binding drives the runtime's clock itself.
    const bool bAnimated = pObject->GetAnimObject().IsLive();
    if (!bAnimated)
        pRuntime->m_fTime += static_cast<float>(dDelta);

    const uint8_t nFlags = pObject->m_nEmitterFlags;
    const bool bAreaMask = (pObject->m_nShapeFlags & CPlaceGlimObject::SHAPE_AREA_MASK) != 0;
    const bool bRateMode = (pObject->m_nShapeFlags & CPlaceGlimObject::SHAPE_RATE_MODE) != 0;
    const bool bKeyPoints = (nFlags & CPlaceGlimObject::EMITTER_FROM_KEY_POINTS) != 0;
    const bool bObjectSpace = (nFlags & CPlaceGlimObject::EMITTER_OBJECT_SPACE) != 0;
    const CVector3 base = EmitterBasePosition(*pObject);
    CVector3 splineOffset;
    if ((nFlags & CPlaceGlimObject::EMITTER_ALONG_SPLINE) && !bKeyPoints && !bAreaMask && !bRateMode)
        splineOffset = pObject->GetEmitPoint(-1);
    const bool bSpawnHandler = bAreaMask && !bRateMode && !bKeyPoints && pObject->GetMask();

    CPlaceEmitterRuntime::SSlotRules rules;
    rules.bRateMode = bRateMode;
    rules.fRate = pObject->m_fSpawnRate;
    rules.bActivityMode = (nFlags & CPlaceGlimObject::EMITTER_ACTIVITY_MODE) != 0;
    rules.fMinimumAge = pObject->m_fMinimumAge;
    rules.fInactiveTime = pObject->m_fInactiveTime;
    rules.fLifetime = pObject->m_fLifetime;
    rules.nMaximum = pObject->m_nMaxSlots;
    if (bKeyPoints)
        rules.nTarget = pObject->GetMask() ? pObject->GetMask()->GetKeyCount() : 0;
    // Only key points and rate mode give each slot a point of its own; otherwise the one slot sits at the object
    // and the spline offset or the spawn handler places the particles.
    if (bKeyPoints || bRateMode)
        rules.pPlacer = pRuntime->GetCallbackObject();
    pRuntime->ManageSlots(rules);
    for (SPlaceEmitterSlot& slot : pRuntime->GetSlots())
        pRuntime->UpdateSlot(slot, base, splineOffset, bObjectSpace, bSpawnHandler);

    if (!bAnimated)
        pObject->UpdateTime(pRuntime->m_fTime, pRuntime->IsAlive());
}

void CPlaceFile::UpdateEmitters(bool bForce, float x, float y, bool bCheckVisibility, double dTime, double dDelta)
{
    if (m_bFirstUpdate) {
        // Effects started before the first update count from the game time the place starts at.
        if (m_pParticles) {
            for (int32_t i = 0; i < m_pParticles->GetFileCount(); ++i) {
                const CRefPtr<Engine::CGlimParticleFile> pFile = m_pParticles->GetFileAt(i);
                for (int32_t j = 0; j < pFile->GetEmitterCount(); ++j)
                    pFile->GetEmitterAt(j)->m_fStartTime = static_cast<float>(dTime);
            }
        }
        m_bFirstUpdate = false;
    }
    for (CPlaceGlimObject* pEmitter : m_emitters) {
        if (auto* pInstance = dynamic_cast<CPlaceEmitterInstance*>(pEmitter->GetInstance()))
            UpdateEmitter(*pInstance, bForce, x, y, bCheckVisibility, dDelta);
    }
    if (m_pParticles)
        m_pParticles->RemoveDeadEmitters();
}

// --- drawing ------------------------------------------------------------------------------------------------------

void CPlaceFile::DrawEmitter(CPlaceEmitterInstance& instance, float x, float y, float fAlpha,
                             Engine::Graphics::CDrawContext* pContext)
{
    const auto* pObject = Engine::DynamicCast<CPlaceGlimObject>(&instance.GetObject());
    if (!pObject || IsHiddenInChain(*pObject) || IsTransparent(*pObject) || fAlpha == 0.0f)
        return;
    if (!IsEmitterVisible(instance, x, y))
        return;
    CPlaceEmitterRuntime* pRuntime = pObject->GetEmitter();
    if (!pRuntime || !pRuntime->IsAlive())
        return;
    // Particles go straight to the device: what was queued before them is drawn first.
    if (pContext)
        pContext->Flush();
    const bool bObjectSpace = (pObject->m_nEmitterFlags & CPlaceGlimObject::EMITTER_OBJECT_SPACE) != 0;
    if (bObjectSpace) {
        const CVector3 world = EmitterBasePosition(*pObject);
        x += world.x;
        y += world.y;
    }
    const Engine::CColor& colour = pObject->GetColor();
    std::vector<SPlaceEmitterSlot>& slots = pRuntime->GetSlots();
    for (SPlaceEmitterSlot& slot : slots) {
        if (!slot.pEmitter)
            continue;
        GlimParticles::IGlimEmitter& emitter = *slot.pEmitter->GetEmitter();
        const CVector3 offset = bObjectSpace ? slot.position : CVector3{};
        emitter.SetDrawOffset(x + offset.x, y + offset.y, offset.z);
        emitter.SetColor(colour.r, colour.g, colour.b, colour.a * fAlpha);
    }
    // The library draws a list of emitters at the first one's offset, so slots placed apart in object space draw
    // one by one.
    Engine::CGlimParticleFile* pFile = pRuntime->GetParticleFile();
    if (slots.size() > 1 && !bObjectSpace && pFile && pFile->GetFile()) {
        Engine::CGlimEmitterListAdapter list(*pRuntime);
        pFile->GetFile()->RenderEmitters(&list);
        return;
    }
    for (SPlaceEmitterSlot& slot : slots) {
        if (slot.pEmitter)
            slot.pEmitter->m_nAlive = slot.pEmitter->GetEmitter()->RenderAll() > 0 ? 1 : 0;
    }
}

// --- loading marks ------------------------------------------------------------------------------------------------

void MarkAllListsDirty(CPlaceGlimFileList& list)
{
    for (int32_t i = 0; i < list.GetFileCount(); ++i) {
        const auto* pLink = dynamic_cast<const CPlaceGlimLink*>(list.GetFile(i));
        Engine::CGlimParticleFile* pFile = pLink ? pLink->GetParticleFile() : nullptr;
        if (!pFile || !pFile->IsAlive())
            continue;
        const auto* pContext = Engine::DynamicCast<Engine::CGlimShapeContext>(pFile->GetShapeContext().Get());
        if (!pContext)
            continue;
        const CResourceFileList<Engine::Graphics::CSprFile>& sprites = pContext->GetList();
        for (int32_t j = 0; j < sprites.GetFileCount(); ++j)
            sprites.GetAt(j)->m_bApplicationWide = true;
    }
}

}  // namespace PlaceSDK
