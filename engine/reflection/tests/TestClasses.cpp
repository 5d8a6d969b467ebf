/*
 * Fills the registry with the classes used by the reflection tests, once, during static
 * initialisation. Each statement builds a temporary CClassRegistration, chains the bases,
 * constructors, properties and methods onto it, and ends it at the semicolon. Order carries
 * meaning in several places, so rearranging calls can change what a test covers.
 */
#include "engine/reflection/tests/TestClasses.h"

namespace ReflectionTest {
namespace {

using Engine::Reflection::CClassRegistration;

// The variable exists to run the lambda; its value true carries no information.
const bool s_bRegistered = [] {
    CClassRegistration<A>("ReflectionTest::A");
    CClassRegistration<C>("ReflectionTest::C");
    CClassRegistration<B>("ReflectionTest::B").Base<C>();
    // The bases are named in order, A first and B second, and B brings C along as a base of its
    // own.
    CClassRegistration<D>("ReflectionTest::D").Base<A>().Base<B>();
    CClassRegistration<CUnrelated>("ReflectionTest::CUnrelated");
    // A comes before CReferenced, which goes with the nonzero offset of the counted part that the
    // holder tests rely on.
    CClassRegistration<CCountedSecond>("ReflectionTest::CCountedSecond").Base<A>().Base<Engine::CReferenced>();
    CClassRegistration<CTestControl>("ReflectionTest::CTestControl").Base<Engine::CReferenced>();
    CClassRegistration<CTwoConstructors>("ReflectionTest::CTwoConstructors")
        .Base<Engine::CReferenced>()
        .Constructor<A*>({"pA"})
        .Constructor<A*, B*>({"pA", "pB"});
    CClassRegistration<COneConstructor>("ReflectionTest::COneConstructor").Constructor<A*>({"pA"});
    // The flag true is passed together with a constructor, so this descriptor has a constructor
    // despite being marked.
    CClassRegistration<CAbstractThing>("ReflectionTest::CAbstractThing", true).Constructor<>();
    CClassRegistration<CThrowing>("ReflectionTest::CThrowing").Constructor<>();
    // The casts pick one overload of Both each, since the bare name would be ambiguous. Here the
    // const form comes first; CPlainValue passes the two the other way round. Tick is registered
    // twice under one name on purpose of coverage for duplicates.
    CClassRegistration<CWidget>("ReflectionTest::CWidget")
        .Base<Engine::CReferenced>()
        .Constructor<>()
        .Property<&CWidget::SetAngle, &CWidget::GetAngle>("Angle")
        .Method<static_cast<int (CWidget::*)() const>(&CWidget::Both),
                static_cast<int (CWidget::*)()>(&CWidget::Both)>("Both")
        .Method<&CWidget::OnlyMutable>("OnlyMutable")
        .Method<&CWidget::OnlyConst>("OnlyConst")
        .Method<&CWidget::Add>("Add", {"nA", "nB"})
        .Method<&CWidget::Tick>("Tick")
        .Method<&CWidget::Tick>("Tick");
    CClassRegistration<CPlainValue>("ReflectionTest::CPlainValue")
        .Method<static_cast<int (CPlainValue::*)()>(&CPlainValue::Both),
                static_cast<int (CPlainValue::*)() const>(&CPlainValue::Both)>("Both")
        .Method<&CPlainValue::OnlyMutable>("OnlyMutable")
        .Method<&CPlainValue::OnlyConst>("OnlyConst");
    // Properties stand on both sides of the constructor, so P is added before it and Q after it.
    CClassRegistration<CRoot>("ReflectionTest::CRoot")
        .Attribute<CStyleAttribute>(0x1234u)
        .Property<&CRoot::SetP, &CRoot::GetP>("P")
        .Constructor<>()
        .Property<&CRoot::SetQ, &CRoot::GetQ>("Q");
    // Registers its own property P although its base CRoot already has one by that name.
    CClassRegistration<CRootOverride>("ReflectionTest::CRootOverride")
        .Base<CRoot>()
        .Constructor<>()
        .Property<&CRootOverride::SetP, &CRootOverride::GetP>("P");
    CClassRegistration<CMiddle1>("ReflectionTest::CMiddle1").Base<CRoot>();
    CClassRegistration<CMiddle2>("ReflectionTest::CMiddle2");
    CClassRegistration<CLeaf>("ReflectionTest::CLeaf")
        .Base<CMiddle1>()
        .Base<CMiddle2>()
        .Property<&CLeaf::SetR, &CLeaf::GetR>("R");
    // Registered before its base, so Base<CLateBase>() has to link a descriptor that the next
    // statement names.
    CClassRegistration<CEarly>("ReflectionTest::CEarly").Base<CLateBase>();
    CClassRegistration<CLateBase>("ReflectionTest::CLateBase");
    // The one name in this list without a scope.
    CClassRegistration<CMiniGameFishing>("CMiniGameFishing");
    CClassRegistration<P>("ReflectionTest::P").Constructor<>();
    CClassRegistration<Q>("ReflectionTest::Q").Constructor<>();
    // Q is the second base, which lets the holder tests cast between P and Q at different
    // addresses.
    CClassRegistration<M>("ReflectionTest::M").Base<P>().Base<Q>().Constructor<>();
    CClassRegistration<CTally>("ReflectionTest::CTally").Base<P>().Constructor<>();
    using Engine::Geometry::CVector2;
    // SetScale serves both as a method and as the setter of Scale. The two MoveBy methods share a
    // name and differ only in their parameter type, float or CVector2, so the casts are needed to
    // select them.
    CClassRegistration<CShape>("ReflectionTest::CShape")
        .Constructor<>()
        .Method<&CShape::SetScale>("SetScale", {"value"})
        .Property<&CShape::SetScale, &CShape::GetScale>("Scale")
        .Property<&CShape::SetOffset, &CShape::GetOffset>("Offset")
        .Property<&CShape::SetTint, &CShape::GetTint>("Tint")
        .Method<static_cast<void (CShape::*)(float)>(&CShape::MoveBy)>("MoveBy", {"fStep"})
        .Method<static_cast<void (CShape::*)(CVector2)>(&CShape::MoveBy)>("MoveBy", {"step"});
    // CShape is the second base here, behind P, so its members are reached through a base that is
    // not the first.
    CClassRegistration<CFramedShape>("ReflectionTest::CFramedShape").Base<P>().Base<CShape>();
    return true;
}();

}  // namespace
}  // namespace ReflectionTest
