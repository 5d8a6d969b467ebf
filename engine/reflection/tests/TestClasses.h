#pragma once
// Classes registered by this test executable's static initialisers, with real multiple inheritance.

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/core/BlockList.h"
#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"
#include "engine/reflection/Registrar.h"

namespace ReflectionTest {

// D : A, B with B : C, so B (and C inside it) lies at a non-zero offset in D.
class A {
    QV_CLASS_TYPE_NODE(A)
public:
    virtual ~A() = default;
    int m_nA = 1;
};

class C {
    QV_CLASS_TYPE_NODE(C)
public:
    virtual ~C() = default;
    int m_nC = 3;
};

class B : public C {
    QV_CLASS_TYPE_NODE(B, C)
public:
    int m_nB = 2;
};

class D : public A, public B {
    QV_CLASS_TYPE_NODE(D, A, B)
public:
    int m_nD = 4;
};

// Related to none of the above.
class CUnrelated {
    QV_CLASS_TYPE_NODE(CUnrelated)
public:
    virtual ~CUnrelated() = default;
};

// A counted class whose CReferenced part is its secondary base.
class CCountedSecond : public A, public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CCountedSecond, A, Engine::CReferenced)
};

// A counted class in the shape of a GUI control.
class CTestControl : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CTestControl, Engine::CReferenced)
};

// Constructors (A) and (A, B); records which one ran.
class CTwoConstructors : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CTwoConstructors, Engine::CReferenced)
public:
    explicit CTwoConstructors(A* pA) : m_nChosen(1), m_pA(pA) {}
    CTwoConstructors(A* pA, B* pB) : m_nChosen(2), m_pA(pA), m_pB(pB) {}
    int m_nChosen;
    A* m_pA = nullptr;
    B* m_pB = nullptr;
};

// Only a constructor (A).
class COneConstructor : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(COneConstructor, Engine::CReferenced)
public:
    explicit COneConstructor(A* pA) : m_pA(pA) {}
    A* m_pA;
};

// Registered abstract, with a constructor all the same.
class CAbstractThing : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CAbstractThing, Engine::CReferenced)
};

// Its constructor always throws.
class CThrowing : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CThrowing, Engine::CReferenced)
public:
    CThrowing() { throw std::runtime_error("constructor failed"); }
};

// A property "Angle" and methods with a const and/or a non-const member function.
class CWidget : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CWidget, Engine::CReferenced)
public:
    CWidget() = default;
    void SetAngle(float fAngle) { m_fAngle = fAngle; }
    float GetAngle() const { return m_fAngle; }
    int Both() const { return 1; }
    int Both() { return 2; }
    int OnlyMutable() { return 3; }
    int OnlyConst() const { return 4; }
    int Add(int nA, int nB) const { return nA + nB; }
    void Tick() { ++m_nTicks; }
    float m_fAngle = 0.0f;
    int m_nTicks = 0;
};

// A value type (no class node of its own) with the same method shapes, for boxed values of the owner class.
struct CPlainValue {
    int Both() const { return 1; }
    int Both() { return 2; }
    int OnlyMutable() { return 3; }
    int OnlyConst() const { return 4; }
    int m_nValue = 0;
};

// Hierarchy for property, attribute and walk order: CLeaf : CMiddle1(CRoot), CMiddle2.
class CRoot {
    QV_CLASS_TYPE_NODE(CRoot)
public:
    virtual ~CRoot() = default;
    void SetP(int n) { m_nP = n; }
    int GetP() const { return m_nP; }
    void SetQ(int n) { m_nQ = n; }
    int GetQ() const { return m_nQ; }
    int m_nP = 0;
    int m_nQ = 0;
};

class CMiddle1 : public CRoot {
    QV_CLASS_TYPE_NODE(CMiddle1, CRoot)
};

class CMiddle2 {
    QV_CLASS_TYPE_NODE(CMiddle2)
public:
    virtual ~CMiddle2() = default;
};

class CLeaf : public CMiddle1, public CMiddle2 {
    QV_CLASS_TYPE_NODE(CLeaf, CMiddle1, CMiddle2)
public:
    void SetR(int n) { m_nR = n; }
    int GetR() const { return m_nR; }
    int m_nR = 0;
};

// Overrides CRoot's property "P" and constructor.
class CRootOverride : public CRoot {
    QV_CLASS_TYPE_NODE(CRootOverride, CRoot)
public:
    void SetP(int n) { m_nP = n + 1; }
    int GetP() const { return m_nP; }
};

// An attribute carrying a style word, registered on CRoot only.
class CStyleAttribute : public Engine::Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CStyleAttribute, Engine::Reflection::CAttribute)
public:
    explicit CStyleAttribute(unsigned nStyle) : m_nStyle(nStyle) {}
    unsigned m_nStyle;
};

// Registered after CEarly names it as a base.
class CLateBase {
    QV_CLASS_TYPE_NODE(CLateBase)
public:
    virtual ~CLateBase() = default;
};

class CEarly : public CLateBase {
    QV_CLASS_TYPE_NODE(CEarly, CLateBase)
};

// Registered under a name without scope.
class CMiniGameFishing : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMiniGameFishing, Engine::CReferenced)
};

// M : (P, Q): Q is a real secondary base at a non-zero offset. All three have a parameterless constructor, so M's
// binder finds one of the same signature in each base.
class P {
    QV_CLASS_TYPE_NODE(P)
public:
    virtual ~P() = default;
    int m_nP = 5;
};

class Q {
    QV_CLASS_TYPE_NODE(Q)
public:
    virtual ~Q() = default;
    int m_nQ = 6;
};

class M : public P, public Q {
    QV_CLASS_TYPE_NODE(M, P, Q)
public:
    int m_nM = 7;
};

// Two paths to one base class: CBoth : CLeft (CJoint), CRight (CJoint), each path with a CJoint of its own.
class CJoint {
    QV_CLASS_TYPE_NODE(CJoint)
public:
    virtual ~CJoint() = default;
    int m_nJoint = 0;
};

class CLeft : public CJoint {
    QV_CLASS_TYPE_NODE(CLeft, CJoint)
};

class CRight : public CJoint {
    QV_CLASS_TYPE_NODE(CRight, CJoint)
};

class CBoth : public CLeft, public CRight {
    QV_CLASS_TYPE_NODE(CBoth, CLeft, CRight)
};

// Names its node the way the engine's counted classes and the controls do (a static GetStaticType and its own
// GetType, no QV_CLASS_TYPE_NODE), and counts how often it is asked for it.
class CTally : public P {
public:
    static Engine::ClassTypeNode* GetStaticType() { return Engine::Reflection::MakeClassNode<CTally, P>(); }
    Engine::ClassTypeNode* GetType() const override
    {
        ++m_nTypeQueries;
        return GetStaticType();
    }
    mutable int m_nTypeQueries = 0;
};

// Float, CVector2 and CVector4 properties; counts every setter call. "SetScale" is also registered as a method of
// its own before the property, and "MoveBy" twice with different parameters.
class CShape {
    QV_CLASS_TYPE_NODE(CShape)
public:
    virtual ~CShape() = default;
    void SetScale(float fScale)
    {
        ++m_nSets;
        m_fScale = fScale;
    }
    float GetScale() { return m_fScale; }
    void SetOffset(Engine::Geometry::CVector2 offset)
    {
        ++m_nSets;
        m_offset = offset;
    }
    Engine::Geometry::CVector2 GetOffset() { return m_offset; }
    void SetTint(Engine::Geometry::CVector4 tint)
    {
        ++m_nSets;
        m_tint = tint;
    }
    Engine::Geometry::CVector4 GetTint() { return m_tint; }
    void MoveBy(float fStep) { m_offset.x += fStep; }
    void MoveBy(Engine::Geometry::CVector2 step)
    {
        m_offset.x += step.x;
        m_offset.y += step.y;
    }

    float m_fScale = 1.0f;
    Engine::Geometry::CVector2 m_offset{0.0f, 0.0f};
    Engine::Geometry::CVector4 m_tint{0.0f, 0.0f, 0.0f, 0.0f};
    int m_nSets = 0;
};

// A CShape behind a primary base, so its CShape part starts at an offset.
class CFramedShape : public P, public CShape {
    QV_CLASS_TYPE_NODE(CFramedShape, P, CShape)
};

// A value type that owns heap storage.
struct COwningValue {
    std::vector<int> items;
};

// Memory for created instances from the heap, or none at all while bNone is set; records every block.
class CRecordingAllocator final : public Engine::CAllocator {
public:
    void* Allocate(std::size_t nSize) override
    {
        sizes.push_back(nSize);
        void* pMemory = bNone ? nullptr : ::operator new(nSize);
        blocks.push_back(pMemory);
        return pMemory;
    }
    void Free(void* pMemory) override
    {
        freed.push_back(pMemory);
        ::operator delete(pMemory);
    }

    bool bNone = false;
    std::vector<std::size_t> sizes;
    std::vector<void*> blocks;
    std::vector<void*> freed;
};

}  // namespace ReflectionTest
