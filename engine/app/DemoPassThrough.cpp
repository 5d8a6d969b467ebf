/*
 * Forwards each frame call unchanged to the owning application, adding no recording or pacing of
 * its own. m_pOwner is used without a null test, so it must be set before the first call.
 */
#include "engine/app/DemoPassThrough.h"

#include "engine/app/Application.h"

namespace Engine {

CDemoObject::~CDemoObject() = default;

CDemoPassThrough::~CDemoPassThrough() = default;

ClassTypeNode* CDemoPassThrough::GetStaticType() {
    static ClassTypeNode s_node{};
    return &s_node;
}

ClassTypeNode* CDemoPassThrough::GetType() const { return GetStaticType(); }

void CDemoPassThrough::Step(double fTime, double fStep) { m_pOwner->StepUpdate(fTime, fStep); }

void CDemoPassThrough::Update(double fTime, double fElapsed) { m_pOwner->Update(fTime, fElapsed); }

void CDemoPassThrough::EndSteps(double fTime, double fElapsed) { m_pOwner->EndSteps(fTime, fElapsed); }

bool CDemoPassThrough::Draw() { return m_pOwner->DrawFrame(); }

}  // namespace Engine
