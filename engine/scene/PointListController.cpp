/*
 * Animates a list of points as one value. ListEval finds the two keys around a time and blends
 * their lists, and the getters box the result. The list helpers do the arithmetic for both the
 * controller and the calculator, which lets a boxed difference be added back to the keys through
 * ApplyValueDelta. Throughout, the first operand sets the length of a result, so lists of
 * different lengths can be mixed without an index leaving either one.
 */
#include "engine/scene/PointListController.h"

#include <algorithm>

#include "engine/core/ValueHelpers.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/ReflectionException.h"

namespace Engine::Scene {

namespace {

// The bytes of one stored entry.
constexpr int kEntryBytes = CPointWithControls::kNumbers * 4;

}  // namespace

bool CPointWithControls::operator==(const CPointWithControls& other) const
{
    // Index i picks x when even and y when odd of vectors[i / 2], so 7 is the y of vectors[3].
    // Serialization uses the same numbering, which makes it part of the stored layout.
    for (int i = 0; i < kNumbers; ++i) {
        if ((*this)[i] != other[i])
            return false;
    }
    return true;
}

CPointList BlendPointLists(const CPointList& a, const CPointList& b, float g)
{
    // Copying a first fixes the length and fills the entries that have no partner. With three
    // entries in a, two in b and g = 0.5, the first two become averages and the third stays as in
    // a. Extra entries of b do not appear, even at g = 1.
    CPointList result(a);
    const std::size_t nPaired = std::min(a.size(), b.size());
    for (std::size_t j = 0; j < nPaired; ++j) {
        for (int i = 0; i < CPointWithControls::kNumbers; ++i)
            result[j][i] = a[j][i] + (b[j][i] - a[j][i]) * g;
    }
    return result;
}

CPointList CombinePointLists(const CPointList& a, const CPointList& b, bool bSubtract)
{
    // Entries of b past the end of a are dropped: one entry combined with three gives one.
    CPointList result(a);
    const std::size_t nPaired = std::min(a.size(), b.size());
    for (std::size_t j = 0; j < nPaired; ++j) {
        for (int i = 0; i < CPointWithControls::kNumbers; ++i)
            result[j][i] = bSubtract ? a[j][i] - b[j][i] : a[j][i] + b[j][i];
    }
    return result;
}

bool CPointListComparer::Equal(const Reflection::CValue& a, const Reflection::CValue& b) const
{
    // Lists of different lengths are unequal; equal lengths are compared entry by entry with the
    // exact operator== above.
    return Reflection::Unbox<CPointList>(a) == Reflection::Unbox<CPointList>(b);
}

bool CPointListComparer::LessOrEqual(const Reflection::CValue&, const Reflection::CValue&) const
{
    throw Reflection::CComparisonOperatorNotSupportedException();
}

Reflection::CValue& CPointListCalculator::Add(Reflection::CValue& result, const Reflection::CValue& a,
                                              const Reflection::CValue& b) const
{
    return Reflection::Box(result,
                           CombinePointLists(Reflection::Unbox<CPointList>(a), Reflection::Unbox<CPointList>(b), false));
}

Reflection::CValue& CPointListCalculator::Subtract(Reflection::CValue& result, const Reflection::CValue& a,
                                                   const Reflection::CValue& b) const
{
    return Reflection::Box(result,
                           CombinePointLists(Reflection::Unbox<CPointList>(a), Reflection::Unbox<CPointList>(b), true));
}

Reflection::CValue& CPointListCalculator::Multiply(Reflection::CValue&, const Reflection::CValue&,
                                                   const Reflection::CValue&) const
{
    // Throws before touching the result, so the caller's value stays as it was.
    throw Reflection::CCalculationNotPermittedException();
}

Reflection::CValue& CPointListCalculator::Divide(Reflection::CValue&, const Reflection::CValue&,
                                                 const Reflection::CValue&) const
{
    throw Reflection::CCalculationNotPermittedException();
}

void CKeyTraits<CVector2PointWithControlsKey>::SerializePayload(CArchive& ar, CVector2PointWithControlsKey& key,
                                                               std::uint32_t)
{
    // The stored form is a 32-bit count followed by the floats in index order, 4 + 40 × count
    // bytes. Both branches must keep the same order.
    if (ar.IsWriting()) {
        ar.WriteInt32(static_cast<std::int32_t>(key.values.size()));
        for (CPointWithControls& entry : key.values) {
            for (int i = 0; i < CPointWithControls::kNumbers; ++i)
                ar.WriteFloat(entry[i]);
        }
        return;
    }
    // Passing the entry size of 40 bytes lets the count be checked against the bytes left before
    // the list is allocated from it.
    const std::int32_t nCount = ar.ReadCount(kEntryBytes);
    // Replaces whatever the key held and sizes the list, so the loop below only fills existing
    // entries.
    key.values.assign(static_cast<std::size_t>(nCount), CPointWithControls{});
    for (CPointWithControls& entry : key.values) {
        for (int i = 0; i < CPointWithControls::kNumbers; ++i)
            entry[i] = ar.ReadFloat();
    }
}

CVector2PointWithControlsKey CKeyTraits<CVector2PointWithControlsKey>::FromRecord(const CFloatKey& record)
{
    // Only the time and the flags carry over; the list stays empty.
    CVector2PointWithControlsKey key;
    key.dTime = record.dTime;
    key.nFlags = record.nFlags;
    return key;
}

CVector2PointWithControlsListCtrl::CVector2PointWithControlsListCtrl(const CCreationParams& params)
    : CKeyTableCtrl<CVector2PointWithControlsKey>(params)
{
}

CPointList CVector2PointWithControlsListCtrl::ListEval(double dTime) const
{
    const CVector2PointWithControlsKey* pA = nullptr;
    const CVector2PointWithControlsKey* pB = nullptr;
    float f = 0.0f;
    // Without a segment neither key pointer may be used, so the answer is an empty list.
    if (!FindSegment(dTime, pA, pB, f))
        return {};
    // The earlier key is the first operand, so the result keeps its length across the whole
    // segment: between keys of 4 and 6 entries the list has 4 until the later key takes over.
    return BlendPointLists(pA->values, pB->values, EaseInOutQuad(f));
}

void CVector2PointWithControlsListCtrl::GetTypedValue(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, ListEval(dTime));
}

void CVector2PointWithControlsListCtrl::GetValueWithORT(double dTime, Reflection::CValue& out)
{
    // Only the time is remapped; the evaluation is the same as for the plain value.
    Reflection::Box(out, ListEval(MapTimeByORT(dTime, *this)));
}

void CVector2PointWithControlsListCtrl::GetDerivative(double, Reflection::CValue& out) const
{
    // The parentheses matter: they select the vector constructor that takes a count and a fill
    // value. The time plays no part, and the length follows the first key even where later keys
    // hold lists of another length.
    Reflection::Box(out, CPointList(m_Keys.empty() ? 0 : m_Keys.front().values.size(), CPointWithControls{}));
}

void CVector2PointWithControlsListCtrl::GetDerivativeWithORT(double dTime, Reflection::CValue& out)
{
    GetDerivative(dTime, out);
}

void CVector2PointWithControlsListCtrl::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int)
{
    const CPointList deltas = Reflection::Unbox<CPointList>(delta);
    ForEachKey(pContext != nullptr, [&](CVector2PointWithControlsKey& key) {
        // The key's own list is the first operand, so its length never changes: a longer delta
        // loses its tail, and a shorter one leaves the remaining entries alone.
        key.values = CombinePointLists(key.values, deltas, false);
    });
    // Sent once, after the loop, so that dependents which evaluate in response see every key
    // already updated.
    NotifyDependents(kRefMessageChanged, true);
}

bool CVector2PointWithControlsListCtrl::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CKeyTableCtrl<CVector2PointWithControlsKey>::Serialize(ar, nVersion))
        return false;
    // This chunk comes after the key table's data, and reading relies on the same order.
    SerializeEmptyChunk(ar, kChunkPointList);
    return true;
}

void CVector2PointWithControlsListCtrl::SetKeyValues(int nKey, const CPointList& values)
{
    // The check comes before Index and the table access, so an index outside the table never
    // reaches m_Keys. The key's time and flags are kept.
    if (IsKey(nKey))
        m_Keys[Index(nKey)].values = values;
}

void CVector2PointWithControlsListCtrl::SetKeyPayload(CVector2PointWithControlsKey& key,
                                                      const Reflection::CValue& value)
{
    // Replaces the list alone; the time and flags in the key's head are not touched here.
    key.values = Reflection::Unbox<CPointList>(value);
}

}  // namespace Engine::Scene
