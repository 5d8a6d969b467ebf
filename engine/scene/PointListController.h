#pragma once
// A whole list of 2D points with their control vectors animated at once: each key holds a complete list, and
// between two keys every number of the list is blended with an ease in and out.

#include <vector>

#include "engine/core/Vector.h"
#include "engine/reflection/ValueOperations.h"
#include "engine/scene/KeyTable.h"

namespace Engine::Scene {

struct CVector2PointWithControlsKey : CKeyHead {
    // A point and its four control vectors: ten numbers, blended and added one by one.
    struct CPointWithControls {
        static constexpr int kNumbers = 10;
        Geometry::CVector2 vectors[5];

        float& operator[](int i) { return i % 2 == 0 ? vectors[i / 2].x : vectors[i / 2].y; }
        float operator[](int i) const { return i % 2 == 0 ? vectors[i / 2].x : vectors[i / 2].y; }
        // Every number exactly equal (so a NaN is equal to nothing).
        bool operator==(const CPointWithControls& other) const;
    };
    // The controller's value: a whole list.
    using CVector2PointWithControlsValue = std::vector<CPointWithControls>;

    CVector2PointWithControlsValue values;
};

using CPointWithControls = CVector2PointWithControlsKey::CPointWithControls;
using CPointList = CVector2PointWithControlsKey::CVector2PointWithControlsValue;

// a + (b - a) × g, entry by entry, as long as a; b's entries pair up to the shorter list, a's beyond it stay.
CPointList BlendPointLists(const CPointList& a, const CPointList& b, float g);
// a + b (or a - b), as long as a; entries missing from b count as zero.
CPointList CombinePointLists(const CPointList& a, const CPointList& b, bool bSubtract);

// The point list as a registered value type: equal when every entry is; added and subtracted entry by entry; no
// order, no product, no quotient.
class CPointListComparer final : public Reflection::CComparer {
public:
    bool Equal(const Reflection::CValue& a, const Reflection::CValue& b) const override;
    // CComparisonOperatorNotSupportedException.
    bool LessOrEqual(const Reflection::CValue& a, const Reflection::CValue& b) const override;
};
class CPointListCalculator final : public Reflection::CCalculator {
public:
    Reflection::CValue& Add(Reflection::CValue& result, const Reflection::CValue& a,
                            const Reflection::CValue& b) const override;
    Reflection::CValue& Subtract(Reflection::CValue& result, const Reflection::CValue& a,
                                 const Reflection::CValue& b) const override;
    // CCalculationNotPermittedException.
    Reflection::CValue& Multiply(Reflection::CValue& result, const Reflection::CValue& a,
                                 const Reflection::CValue& b) const override;
    Reflection::CValue& Divide(Reflection::CValue& result, const Reflection::CValue& a,
                               const Reflection::CValue& b) const override;
};

// Each key's count of entries, then the entries (ten floats each); a count the bytes left cannot hold fails.
template <>
struct CKeyTraits<CVector2PointWithControlsKey> {
    static constexpr int kStoredBytes = 16;
    static void SerializePayload(CArchive& ar, CVector2PointWithControlsKey& key, std::uint32_t nVersion);
    // An empty list at the record's time, with its flags.
    static CVector2PointWithControlsKey FromRecord(const CFloatKey& record);
    static float* Value(CVector2PointWithControlsKey&) { return nullptr; }
};

// Hangs under CController among the class nodes, so it does not convert to the keyed bases.
class CVector2PointWithControlsListCtrl : public CKeyTableCtrl<CVector2PointWithControlsKey>,
                                          public ISupportGetORTControllerValue {
    QV_CLASS_TYPE_NODE(CVector2PointWithControlsListCtrl, CController)
    QV_SCENE_REGISTRATION
public:
    // No keys.
    explicit CVector2PointWithControlsListCtrl(const CCreationParams& params);

    void GetTypedValue(double dTime, Reflection::CValue& out) override;
    // The time mapped by the out-of-range types.
    void GetValueWithORT(double dTime, Reflection::CValue& out) override;
    // As many zero entries as the first key's list; an empty list without keys.
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void GetDerivativeWithORT(double dTime, Reflection::CValue& out) override;
    // Adds the delta list to the list of every key, or of the selected keys when a context is given.
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;
    // Then an empty chunk of its own.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    // Key nKey's list becomes a copy of values; nothing for an index outside the table.
    virtual void SetKeyValues(int nKey, const CPointList& values);

    // The keys around the time blended with an ease in and out; the end key's list outside the keys.
    CPointList ListEval(double dTime) const;

protected:
    void SetKeyPayload(CVector2PointWithControlsKey& key, const Reflection::CValue& value) override;
};

}  // namespace Engine::Scene
