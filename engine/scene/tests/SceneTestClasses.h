#pragma once
// Scene classes registered by this test program's static initialisers.

#include <cstdint>
#include <new>
#include <vector>

#include "engine/core/String.h"
#include "engine/reflection/Type.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/ObjectArena.h"
#include "engine/scene/SceneAttributes.h"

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

// Constructs a T in the arena through the arena allocator; nobody owns it yet.
template <class T>
T* NewIn(Engine::Scene::CObjectArena& arena)
{
    Engine::Scene::CArenaAllocator allocator(&arena);
    return new (allocator.Allocate(sizeof(T))) T(CCreationParams{&arena, nullptr});
}

}  // namespace SceneTest
