#include "engine/reflection/Binders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/BlockList.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/tests/TestClasses.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace ReflectionTest;
using namespace Engine::Reflection;
using Engine::CString;

template <class T>
CValue Boxed(const T& value)
{
    CValue result;
    Box(result, value);
    return result;
}

CValueList Arguments(std::initializer_list<CValue> values)
{
    CValueList list;
    for (const CValue& value : values)
        list.PushBack(value);
    return list;
}

int ThrownInt(const CType* pType, const CValueList& args)
{
    try {
        CValue out;
        pType->CreateInstance(args, nullptr, out);
    } catch (int n) {
        return n;
    }
    return 0;
}

const CMethod* MethodNamed(const CType* pType, const char* pName)
{
    for (const CMethod* pMethod : pType->GetMethods()) {
        if (pMethod->GetName().EqualsCStr(pName))
            return pMethod;
    }
    return nullptr;
}

TEST(Binders, ConstructorChoiceIsTheEarliestExactPrefix)
{
    A a;
    B b;
    CValue out;
    DescriptorOf<CTwoConstructors>()->CreateInstance(Arguments({Boxed(&a), Boxed(&b)}), nullptr, out);
    EXPECT_EQ(out.GetType(), DescriptorOf<CTwoConstructors>()->GetPointerType());
    auto* pObject = Unbox<CTwoConstructors*>(out);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->m_nChosen, 1);  // the extra argument is ignored, registration order breaks the tie
    EXPECT_EQ(pObject->m_pA, &a);
    delete pObject;
}

TEST(Binders, NoMatchingConstructorOrAbstractThrowsTheIntOne)
{
    D derived;
    A a;
    EXPECT_EQ(ThrownInt(DescriptorOf<COneConstructor>(), CValueList()), 1);
    // A D is an A, but constructor choice makes no conversions.
    EXPECT_EQ(ThrownInt(DescriptorOf<COneConstructor>(), Arguments({Boxed(&derived)})), 1);
    EXPECT_EQ(ThrownInt(DescriptorOf<COneConstructor>(), Arguments({Boxed(1)})), 1);
    EXPECT_EQ(ThrownInt(DescriptorOf<CAbstractThing>(), CValueList()), 1);
    EXPECT_EQ(ThrownInt(DescriptorOf<CUnrelated>(), CValueList()), 1);  // no constructors at all

    CValue out;
    DescriptorOf<COneConstructor>()->CreateInstance(Arguments({Boxed(&a)}), nullptr, out);
    delete Unbox<COneConstructor*>(out);
}

TEST(Binders, AllocatorGetsEveryInstanceAndAThrowingConstructorsMemoryBack)
{
    Engine::CBlockList arena(1024, alignof(std::max_align_t));
    Engine::CAllocationRecord record;
    record.pArena = &arena;
    Engine::CCountingAllocator allocator(&record);

    CValue out;
    EXPECT_THROW(DescriptorOf<CThrowing>()->CreateInstance(CValueList(), &allocator, out), std::runtime_error);
    EXPECT_EQ(record.nAllocations, 0);
    EXPECT_EQ(arena.GetLiveCount(), 0);
    EXPECT_TRUE(out.IsEmpty());

    DescriptorOf<CWidget>()->CreateInstance(CValueList(), &allocator, out);
    EXPECT_EQ(record.nAllocations, 1);
    EXPECT_EQ(record.nBytesRequested, sizeof(CThrowing) + sizeof(CWidget));
    EXPECT_EQ(arena.GetLiveCount(), 1);
    CWidget* pWidget = Unbox<CWidget*>(out);
    pWidget->~CWidget();
    DeallocateInstance(pWidget, &allocator);
    EXPECT_EQ(record.nAllocations, 0);
}

TEST(Binders, PointerDescriptorConstructorBoxesNull)
{
    for (CType* pPointer : {DescriptorOf<CWidget>()->GetPointerType(), DescriptorOf<CWidget>()->GetConstPointerType()}) {
        CValue out;
        pPointer->CreateInstance(CValueList(), nullptr, out);
        EXPECT_EQ(out.GetType(), pPointer);
        EXPECT_EQ(out.GetHolder()->GetPointer(), nullptr);
    }
}

TEST(Binders, TypedCreationRequiresTheExpectedBase)
{
    Engine::CReferenced* pObject = CreateInstanceOf<Engine::CReferenced>(DescriptorOf<CWidget>(), CValueList());
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetType(), TypeNodeOf<CWidget>());
    delete pObject;
    try {
        CreateInstanceOf<A>(DescriptorOf<CWidget>(), CValueList());
        FAIL();
    } catch (int n) {
        EXPECT_EQ(n, 1);
    }
}

TEST(Binders, PropertyRegistersSetterGetterThenItselfAndDuplicatesAreRefused)
{
    CType* pWidget = DescriptorOf<CWidget>();
    std::vector<std::string> names;
    for (const CMethod* pMethod : pWidget->GetMethods())
        names.emplace_back(pMethod->GetName().CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"SetAngle", "GetAngle", "Both", "OnlyMutable", "OnlyConst", "Add",
                                               "Tick"}));  // "Tick" was registered twice
    ASSERT_EQ(pWidget->GetProperties().size(), 1u);
    const CProperty* pAngle = pWidget->GetProperties()[0];
    EXPECT_STREQ(pAngle->GetName().CStr(), "Angle");
    EXPECT_EQ(pAngle->GetSetter(), pWidget->GetMethods()[0]);
    EXPECT_EQ(pAngle->GetGetter(), pWidget->GetMethods()[1]);
    EXPECT_EQ(pAngle->GetValueType(), DescriptorOf<float>());
    ASSERT_EQ(pAngle->GetSetter()->GetParameters().size(), 1u);
    EXPECT_STREQ(pAngle->GetSetter()->GetParameters()[0]->name.CStr(), "value");
    EXPECT_EQ(pAngle->GetSetter()->GetResultType(), GetRootType());

    // Another binder with SetAngle's signature: the registrar keeps and returns the first.
    CTypeRegistry& registry = Registry();
    using Binder = CMethodBinder<CWidget, void, float>;
    CMethod* pAgain = registry.Carve<Binder>(&registry, CString("SetAngle"), pWidget, GetRootType(),
                                             MakeParameters<float>({"value"}), nullptr,
                                             &Binder::CallMutable<&CWidget::SetAngle>);
    EXPECT_EQ(RegistrarAddMethod(RegistrarOf<CWidget>(), pAgain), pAngle->GetSetter());
    EXPECT_EQ(pWidget->GetMethods().size(), names.size());
}

TEST(Binders, PropertyValueGoesThroughGetterAndSetter)
{
    CWidget widget;
    const CProperty* pAngle = DescriptorOf<CWidget>()->GetProperties()[0];
    pAngle->SetValue(Boxed(&widget), Boxed(0.25f));
    EXPECT_EQ(widget.m_fAngle, 0.25f);
    CValue out;
    pAngle->GetValue(out, Boxed(static_cast<const CWidget*>(&widget)));
    EXPECT_EQ(UnboxFloat(out), 0.25f);
    EXPECT_THROW(pAngle->SetValue(Boxed(&widget), Boxed(1.0)), Engine::CException);  // a double is no float
}

// Records how many arguments each form was given.
class CCountingMethod final : public CMethod {
public:
    CCountingMethod(CTypeRegistry* pRegistry, std::vector<int>* pLog)
        : CMethod(pRegistry, CString("X"), DescriptorOf<CWidget>(), GetRootType(), {}), m_pLog(pLog)
    {
    }
    CValue& Invoke(CValue& out, const CValue&, const CValueList& args) const override
    {
        m_pLog->push_back(100 + static_cast<int>(args.Size()));
        return out;
    }
    CValue& InvokeConst(CValue& out, const CValue&, const CValueList& args) const override
    {
        m_pLog->push_back(200 + static_cast<int>(args.Size()));
        return out;
    }

private:
    std::vector<int>* m_pLog;
};

TEST(Binders, GetValueUsesTheConstFormWithNoArgumentsAndSetValueTheModifyingFormWithOne)
{
    std::vector<int> log;
    CTypeRegistry& registry = Registry();
    CCountingMethod setter(&registry, &log);
    CCountingMethod getter(&registry, &log);
    CProperty property(&registry, &setter, &getter, DescriptorOf<CWidget>(), DescriptorOf<float>(), CString("X"));
    CWidget widget;
    CValue out;
    property.GetValue(out, Boxed(&widget));
    property.SetValue(Boxed(&widget), Boxed(1.0f));
    EXPECT_EQ(log, (std::vector<int>{200, 101}));
}

TEST(Binders, ConstOrNonConstMemberFunctionByObjectForm)
{
    CWidget widget;
    CPlainValue plain;
    const CValue pointer = Boxed(&widget);
    const CValue constPointer = Boxed(static_cast<const CWidget*>(&widget));
    const CValue value = Boxed(plain);
    constexpr int kNotImplemented = -1;
    const struct {
        const char* pObject;
        const CValue* pBoxed;
        bool bConstForm;
        int nBoth, nOnlyMutable, nOnlyConst;  // 1: Both's const function, 2: its non-const one
    } cases[] = {
        {"pointer", &pointer, true, 1, 3, 4},
        {"pointer", &pointer, false, 1, 3, 4},
        {"const pointer", &constPointer, true, 1, kNotImplemented, 4},
        {"const pointer", &constPointer, false, 1, kNotImplemented, 4},
        {"value", &value, true, 1, kNotImplemented, 4},
        {"value", &value, false, 1, 3, 4},
    };
    for (const auto& c : cases) {
        const CType* pOwner = c.pBoxed == &value ? DescriptorOf<CPlainValue>() : DescriptorOf<CWidget>();
        const char* pNames[] = {"Both", "OnlyMutable", "OnlyConst"};
        const int nExpected[] = {c.nBoth, c.nOnlyMutable, c.nOnlyConst};
        for (int i = 0; i < 3; ++i) {
            const CMethod* pMethod = MethodNamed(pOwner, pNames[i]);
            ASSERT_NE(pMethod, nullptr);
            CValue out;
            int nResult;
            try {
                if (c.bConstForm)
                    pMethod->InvokeConst(out, *c.pBoxed, CValueList());
                else
                    pMethod->Invoke(out, *c.pBoxed, CValueList());
                nResult = UnboxInt(out);
            } catch (const CInvokeNotImplementedException&) {
                nResult = kNotImplemented;
            }
            EXPECT_EQ(nResult, nExpected[i]) << c.pObject << (c.bConstForm ? " const form " : " modifying form ")
                                             << pNames[i];
        }
    }
}

TEST(Binders, InvocationReadsArgumentsAndRefusesShortLists)
{
    CWidget widget;
    const CMethod* pAdd = MethodNamed(DescriptorOf<CWidget>(), "Add");
    ASSERT_EQ(pAdd->GetParameters().size(), 2u);
    EXPECT_STREQ(pAdd->GetParameters()[1]->name.CStr(), "nB");
    EXPECT_TRUE(pAdd->IsConst());
    CValue out;
    pAdd->Invoke(out, Boxed(&widget), Arguments({Boxed(2), Boxed(40)}));
    EXPECT_EQ(UnboxInt(out), 42);
    EXPECT_THROW(pAdd->Invoke(out, Boxed(&widget), Arguments({Boxed(2)})), CInvokeNotImplementedException);
    EXPECT_THROW(pAdd->Invoke(out, Boxed(&widget), Arguments({Boxed(2), Boxed(1.0f)})), Engine::CException);

    // A method without result leaves out empty; the object may be held through a base class pointer.
    const CMethod* pTick = MethodNamed(DescriptorOf<CWidget>(), "Tick");
    pTick->Invoke(out, Boxed(static_cast<Engine::CReferenced*>(&widget)), CValueList());
    EXPECT_EQ(widget.m_nTicks, 1);
    EXPECT_TRUE(out.IsEmpty());
    // An object of another class is refused.
    CTestControl control;
    EXPECT_THROW(pTick->Invoke(out, Boxed(&control), CValueList()), Engine::CException);

    // No object to call on: a plain value and a null pointer read as null through the pointer casts.
    const CValue noObjects[] = {Boxed(1.0f), Boxed(static_cast<CWidget*>(nullptr)),
                                Boxed(static_cast<const CWidget*>(nullptr)), CValue()};
    for (const CValue& target : noObjects) {
        EXPECT_EQ(TestSupport::ErrorOf([&] { pTick->Invoke(out, target, CValueList()); }), "Unable to convert");
        EXPECT_EQ(TestSupport::ErrorOf([&] { pAdd->InvokeConst(out, target, Arguments({Boxed(1), Boxed(2)})); }),
                  "Unable to convert");
    }
    EXPECT_EQ(widget.m_nTicks, 1);
}

}  // namespace
