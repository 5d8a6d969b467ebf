#pragma once
// The object that sits between the main loop and the application's update and draw operations. The plain
// pass-through only forwards; a demo recorder derives from it and writes each call before forwarding.

#include "engine/core/ClassTypeNode.h"

#include <memory>

namespace Engine {

class CApplication;
class CGraphicsDriver;

// The common base of the demo recorder and the demo player.
class CDemoObject {
public:
    explicit CDemoObject(CApplication* pOwner) : m_pOwner(pOwner) {}
    CDemoObject(const CDemoObject&) = delete;
    CDemoObject& operator=(const CDemoObject&) = delete;
    virtual ~CDemoObject();

    CApplication* GetOwner() const { return m_pOwner; }

protected:
    CApplication* m_pOwner;
    // The input record of the frame before, kept by recorders and players (made on first use).
    std::shared_ptr<void> m_pPreviousInput;
};

class CDemoPassThrough : public CDemoObject {
public:
    explicit CDemoPassThrough(CApplication* pOwner) : CDemoObject(pOwner) {}
    ~CDemoPassThrough() override;

    // The class node of the pass-through.
    virtual ClassTypeNode* GetType() const;
    // The frame's input was polled.
    virtual void OnInputPolled() {}
    // A frame begins.
    virtual void OnFrameBegin() {}
    // One update step: the application's StepUpdate.
    virtual void Step(double fTime, double fStep);
    // The frame update before the steps: the application's Update.
    virtual void Update(double fTime, double fElapsed);
    // After the steps: the application's EndSteps.
    virtual void EndSteps(double fTime, double fElapsed);
    // The driver set a video mode.
    virtual void OnVideoMode(CGraphicsDriver* /*pGraphics*/) {}
    // Draws one frame through the application; false only when the frame could not begin.
    virtual bool Draw();

    static ClassTypeNode* GetStaticType();
};

}  // namespace Engine
