#include "engine/reflection/tests/TestClasses.h"

namespace ReflectionTest {
namespace {

using Engine::Reflection::CClassRegistration;

const bool s_bRegistered = [] {
    CClassRegistration<A>("ReflectionTest::A");
    CClassRegistration<C>("ReflectionTest::C");
    CClassRegistration<B>("ReflectionTest::B").Base<C>();
    CClassRegistration<D>("ReflectionTest::D").Base<A>().Base<B>();
    CClassRegistration<CUnrelated>("ReflectionTest::CUnrelated");
    CClassRegistration<CCountedSecond>("ReflectionTest::CCountedSecond").Base<A>().Base<Engine::CReferenced>();
    CClassRegistration<CTestControl>("ReflectionTest::CTestControl").Base<Engine::CReferenced>();
    CClassRegistration<CTwoConstructors>("ReflectionTest::CTwoConstructors")
        .Base<Engine::CReferenced>()
        .Constructor<A*>({"pA"})
        .Constructor<A*, B*>({"pA", "pB"});
    CClassRegistration<COneConstructor>("ReflectionTest::COneConstructor").Constructor<A*>({"pA"});
    CClassRegistration<CAbstractThing>("ReflectionTest::CAbstractThing", true).Constructor<>();
    CClassRegistration<CThrowing>("ReflectionTest::CThrowing").Constructor<>();
    CClassRegistration<CWidget>("ReflectionTest::CWidget")
        .Base<Engine::CReferenced>()
        .Constructor<>()
        .Property("Angle", &CWidget::SetAngle, &CWidget::GetAngle)
        .Method("Both", static_cast<int (CWidget::*)() const>(&CWidget::Both),
                static_cast<int (CWidget::*)()>(&CWidget::Both))
        .Method("OnlyMutable", &CWidget::OnlyMutable)
        .Method("OnlyConst", &CWidget::OnlyConst)
        .Method("Add", &CWidget::Add, {"nA", "nB"})
        .Method("Tick", &CWidget::Tick)
        .Method("Tick", &CWidget::Tick);
    CClassRegistration<CPlainValue>("ReflectionTest::CPlainValue")
        .Method("Both", static_cast<int (CPlainValue::*)() const>(&CPlainValue::Both),
                static_cast<int (CPlainValue::*)()>(&CPlainValue::Both))
        .Method("OnlyMutable", &CPlainValue::OnlyMutable)
        .Method("OnlyConst", &CPlainValue::OnlyConst);
    CClassRegistration<CRoot>("ReflectionTest::CRoot")
        .Attribute<CStyleAttribute>(0x1234u)
        .Property("P", &CRoot::SetP, &CRoot::GetP)
        .Property("Q", &CRoot::SetQ, &CRoot::GetQ);
    CClassRegistration<CMiddle1>("ReflectionTest::CMiddle1").Base<CRoot>();
    CClassRegistration<CMiddle2>("ReflectionTest::CMiddle2");
    CClassRegistration<CLeaf>("ReflectionTest::CLeaf")
        .Base<CMiddle1>()
        .Base<CMiddle2>()
        .Property("R", &CLeaf::SetR, &CLeaf::GetR);
    CClassRegistration<CEarly>("ReflectionTest::CEarly").Base<CLateBase>();
    CClassRegistration<CLateBase>("ReflectionTest::CLateBase");
    CClassRegistration<CMiniGameFishing>("CMiniGameFishing");
    return true;
}();

}  // namespace
}  // namespace ReflectionTest
