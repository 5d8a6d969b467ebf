/*
 * Checks how reflected constructors, methods and properties turn boxed values into C++ calls and
 * what they refuse. Tests reach a class through its descriptor, box targets and arguments, and
 * call through CreateInstance, Invoke, InvokeConst or a property, then look at both the boxed
 * result and the real object. Failures come in distinct kinds that the tests keep apart: an int
 * from constructor choice or typed creation, CInvokeNotImplementedException when no bound function
 * can serve the call, and an "Unable to convert" error for a wrong value. Descriptors come from a
 * registry shared by the tests, so several checks depend on the order in which the test classes
 * registered their members. Counting and recording allocators show when instance memory is taken
 * and given back.
 */
#include "engine/reflection/Binders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/BlockList.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/tests/TestClasses.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/BoxedValues.h"

namespace {

using TestSupport::Boxed;
using TestSupport::Arguments;

using namespace ReflectionTest;
using namespace Engine::Reflection;
using Engine::CString;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using TestSupport::ErrorOf;

// Reduces a creation attempt to the int it threw, with 0 standing for a normal return. Only int is
// caught, so an exception of another type leaves the helper and fails the calling test instead of
// being mistaken for a refusal.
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

// Scans in registration order and returns the first match, so for an overloaded name it yields the
// earliest overload. Returns nullptr when the type has no method of that name.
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
    // The box holds a pointer to the new object, not the object itself, so its type is the class's
    // pointer type.
    EXPECT_EQ(out.GetType(), DescriptorOf<CTwoConstructors>()->GetPointerType());
    auto* pObject = Unbox<CTwoConstructors*>(out);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->m_nChosen, 1);  // the extra argument is ignored, registration order breaks the tie
    EXPECT_EQ(pObject->m_pA, &a);
    // No allocator was passed, so the caller owns the object and releases it with plain delete.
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

    // Counterpart to the refusals: the same class with an exact A pointer is created, so the 1s
    // above come from the argument lists and not from a class that can never be built.
    CValue out;
    DescriptorOf<COneConstructor>()->CreateInstance(Arguments({Boxed(&a)}), nullptr, out);
    delete Unbox<COneConstructor*>(out);
}

TEST(Binders, AllocatorGetsEveryInstanceAndAThrowingConstructorsMemoryBack)
{
    // The arena supplies the memory and the record does the counting. Both are declared before the
    // allocator that refers to them, so they outlive it.
    Engine::CBlockList arena(1024, alignof(std::max_align_t));
    Engine::CAllocationRecord record;
    record.pArena = &arena;
    Engine::CCountingAllocator allocator(&record);

    CValue out;
    EXPECT_THROW(DescriptorOf<CThrowing>()->CreateInstance(CValueList(), &allocator, out), std::runtime_error);
    // nAllocations is a net count: the block for CThrowing was taken and returned, which brings it
    // back to 0. The box is left empty because no object came to exist.
    EXPECT_EQ(record.nAllocations, 0);
    EXPECT_EQ(arena.GetLiveCount(), 0);
    EXPECT_TRUE(out.IsEmpty());

    DescriptorOf<CWidget>()->CreateInstance(CValueList(), &allocator, out);
    EXPECT_EQ(record.nAllocations, 1);
    // Unlike the net count, the requested bytes only add up: the failed CThrowing request stays in
    // the sum although its block went back. That also proves the throwing constructor did get its
    // memory from this allocator.
    EXPECT_EQ(record.nBytesRequested, sizeof(CThrowing) + sizeof(CWidget));
    EXPECT_EQ(arena.GetLiveCount(), 1);
    CWidget* pWidget = Unbox<CWidget*>(out);
    // The memory belongs to the allocator, so delete must not be used. The destructor runs first,
    // while the storage is still valid, and only then does the block go back.
    pWidget->~CWidget();
    DeallocateInstance(pWidget, &allocator);
    EXPECT_EQ(record.nAllocations, 0);
}

TEST(Binders, PointerDescriptorConstructorBoxesNull)
{
    // Creating an instance of a pointer type makes a pointer, not something for it to point at:
    // the result is a null of exactly that pointer type, for the const and the non-const variant
    // alike.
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
    // The object is returned as its base class, yet still reports CWidget as its own type.
    EXPECT_EQ(pObject->GetType(), TypeNodeOf<CWidget>());
    delete pObject;
    // CWidget has no A base, so the request ends in the same int 1 that a failed constructor
    // choice throws. FAIL covers the case where nothing is thrown.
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
    // The property's two accessors come first because registering a property adds its setter and
    // then its getter to the ordinary method list. The checks on indexes 0 and 1 below rest on
    // this order.
    EXPECT_EQ(names, (std::vector<std::string>{"SetAngle", "GetAngle", "Both", "OnlyMutable", "OnlyConst", "Add",
                                               "Tick"}));  // "Tick" was registered twice
    ASSERT_EQ(pWidget->GetProperties().size(), 1u);
    const CProperty* pAngle = pWidget->GetProperties()[0];
    EXPECT_STREQ(pAngle->GetName().CStr(), "Angle");
    // These compare addresses: the property refers to the very method objects in the class's list,
    // not to copies of them.
    EXPECT_EQ(pAngle->GetSetter(), pWidget->GetMethods()[0]);
    EXPECT_EQ(pAngle->GetGetter(), pWidget->GetMethods()[1]);
    EXPECT_EQ(pAngle->GetValueType(), DescriptorOf<float>());
    ASSERT_EQ(pAngle->GetSetter()->GetParameters().size(), 1u);
    EXPECT_STREQ(pAngle->GetSetter()->GetParameters()[0]->name.CStr(), "value");
    // A setter returns nothing, which is expressed as the root type rather than as a null result
    // type.
    EXPECT_EQ(pAngle->GetSetter()->GetResultType(), GetRootType());

    // Another binder with SetAngle's signature: the registrar keeps and returns the first.
    CTypeRegistry& registry = Registry();
    using Binder = CMethodBinder<CWidget, void, float>;
    // SetAngle is not const, so only the modifying function is supplied and the other function
    // slot stays null.
    CMethod* pAgain = registry.Carve<Binder>(&registry, CString("SetAngle"), pWidget, GetRootType(),
                                             MakeParameters<float>({"value"}), nullptr,
                                             &Binder::CallMutable<&CWidget::SetAngle>);
    // The return value matters: for a duplicate it is the method already registered, not the one
    // passed in. Code that goes on using its own pointer would hold a method that is not in the
    // class's list.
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
    // Reading through a pointer to const works because the getter can be called on a const object.
    // Compare the CShape getter further down, which cannot.
    pAngle->GetValue(out, Boxed(static_cast<const CWidget*>(&widget)));
    EXPECT_EQ(UnboxFloat(out), 0.25f);
    EXPECT_THROW(pAngle->SetValue(Boxed(&widget), Boxed(1.0)), Engine::CException);  // a double is no float
}

// Records how many arguments each form was given.
class CCountingMethod final : public CMethod {
public:
    // Declares no parameters and a root result, although the property it serves has a float value.
    // The property therefore has to decide by itself how many arguments to pass.
    CCountingMethod(CTypeRegistry* pRegistry, std::vector<int>* pLog)
        : CMethod(pRegistry, CString("X"), DescriptorOf<CWidget>(), GetRootType(), {}), m_pLog(pLog)
    {
    }
    CValue& Invoke(CValue& out, const CValue&, const CValueList& args) const override
    {
        // The hundreds digit names the form and the rest is the argument count: Invoke with one
        // argument logs 101.
        m_pLog->push_back(100 + static_cast<int>(args.Size()));
        return out;
    }
    CValue& InvokeConst(CValue& out, const CValue&, const CValueList& args) const override
    {
        // InvokeConst logs from 200 upward, so a call with no arguments gives 200 and cannot be
        // confused with a modifying call.
        m_pLog->push_back(200 + static_cast<int>(args.Size()));
        return out;
    }

private:
    // Not owned. The vector belongs to the test and must outlive the method; both methods of a
    // test can share it, which also records the order of their calls.
    std::vector<int>* m_pLog;
};

TEST(Binders, GetValueUsesTheConstFormWithNoArgumentsAndSetValueTheModifyingFormWithOne)
{
    std::vector<int> log;
    CTypeRegistry& registry = Registry();
    // The setter and the getter are of the same class and write to the same log, so only the
    // logged numbers tell which form the property used.
    CCountingMethod setter(&registry, &log);
    CCountingMethod getter(&registry, &log);
    CProperty property(&registry, &setter, &getter, DescriptorOf<CWidget>(), DescriptorOf<float>(), CString("X"));
    CWidget widget;
    CValue out;
    property.GetValue(out, Boxed(&widget));
    property.SetValue(Boxed(&widget), Boxed(1.0f));
    // 200 is GetValue calling the const form without arguments, 101 is SetValue calling the
    // modifying form with the new value as its single argument.
    EXPECT_EQ(log, (std::vector<int>{200, 101}));
}

TEST(Binders, ConstOrNonConstMemberFunctionByObjectForm)
{
    CWidget widget;
    CPlainValue plain;
    const CValue pointer = Boxed(&widget);
    const CValue constPointer = Boxed(static_cast<const CWidget*>(&widget));
    const CValue value = Boxed(plain);
    // Stands for a CInvokeNotImplementedException in the table. It has to differ from the numbers
    // 1 to 4 that the member functions return.
    constexpr int kNotImplemented = -1;
    // For a boxed pointer the constness of the pointee decides and the calling form changes
    // nothing: OnlyMutable gives 3 through a plain pointer even in the const form, and is refused
    // through a const pointer in both. For an object held by value the form decides: InvokeConst
    // cannot reach OnlyMutable, Invoke can. Where a const function exists it is preferred, so Both
    // gives 1 in every row.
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
        // The rows point at the three local boxes, so comparing addresses is enough to tell the
        // by-value row, whose methods belong to CPlainValue, from the two CWidget rows.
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
                // Only the missing-function case becomes a table value. A conversion error would
                // escape and fail the test, since each target here is of a suitable class.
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
    // The two refusals differ in kind: one value for two parameters means the binder cannot serve
    // the call at all, while the right count with a float in place of an int fails in the
    // conversion of that argument.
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
    // Still the single tick from the valid call, so none of the refused calls reached this widget.
    EXPECT_EQ(widget.m_nTicks, 1);
}

TEST(Binders, FactoryMemoryComesFromTheAllocatorAndGoesBackToIt)
{
    // No memory: no object, a null pointer of the class's pointer type.
    CRecordingAllocator none;
    // Makes the allocator hand out no memory. The request is still recorded, which is how the size
    // check below can see it.
    none.bNone = true;
    CValue out;
    DescriptorOf<M>()->CreateInstance(CValueList(), &none, out);
    EXPECT_EQ(out.GetType(), DescriptorOf<M>()->GetPointerType());
    // Running out of memory is not reported by an exception: the box is typed but its pointer is
    // null, so callers have to test the pointer and not just whether the box is empty.
    EXPECT_EQ(out.GetHolder()->GetPointer(), nullptr);
    EXPECT_EQ(none.sizes, std::vector<std::size_t>{sizeof(M)});
    EXPECT_TRUE(none.freed.empty());

    // A throwing constructor: the very block goes back, the result stays as it was.
    CRecordingAllocator allocator;
    CValue untouched;
    EXPECT_THROW(DescriptorOf<CThrowing>()->CreateInstance(CValueList(), &allocator, untouched), std::runtime_error);
    ASSERT_EQ(allocator.blocks.size(), 1u);
    // Both lists hold addresses, so equality means that the one block taken is exactly the one
    // returned.
    EXPECT_EQ(allocator.freed, allocator.blocks);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(Binders, FactoryArgumentsAreConvertedBeforeAnyMemoryIsTaken)
{
    // Create is called on the constructor itself to get past constructor choice. CreateInstance
    // would reject these arguments with the int 1 before any conversion was tried.
    const CConstructor* pConstructor = DescriptorOf<COneConstructor>()->GetConstructors()[0];
    CUnrelated unrelated;
    CRecordingAllocator allocator;
    for (const CValue& wrong : {Boxed(1.5f), Boxed(&unrelated), CValue()}) {
        CValue out;
        EXPECT_EQ(ErrorOf([&] { pConstructor->Create(out, Arguments({wrong}), &allocator); }), "Unable to convert");
        EXPECT_TRUE(out.IsEmpty());
    }
    // No size was ever requested across the three failures. Converting first means a bad argument
    // leaves no block to give back.
    EXPECT_TRUE(allocator.sizes.empty());
    // Too few values are refused as an invocation the binder cannot serve.
    CValue out;
    EXPECT_THROW(pConstructor->Create(out, CValueList(), &allocator), CInvokeNotImplementedException);

    // Values beyond the parameters are ignored.
    A a;
    DescriptorOf<COneConstructor>()->CreateInstance(Arguments({Boxed(&a), Boxed(5), Boxed(2.0f)}), &allocator, out);
    COneConstructor* pObject = Unbox<COneConstructor*>(out);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->m_pA, &a);
    // The object sits at the very start of its block, so its own address is what has to be handed
    // back to the allocator.
    EXPECT_EQ(allocator.blocks, std::vector<void*>{pObject});
    pObject->~COneConstructor();
    DeallocateInstance(pObject, &allocator);
}

TEST(Binders, DestroyingABinderGivesItsParametersAndItselfBack)
{
    CTypeRegistry& registry = Registry();
    // The three binders are given this same type although they construct different classes. That
    // does no harm here, since the test only creates and destroys the binders and never calls
    // them.
    CType* pType = DescriptorOf<CTwoConstructors>();
    const struct {
        std::function<CConstructor*()> make;
        std::int32_t nParameters;
    } cases[] = {
        {[&]() -> CConstructor* { return registry.Carve<CClassConstructor<CWidget>>(&registry, pType,
                                                                                    MakeParameters<>({})); },
         0},
        {[&]() -> CConstructor* {
             return registry.Carve<CClassConstructor<COneConstructor, A*>>(&registry, pType, MakeParameters<A*>({"pA"}));
         },
         1},
        {[&]() -> CConstructor* {
             return registry.Carve<CClassConstructor<CTwoConstructors, A*, B*>>(&registry, pType,
                                                                                MakeParameters<A*, B*>({"pA", "pB"}));
         },
         2},
    };
    for (const auto& c : cases) {
        CConstructor* pBinder = c.make();
        ASSERT_EQ(static_cast<std::int32_t>(pBinder->GetParameters().size()), c.nParameters);
        // Taken after the binder and its parameters exist, so the difference shows only what
        // Destroy releases.
        const std::int32_t nLive = registry.GetArena().GetLiveCount();
        registry.Destroy(pBinder);
        // Each parameter counts as one live block and the binder as one more: with two parameters
        // the live count must drop by 3, with none by 1.
        EXPECT_EQ(registry.GetArena().GetLiveCount(), nLive - c.nParameters - 1) << c.nParameters;
    }
}

TEST(Binders, ConstructorVisitOfTheBasesStopsOnFalse)
{
    const CConstructor* pConstructor = DescriptorOf<M>()->GetConstructors()[0];
    std::vector<const CMetaObject*> visited;
    // Visits the first constructors of M's bases, P before Q. The result is true when the visitor
    // never asked to stop.
    EXPECT_TRUE(pConstructor->VisitBaseMembers([&](const CMetaObject& member) {
        visited.push_back(&member);
        return true;
    }));
    EXPECT_EQ(visited, (std::vector<const CMetaObject*>{DescriptorOf<P>()->GetConstructors()[0],
                                                        DescriptorOf<Q>()->GetConstructors()[0]}));
    visited.clear();
    // Returning false ends the visit at once: P's constructor has been seen, Q's has not, and the
    // false is passed on to the caller.
    EXPECT_FALSE(pConstructor->VisitBaseMembers([&](const CMetaObject& member) {
        visited.push_back(&member);
        return false;
    }));
    EXPECT_EQ(visited, std::vector<const CMetaObject*>{DescriptorOf<P>()->GetConstructors()[0]});
}

TEST(Binders, DuplicateMethodsAreDroppedAndOverloadsKept)
{
    const CType* pShape = DescriptorOf<CShape>();
    std::vector<const CMethod*> setScale;
    std::vector<const CMethod*> moveBy;
    for (const CMethod* pMethod : pShape->GetMethods()) {
        if (pMethod->GetName().EqualsCStr("SetScale"))
            setScale.push_back(pMethod);
        if (pMethod->GetName().EqualsCStr("MoveBy"))
            moveBy.push_back(pMethod);
    }
    ASSERT_EQ(setScale.size(), 1u);
    // SetScale is registered once directly and once through its property. The earlier one stays
    // and the property takes it as its setter, so there is a single method object for both uses.
    EXPECT_EQ(setScale[0], pShape->GetMethods()[0]);  // the method registered before the property
    EXPECT_STREQ(setScale[0]->GetParameters()[0]->name.CStr(), "value");
    ASSERT_EQ(pShape->GetProperties().size(), 3u);
    EXPECT_EQ(pShape->GetProperties()[0]->GetSetter(), setScale[0]);
    // Same name but different parameter types, float and CVector2, so neither is a duplicate. They
    // keep their registration order, which makes the float overload the one a lookup by name finds
    // first.
    ASSERT_EQ(moveBy.size(), 2u);
    EXPECT_EQ(moveBy[0]->GetParameters()[0]->pType, DescriptorOf<float>());
    EXPECT_EQ(moveBy[1]->GetParameters()[0]->pType, DescriptorOf<CVector2>());
}

TEST(Binders, SettersLeaveTheResultEmptyAndGettersBoxTheWholeValue)
{
    CShape shape;
    const CValue target = Boxed(&shape);
    const CMethod* pSetTint = MethodNamed(DescriptorOf<CShape>(), "SetTint");
    // Starts out filled so that the emptiness checked below proves that the call cleared the box,
    // and not merely that it left it alone.
    CValue out = Boxed(3);
    pSetTint->Invoke(out, target, Arguments({Boxed(CVector4{1.0f, 2.0f, 3.0f, 4.0f})}));
    EXPECT_TRUE(out.IsEmpty());
    // An empty box reports the root type rather than a null type.
    EXPECT_EQ(out.GetType(), GetRootType());

    // The getter takes no parameters, so the surplus 7 is ignored, just as surplus constructor
    // arguments are.
    MethodNamed(DescriptorOf<CShape>(), "GetTint")->Invoke(out, target, Arguments({Boxed(7)}));
    EXPECT_TRUE(out.IsInRoom());
    EXPECT_EQ(Unbox<CVector4>(out), (CVector4{1.0f, 2.0f, 3.0f, 4.0f}));

    const CProperty* pOffset = DescriptorOf<CShape>()->GetProperties()[1];
    pOffset->SetValue(target, Boxed(CVector2{0.5f, -0.5f}));
    pOffset->GetValue(out, target);
    EXPECT_EQ(Unbox<CVector2>(out), (CVector2{0.5f, -0.5f}));
}

TEST(Binders, RefusedArgumentsAndTargetsNeverReachTheMember)
{
    CShape shape;
    CUnrelated unrelated;
    const CMethod* pSetScale = MethodNamed(DescriptorOf<CShape>(), "SetScale");
    const CMethod* pSetOffset = MethodNamed(DescriptorOf<CShape>(), "SetOffset");
    const CMethod* pGetScale = MethodNamed(DescriptorOf<CShape>(), "GetScale");
    // Each row has one fault, in either the target or the argument, so the error can be traced to
    // it. Note the by-value rows: a CShape held by value is refused as a target, whereas the
    // CPlainValue in an earlier test was accepted.
    const struct {
        const char* pCase;
        const CMethod* pMethod;
        CValue target;
        CValueList arguments;
    } cases[] = {
        {"int for float", pSetScale, Boxed(&shape), Arguments({Boxed(2)})},
        {"CVector3 for CVector2", pSetOffset, Boxed(&shape), Arguments({Boxed(CVector3{})})},
        {"empty argument", pSetScale, Boxed(&shape), Arguments({CValue()})},
        {"null target", pSetScale, Boxed(static_cast<CShape*>(nullptr)), Arguments({Boxed(2.0f)})},
        {"null const target", pGetScale, Boxed(static_cast<const CShape*>(nullptr)), CValueList()},
        {"object held by value", pSetScale, Boxed(shape), Arguments({Boxed(2.0f)})},
        {"object held by value, getter", pGetScale, Boxed(shape), CValueList()},
        {"number as target", pSetScale, Boxed(1.0f), Arguments({Boxed(2.0f)})},
        {"empty target", pSetScale, CValue(), Arguments({Boxed(2.0f)})},
        {"unrelated class", pSetScale, Boxed(&unrelated), Arguments({Boxed(2.0f)})},
    };
    for (const auto& c : cases) {
        // The const form has to refuse exactly as the modifying one does, even for a setter: the
        // target and arguments are rejected with the conversion error in both.
        for (const bool bConstForm : {false, true}) {
            CValue out;
            EXPECT_EQ(ErrorOf([&] {
                          if (bConstForm)
                              c.pMethod->InvokeConst(out, c.target, c.arguments);
                          else
                              c.pMethod->Invoke(out, c.target, c.arguments);
                      }),
                      "Unable to convert")
                << c.pCase << (bConstForm ? " (const form)" : "");
            EXPECT_TRUE(out.IsEmpty()) << c.pCase;
        }
    }
    EXPECT_EQ(shape.m_nSets, 0);
}

TEST(Binders, ADerivedTargetReachesTheBaseMemberAtItsOffset)
{
    CFramedShape framed;
    // Precondition of the test: the CShape part must not start at the object's own address, or a
    // missing pointer adjustment would go unnoticed.
    ASSERT_NE(static_cast<void*>(static_cast<CShape*>(&framed)), static_cast<void*>(&framed));
    const CMethod* pSetScale = MethodNamed(DescriptorOf<CShape>(), "SetScale");
    CValue out;
    pSetScale->Invoke(out, Boxed(&framed), Arguments({Boxed(2.0f)}));
    EXPECT_EQ(framed.m_fScale, 2.0f);
    // The box now names P, a sibling base that is not related to CShape itself. The call has to
    // find the complete object first and reach its CShape part from there.
    pSetScale->Invoke(out, Boxed(static_cast<P*>(&framed)), Arguments({Boxed(3.0f)}));
    EXPECT_EQ(framed.m_fScale, 3.0f);
    // A write through an unadjusted pointer would land in this part, at the start of the object.
    EXPECT_EQ(framed.m_nP, 5);  // the primary base part is untouched
    DescriptorOf<CShape>()->GetProperties()[0]->GetValue(out, Boxed(&framed));
    EXPECT_EQ(UnboxFloat(out), 3.0f);
    // The getter is no const member: a read-only target has no member to call.
    EXPECT_THROW(DescriptorOf<CShape>()->GetProperties()[0]->GetValue(
                     out, Boxed(static_cast<const CFramedShape*>(&framed))),
                 CInvokeNotImplementedException);
}

TEST(Binders, TypedCreationChecksTheTypeBeforeCreatingAnything)
{
    CRecordingAllocator allocator;
    try {
        CreateInstanceOf<Q>(DescriptorOf<CWidget>(), CValueList(), &allocator);
        FAIL() << "an unrelated class was created";
    } catch (int n) {
        EXPECT_EQ(n, 1);
    }
    // The mismatch was found from the types alone, so the allocator was never asked for memory and
    // nothing needs undoing.
    EXPECT_TRUE(allocator.sizes.empty());
    // A null type is reported by an exception with a message, unlike the int thrown for an
    // unrelated class.
    EXPECT_EQ(ErrorOf([] { CreateInstanceOf<Q>(nullptr, CValueList()); }),
              "Engine::Reflection::CreateInstanceAs(...) : FAILED : No type given");

    // An M asked for as a Q: the Q part of the new M, from the allocator.
    Q* pQ = CreateInstanceOf<Q>(DescriptorOf<M>(), CValueList(), &allocator);
    ASSERT_NE(pQ, nullptr);
    // The Q pointer lies inside the new object, not at its start. The cast recovers the M, whose
    // address is the one the allocator handed out.
    M* pM = Engine::DynamicCast<M>(pQ);
    ASSERT_NE(pM, nullptr);
    EXPECT_EQ(pQ, static_cast<Q*>(pM));
    EXPECT_NE(static_cast<void*>(pQ), static_cast<void*>(pM));
    EXPECT_EQ(allocator.blocks, std::vector<void*>{pM});
    // Destruction and release both go through pM: passing pQ to the allocator would name an
    // address it never gave out.
    pM->~M();
    DeallocateInstance(pM, &allocator);
}

}  // namespace
