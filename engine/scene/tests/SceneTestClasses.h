#pragma once
// Scene classes registered by this test program's static initialisers.

#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/MemFile.h"
#include "engine/core/String.h"
#include "engine/reflection/Type.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/Controller.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/ObjectArena.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/SceneSerialize.h"

namespace SceneTest {

using Engine::Scene::CAnimatable;
using Engine::Scene::CCreationParams;
using Engine::Scene::CReferenceTarget;

// A node-less interface; its registration names float as its value type.
struct ITestFloatValue {};

// Float properties "A" and "B"; counts the setter calls of all instances.
class CTestAnimatable : public CAnimatable, public ITestFloatValue {
    QV_CLASS_TYPE_NODE(CTestAnimatable, CAnimatable)
public:
    explicit CTestAnimatable(const CCreationParams& params) : CAnimatable(params) { CreateParamControllers(); }

    void SetA(float fValue)
    {
        ++s_nSetCalls;
        m_fA = fValue;
    }
    float GetA() const { return m_fA; }
    void SetB(float fValue)
    {
        ++s_nSetCalls;
        m_fB = fValue;
    }
    float GetB() const { return m_fB; }

    static inline int s_nSetCalls = 0;
    float m_fA = 0.0f;
    float m_fB = 0.0f;
};

class CTestDerived : public CTestAnimatable {
    QV_CLASS_TYPE_NODE(CTestDerived, CTestAnimatable)
public:
    using CTestAnimatable::CTestAnimatable;
};

// Animatable, without properties, related to the classes above only through CAnimatable.
class CTestUnrelated : public CAnimatable {
    QV_CLASS_TYPE_NODE(CTestUnrelated, CAnimatable)
public:
    using CAnimatable::CAnimatable;
};

// A scene object that is not animatable, with a constructor of the scene classes' form.
class CTestNotAnimatable : public CReferenceTarget {
    QV_CLASS_TYPE_NODE(CTestNotAnimatable, CReferenceTarget)
public:
    using CReferenceTarget::CReferenceTarget;
};

// Derived from the value type attribute: a different attribute to the searches.
class CTestDerivedValueTypeAttribute : public Engine::Scene::CValueTypeAttribute {
    QV_CLASS_TYPE_NODE(CTestDerivedValueTypeAttribute, Engine::Scene::CValueTypeAttribute)
public:
    using CValueTypeAttribute::CValueTypeAttribute;
};

// Logs the messages it is sent with its arena's live count at the time, answers a code the test sets, and can
// leave the sender on a given message.
class CRecorder : public CAnimatable {
    QV_CLASS_TYPE_NODE(CRecorder, CAnimatable)
public:
    struct CEntry {
        CReferenceTarget* pFrom;
        int nMessage;
        std::int32_t nLiveCount;
    };

    using CAnimatable::CAnimatable;
    ~CRecorder() override
    {
        if (m_pDestroyed != nullptr)
            ++*m_pDestroyed;
    }

    int NotifyRefChanged(CReferenceTarget* pFrom, int nMessage) override
    {
        m_log.push_back({pFrom, nMessage, GetObjectArena() != nullptr ? GetObjectArena()->GetLiveCount() : -1});
        if (nMessage == m_nLeaveOn)
            RemoveReference(pFrom);
        return m_nAnswer;
    }
    Engine::CString GetName() const override { return m_name; }

    // The messages alone, in order.
    std::vector<int> Messages() const
    {
        std::vector<int> messages;
        for (const CEntry& entry : m_log)
            messages.push_back(entry.nMessage);
        return messages;
    }

    std::vector<CEntry> m_log;
    int m_nAnswer = Engine::Scene::kRefResultContinue;
    int m_nLeaveOn = 0;
    int* m_pDestroyed = nullptr;
    Engine::CString m_name;
};

// A float controller whose value is a function of time the test sets. Static below two keys; key times given in
// m_keyTimes count as its keys. Records what it is set and shifted by, and announces every such change.
class CTestFloatController : public Engine::Scene::CController, public Engine::Scene::IFloatController {
    QV_CLASS_TYPE_NODE(CTestFloatController, Engine::Scene::CController)
public:
    using CController::CController;

    int GetNumKeys() const override { return m_keyTimes.empty() ? m_nKeys : static_cast<int>(m_keyTimes.size()); }
    double* GetKeyTimeRef(int nKey) override
    {
        return nKey >= 0 && nKey < static_cast<int>(m_keyTimes.size()) ? &m_keyTimes[static_cast<std::size_t>(nKey)]
                                                                        : nullptr;
    }
    void GetValue(double dTime, Engine::Reflection::CValue& out) override
    {
        ++m_nGets;
        Engine::Reflection::Box(out, m_value(dTime));
    }
    void SetValue(double dTime, const Engine::Reflection::CValue& value, bool) override
    {
        m_sets.push_back({dTime, Engine::Reflection::Unbox<float>(value)});
        Changed();
    }
    void ApplyValueDelta(const Engine::Reflection::CValue& delta, CAnimatable*, int) override
    {
        m_deltas.push_back(Engine::Reflection::Unbox<float>(delta));
        Changed();
    }
    void ScaleKeyValues(Engine::Scene::CVisitedSet& visited, const Engine::Geometry::CVector3& factors) override
    {
        if (visited.Insert(this))
            m_scales.push_back(factors.x);
    }
    void Changed()
    {
        ++m_nChanges;
        NotifyDependents(Engine::Scene::kRefMessageChanged, true);
    }

    std::function<float(double)> m_value = [](double) { return 0.0f; };
    int m_nKeys = 2;
    std::vector<double> m_keyTimes;
    int m_nGets = 0;
    int m_nChanges = 0;
    std::vector<std::pair<double, float>> m_sets;
    std::vector<float> m_deltas;
    std::vector<float> m_scales;
};

// A controller whose class names no value type.
class CTestUntypedController : public Engine::Scene::CController {
    QV_CLASS_TYPE_NODE(CTestUntypedController, Engine::Scene::CController)
public:
    using CController::CController;
    void GetValue(double, Engine::Reflection::CValue&) override {}
    void SetValue(double, const Engine::Reflection::CValue&, bool) override {}
    void ApplyValueDelta(const Engine::Reflection::CValue&, CAnimatable*, int) override {}
};

// Constructs a T in the arena through the arena allocator; nobody owns it yet.
template <class T>
T* NewIn(Engine::Scene::CObjectArena& arena)
{
    Engine::Scene::CArenaAllocator allocator(&arena);
    return new (allocator.Allocate(sizeof(T))) T(CCreationParams{&arena, nullptr});
}

// A float key record.
inline Engine::Scene::CFloatKey FloatKey(double dTime, float fValue, std::uint32_t nFlags = 0)
{
    Engine::Scene::CFloatKey key;
    key.dTime = dTime;
    key.nFlags = nFlags;
    key.fValue = fValue;
    return key;
}

// A key time map that adds a constant.
class CShiftMap final : public Engine::Scene::CKeyTimeMap {
public:
    explicit CShiftMap(double dShift) : m_dShift(dShift) {}
    double MapTime(double dTime) const override { return dTime + m_dShift; }

private:
    double m_dShift;
};

using CBytes = std::vector<std::uint8_t>;

// What a memory file holds.
inline CBytes BytesOf(CMemFile& file)
{
    return CBytes(file.GetData(), file.GetData() + file.GetSize());
}

// An object's reference and body as written, with the arena's object table emptied afterwards.
inline CBytes WriteObject(CAnimatable& object)
{
    CMemFile file;
    CArchive ar(&file, true);
    Engine::Scene::WriteObjectRef(ar, &object, Engine::Scene::kSceneVersion);
    object.GetArena()->ClearObjects();
    return BytesOf(file);
}

// An object reference read from the bytes into the arena, which must use every byte.
inline Engine::CRefPtr<CAnimatable> ReadObject(Engine::Scene::CObjectArena& arena, const CBytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    Engine::CRefPtr<CAnimatable> object =
        Engine::Scene::ReadObjectByClassName(ar, Engine::Scene::kSceneVersion, {&arena, nullptr});
    EXPECT_EQ(ar.GetBytesLeft(), 0);
    arena.ClearObjects();
    return object;
}

// A test's arena and the objects it made there: each is detached from everything when the test ends, so that
// links between them do not keep them alive past the arena.
class CSceneFixture : public ::testing::Test {
protected:
    // A new T in the arena, kept until the test ends.
    template <class T>
    Engine::CRefPtr<T> Make()
    {
        Engine::CRefPtr<T> object(NewIn<T>(m_arena));
        m_objects.push_back(object);
        return object;
    }

    // A new controller of class T holding exactly these keys, in this order.
    template <class T>
    Engine::CRefPtr<T> Keyed(const std::vector<Engine::Scene::CFloatKey>& keys)
    {
        Engine::CRefPtr<T> controller = Make<T>();
        controller->RemoveKeys(0);
        for (const Engine::Scene::CFloatKey& key : keys)
            controller->AddKeyRecord(key);
        return controller;
    }

    void TearDown() override
    {
        for (const Engine::CRefPtr<CAnimatable>& object : m_objects)
            object->DeleteAllReferences();
    }

    Engine::Scene::CObjectArena m_arena;
    std::vector<Engine::CRefPtr<CAnimatable>> m_objects;
};

}  // namespace SceneTest
