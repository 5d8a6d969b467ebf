/*
 * Keeps the state of live emitters and the particle lists of their layers. An emitter makes one
 * layer per template layer; a layer links its particles from newest to oldest and gives them back
 * to the pool. Particles can carry emitters of their own, so counting and orientation go down
 * through them recursively. Templates are held by plain pointers and must outlive the emitters.
 */
#include "sdk/particles/GlimEmitter.h"

#include "sdk/particles/GlimParticle.h"

#include <cstring>

namespace GlimParticles {

namespace {

constexpr float kIdentityTransform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

}  // namespace

CGlimLayer::CGlimLayer(CGlimLayerTemplate* pTemplate, CGlimEmitter* pEmitter)
    : m_pTemplate(pTemplate), m_pEmitter(pEmitter)
{
}

CGlimLayer::~CGlimLayer()
{
    // The list is made of plain pointers, so nothing else would give the particles back.
    ClearParticles();
}

// m_pNext leads to older particles and m_pPrev to newer ones. The first particle of an empty list
// becomes both newest and oldest.
void CGlimLayer::AddNewest(CGlimParticle* pParticle)
{
    pParticle->m_pLayer = this;
    pParticle->m_pPrev = nullptr;
    pParticle->m_pNext = m_pNewest;
    if (m_pNewest)
        m_pNewest->m_pPrev = pParticle;
    else
        m_pOldest = pParticle;
    m_pNewest = pParticle;
    ++m_nParticleCount;
}

// The particle must be in this layer's list, since its neighbours and the count are changed
// unchecked. It is gone afterwards, so a loop that removes has to read the next pointer first.
void CGlimLayer::Remove(CGlimParticle* pParticle)
{
    if (pParticle->m_pPrev)
        pParticle->m_pPrev->m_pNext = pParticle->m_pNext;
    else
        m_pNewest = pParticle->m_pNext;
    if (pParticle->m_pNext)
        pParticle->m_pNext->m_pPrev = pParticle->m_pPrev;
    else
        m_pOldest = pParticle->m_pPrev;
    --m_nParticleCount;
    GlimParticlePool::Free(pParticle);
}

void CGlimLayer::ClearParticles()
{
    CGlimParticle* pParticle = m_pNewest;
    while (pParticle) {
        // Read before Free, after which the particle may no longer be touched.
        CGlimParticle* pNext = pParticle->m_pNext;
        GlimParticlePool::Free(pParticle);
        pParticle = pNext;
    }
    m_pNewest = m_pOldest = nullptr;
    m_nParticleCount = 0;
    m_fEmissionCarry = 0.0f;
    m_bBurstDone = false;
}

int32_t CGlimLayer::GetParticleCount() const
{
    int32_t nCount = m_nParticleCount;
    // Without sub-emitter templates the stored count is the whole answer, which saves walking the
    // list.
    if (m_pTemplate->m_subEmitters.empty())
        return nCount;
    for (const CGlimParticle* pParticle = m_pNewest; pParticle; pParticle = pParticle->m_pNext)
        for (int32_t i = 0; i < pParticle->m_nSubEmitterCount; ++i)
            nCount += pParticle->m_pSubEmitters[i].m_pEmitter->GetParticleCount();
    return nCount;
}

CGlimEmitter::CGlimEmitter(CGlimEmitterTemplate* pTemplate, CGlimEmitter* pParent)
    : m_tint(pTemplate->TintColor),
      m_force{pTemplate->ForceX, pTemplate->ForceY, pTemplate->m_fForceZ},
      m_pTemplate(pTemplate),
      m_pParent(pParent)
{
    m_deflectors.reserve(4);
    // Layers are made in template order, so an index means the same layer in both.
    for (const std::unique_ptr<CGlimLayerTemplate>& pLayer : pTemplate->m_layers)
        m_layers.push_back(std::make_unique<CGlimLayer>(pLayer.get(), this));
}

// Destroying m_layers runs the layer destructors, which return the particles to the pool.
CGlimEmitter::~CGlimEmitter() = default;

void CGlimEmitter::EvaluateCurves(float fTicks)
{
    for (int i = 0; i < kEmitterCurveCount; ++i) {
        const CGlimCurve& curve = m_pTemplate->GetCurve(static_cast<EGlimEmitterCurve>(i));
        // A curve with one key is read directly; one without keys goes to Evaluate and gives 0.
        m_curveValues[i] = curve.IsConstant() ? curve.m_keys.front().m_fValue : curve.Evaluate(fTicks);
    }
}

CGlimEmitter* CGlimEmitter::GetRoot()
{
    CGlimEmitter* pRoot = this;
    while (pRoot->m_pParent)
        pRoot = pRoot->m_pParent;
    return pRoot;
}

void CGlimEmitter::ClearParticles()
{
    for (const std::unique_ptr<CGlimLayer>& pLayer : m_layers)
        pLayer->ClearParticles();
}

int32_t CGlimEmitter::RenderAll()
{
    // Only the alpha set through SetColor counts here; the tint isn't looked at.
    if (m_color.m_fAlpha == 0.0f)
        return 0;
    return Render(-1, 0);
}

int32_t CGlimEmitter::Update(float fTime, float fDt)
{
    // Moving to the present position advances time without a change of place.
    return Move(fTime, fDt, m_position[0], m_position[1], m_position[2], 1);
}

void CGlimEmitter::SetOrientation(const float* pMatrix)
{
    // The source has rows of four and the fourth column is dropped: its elements 4, 5 and 6 land
    // in 3, 4 and 5.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m_orientation[row * 3 + column] = pMatrix[row * 4 + column];
    // Sub-emitters already alive get the same matrix, and through this call so do those nested
    // deeper.
    for (const std::unique_ptr<CGlimLayer>& pLayer : m_layers)
        for (CGlimParticle* pParticle = pLayer->m_pNewest; pParticle; pParticle = pParticle->m_pNext)
            for (int32_t i = 0; i < pParticle->m_nSubEmitterCount; ++i)
                pParticle->m_pSubEmitters[i].m_pEmitter->SetOrientation(pMatrix);
}

void CGlimEmitter::SetTransform(const float* pMatrix)
{
    std::memcpy(m_transform.data(), pMatrix, sizeof(float) * m_transform.size());
    // Compared bit for bit, so a matrix with -0.0 in place of 0 doesn't count as identity.
    m_bIdentityTransform = std::memcmp(pMatrix, kIdentityTransform, sizeof(kIdentityTransform)) == 0;
}

void CGlimEmitter::GetForce(float& x, float& y, float& z)
{
    x = m_force[0];
    y = m_force[1];
    z = m_force[2];
}

void CGlimEmitter::GetTint(float& r, float& g, float& b, float& a)
{
    r = m_tint.m_fRed;
    g = m_tint.m_fGreen;
    b = m_tint.m_fBlue;
    a = m_tint.m_fAlpha;
}

void CGlimEmitter::GetColor(float& r, float& g, float& b, float& a)
{
    r = m_color.m_fRed;
    g = m_color.m_fGreen;
    b = m_color.m_fBlue;
    a = m_color.m_fAlpha;
}

bool CGlimEmitter::HasParticles()
{
    // Sub-emitters needn't be asked: they live on particles, so a layer without particles has
    // none.
    for (const std::unique_ptr<CGlimLayer>& pLayer : m_layers)
        if (pLayer->m_nParticleCount > 0)
            return true;
    return false;
}

int32_t CGlimEmitter::GetParticleCount()
{
    int32_t nCount = 0;
    for (const std::unique_ptr<CGlimLayer>& pLayer : m_layers)
        nCount += pLayer->GetParticleCount();
    return nCount;
}

void CGlimEmitter::GetDrawOffset(float& x, float& y, float& z)
{
    x = m_drawOffset[0];
    y = m_drawOffset[1];
    z = m_drawOffset[2];
}

void CGlimEmitter::SetSpawnCallback(GlimSpawnCallback pCallback, void* pUserData)
{
    m_pSpawnCallback = pCallback;
    m_pSpawnUserData = pUserData;
}

}  // namespace GlimParticles
