// The particle emitters of a place at run time: the per-frame update has each emitter object's runtime spawn, step
// and retire its slots of library emitters (PlaceEmitterRuntime.h), and drawing hands the slots to the particle
// library.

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
