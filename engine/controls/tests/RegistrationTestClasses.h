/*
 * Supplies the classes that stand for a game's own controls, and an allocator whose traffic can be
 * inspected. Each control class has one ClassTypeNode whose parent is its base's node, and returns
 * it from GetStaticType and from GetType; casts follow that chain. RegisterTestControlClasses
 * binds the nodes to names and has to run before a Tests:: name is looked up.
 */
#pragma once
// Classes the registration and builder tests register as a game would: a button without a style of its own, a
// dialog that counts OnControlsCreated, and a control whose constructor throws; and an allocator that records its
// blocks.

#include "engine/controls/Button.h"
#include "engine/controls/ControlPointers.h"
#include "engine/controls/Dialog.h"
#include "engine/core/BlockList.h"

#include <cstddef>
#include <new>
#include <vector>

namespace ControlsTests {

class CPlainButton : public Engine::Controls::CButton {
public:
    static Engine::ClassTypeNode* GetStaticType()
    {
        // Built at the first call, which also builds the base's node first, so the parent pointer
        // is valid in whatever order the classes are used.
        static Engine::ClassTypeNode s_node{Engine::Controls::CButton::GetStaticType()};
        return &s_node;
    }
    // Without this override an object would report CButton's node and could not be cast to its own
    // class.
    Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }
};

class CCountingDialog : public Engine::Controls::CDialog {
public:
    static Engine::ClassTypeNode* GetStaticType()
    {
        static Engine::ClassTypeNode s_node{Engine::Controls::CDialog::GetStaticType()};
        return &s_node;
    }
    Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }
    void OnControlsCreated() override { ++m_nControlsCreated; }

    int m_nControlsCreated = 0;
};

class CThrowingControl : public Engine::Controls::CButton {
public:
    // CButton is already constructed at this point and is unwound by the language; the raw block
    // is left to whoever allocated it.
    CThrowingControl() { throw 7; }
    static Engine::ClassTypeNode* GetStaticType()
    {
        static Engine::ClassTypeNode s_node{Engine::Controls::CButton::GetStaticType()};
        return &s_node;
    }
    Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }
};

class CCountingAllocator : public Engine::CAllocator {
public:
    void* Allocate(std::size_t nSize) override
    {
        // Sizes and blocks grow together, so sizes[i] belongs to blocks[i].
        sizes.push_back(nSize);
        blocks.push_back(::operator new(nSize));
        return blocks.back();
    }
    void Free(void* pMemory) override
    {
        // A freed address stays in blocks as well, which lets a test compare the two lists.
        freed.push_back(pMemory);
        ::operator delete(pMemory);
    }

    std::vector<std::size_t> sizes;
    std::vector<void*> blocks;
    std::vector<void*> freed;
};

// Registers the classes above once ("Tests::CPlainButton", "Tests::CCountingDialog", "Tests::CThrowingControl").
inline void RegisterTestControlClasses()
{
    // The static's initialiser runs once, so any test may call this in any order without
    // registering a name twice. The registrars are static too and outlive the call.
    static const bool s_bRegistered = [] {
        using namespace Engine::Controls;
        static Engine::Reflection::CRegistrar s_plain;
        static Engine::Reflection::CRegistrar s_dialog;
        static Engine::Reflection::CRegistrar s_throwing;
        // The nullopt means no style attribute. The search then goes on to the base and finds
        // 0x68000008 for CPlainButton.
        RegisterControlClass<CPlainButton, CButton>(s_plain, "Tests::CPlainButton", std::nullopt);
        RegisterControlClass<CCountingDialog, CDialog>(s_dialog, "Tests::CCountingDialog", std::nullopt);
        RegisterControlClass<CThrowingControl, CButton>(s_throwing, "Tests::CThrowingControl", std::nullopt);
        return true;
    }();
    (void)s_bRegistered;
}

}  // namespace ControlsTests
