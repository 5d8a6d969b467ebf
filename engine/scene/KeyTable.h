#pragma once
// Key tables: the keyed controllers' time-sorted vector of key records in the scene arena, with the key queries,
// editing, selection, hit testing and storage they share. One table class per key record type; the concrete
// controllers add the interpolation.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Value.h"
#include "engine/scene/Controller.h"
#include "engine/scene/ObjectArena.h"
#include "engine/scene/SceneSerialize.h"

namespace Engine::Scene {

// What a key table needs of its key record type: the least bytes a stored key takes (head included), the stored
// payload after the head, a key made from a float key record, and the key's float value (null for keys without
// one).
template <class TKey>
struct CKeyTraits;

template <>
struct CKeyTraits<CFloatKey> {
    static constexpr int kStoredBytes = 16;
    static void SerializePayload(CArchive& ar, CFloatKey& key, std::uint32_t nVersion);
    static CFloatKey FromRecord(const CFloatKey& record) { return record; }
    static float* Value(CFloatKey& key) { return &key.fValue; }
};

// An empty chunk of a controller class's own after its keys: written, or read and its id required.
void SerializeEmptyChunk(CArchive& ar, std::uint32_t nId);

// Throws std::length_error "vector<T> too long" when nOld + nAdd keys would not fit in a 32-bit count.
void CheckKeyCount(std::size_t nOld, std::size_t nAdd);

// The value of a float-valued table at any time: eval inside the key range (or at a single key), the out-of-range
// type of the side outside it (0 the boundary value, 4 linear continuation by slope, 6 the boundary value plus the
// time past it, 5 a wrap that adds the value gained per cycle, 3 ping-pong, any other a wrap).
template <class TEval, class TSlope>
float EvaluateWithORT(const CController& controller, double dTime, TEval eval, TSlope slope)
{
    const CTimeRange range = controller.GetTimeRange(0);
    // A time that is not a number lies on no side: it is evaluated as it is, which gives the first key.
    if (range.IsEmpty() || range.start == range.end || (range.start <= dTime && dTime <= range.end) ||
        std::isnan(dTime))
        return eval(dTime);
    const bool bBefore = range.start >= dTime;
    const double dBoundary = bBefore ? range.start : range.end;
    const int nType = controller.GetORT(bBefore ? kOrtBefore : kOrtAfter);
    switch (nType) {
    case kOrtConstant:
        return eval(dBoundary);
    case kOrtIdentity:
        return static_cast<float>(eval(dBoundary) - dBoundary + dTime);
    case kOrtLinear:
        return static_cast<float>(eval(dBoundary) + slope(dBoundary) * (dTime - dBoundary));
    default: {
        double dCycles = 0.0;
        const double dWrapped = WrapTime(dTime, range, static_cast<std::uint32_t>(nType), &dCycles);
        float fValue = eval(dWrapped);
        if (nType == kOrtRelativeRepeat)
            fValue = static_cast<float>(fValue + (eval(range.end) - eval(range.start)) * dCycles);
        return fValue;
    }
    }
}

template <class TKey>
class CKeyTableCtrl : public CStdController {
    QV_CLASS_TYPE_NODE(CKeyTableCtrl, CStdController)
public:
    using CKeyList = std::vector<TKey, ArenaAllocator<TKey>>;
    using Traits = CKeyTraits<TKey>;

    // The keys come from the params' arena, the heap without one.
    explicit CKeyTableCtrl(const CCreationParams& params)
        : CStdController(params), m_Keys(ArenaAllocator<TKey>(params.pArena))
    {
    }

    // Whatever the key type.
    CString GetName() const override { return CString("StdFloatKeyTableCtrl"); }

    void AddKey(double dTime, std::uint32_t nFlags) override
    {
        TKey key;
        key.dTime = dTime;
        key.nFlags = nFlags;
        AppendKey(key);
        SortKeys();
    }
    void AddKeyRecord(const CFloatKey& record) override
    {
        AppendKey(Traits::FromRecord(record));
        SortKeys();
    }
    int GetNumKeys() const override { return static_cast<int>(m_Keys.size()); }
    void GetKeyTime(double& dOut, int nKey) const override { dOut = IsKey(nKey) ? m_Keys[Index(nKey)].dTime : 0.0; }
    // Null for an index outside the table.
    double* GetKeyTimeRef(int nKey) override { return IsKey(nKey) ? &m_Keys[Index(nKey)].dTime : nullptr; }
    int FindKey(double dTime) const override
    {
        for (std::size_t i = 0; i < m_Keys.size(); ++i) {
            if (m_Keys[i].dTime == dTime)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Forward (1): the first key not before dTime, else the last key; backward (0): the last key not after dTime,
    // else the first. A single key answers either way; no keys and any other direction answer false (and 0).
    bool GetNeighbourKeyTime(double dTime, int nDirection, double& dOut) const override
    {
        dOut = 0.0;
        if (m_Keys.empty())
            return false;
        if (m_Keys.size() == 1) {
            dOut = m_Keys.front().dTime;
            return true;
        }
        if (nDirection == 1) {
            for (const TKey& key : m_Keys) {
                if (key.dTime >= dTime) {
                    dOut = key.dTime;
                    return true;
                }
            }
            dOut = m_Keys.back().dTime;
            return true;
        }
        if (nDirection == 0) {
            for (auto it = m_Keys.rbegin(); it != m_Keys.rend(); ++it) {
                if (it->dTime <= dTime) {
                    dOut = it->dTime;
                    return true;
                }
            }
            dOut = m_Keys.front().dTime;
            return true;
        }
        return false;
    }
    int RemoveKeysAtTime(double dTime) override
    {
        for (int i = GetNumKeys() - 1; i >= 0; --i) {
            if (m_Keys[Index(i)].dTime == dTime)
                RemoveKey(i);
        }
        return GetNumKeys();
    }
    bool HasKeyAtTime(double dTime) const override { return FindKey(dTime) >= 0; }
    void SetKeyValue(int nKey, float fValue) override
    {
        if (!IsKey(nKey))
            return;
        if (float* pValue = Traits::Value(m_Keys[Index(nKey)]))
            *pValue = fValue;
    }
    // The key may move to another index.
    void SetKeyTime(int nKey, double dTime) override
    {
        if (!IsKey(nKey))
            return;
        m_Keys[Index(nKey)].dTime = dTime;
        SortKeys();
    }
    // Mode 0 removes every key, a mode with bit 0 the selected keys; other modes nothing.
    void RemoveKeys(int nMode) override
    {
        if (nMode != 0 && (nMode & 1) == 0)
            return;
        for (int i = GetNumKeys() - 1; i >= 0; --i) {
            if (nMode == 0 || m_Keys[Index(i)].IsSelected())
                RemoveKey(i);
        }
    }
    void RemoveKey(int nKey) override
    {
        if (IsKey(nKey))
            m_Keys.erase(m_Keys.begin() + nKey);
    }
    int HitTestKeys(CKeyPartList& out, double t0, double t1, float fY0, float fY1, int nFlags) override
    {
        out.clear();
        if ((nFlags & kHitKeys) == 0)
            return 2;
        const float fLow = std::min(fY0, fY1);
        const float fHigh = std::max(fY0, fY1);
        for (std::size_t i = 0; i < m_Keys.size(); ++i) {
            TKey& key = m_Keys[i];
            const bool bSelected = (key.nFlags & kKeySelected) != 0;
            if (((nFlags & kHitSelectedOnly) != 0 && !bSelected) || ((nFlags & kHitUnselectedOnly) != 0 && bSelected))
                continue;
            if (key.dTime < t0 || key.dTime > t1)
                continue;
            const float* pValue = Traits::Value(key);
            if (pValue != nullptr && !(fLow <= *pValue && *pValue <= fHigh))
                continue;
            out.push_back({static_cast<int>(i), 0});
            if ((nFlags & kHitFirstOnly) != 0)
                break;
        }
        return 1;
    }
    bool IsKeySelected(int nKey) const override { return IsKey(nKey) && m_Keys[Index(nKey)].IsSelected(); }
    void SelectKey(int nKey, bool bSelect) override
    {
        if (!IsKey(nKey))
            return;
        std::uint32_t& nFlags = m_Keys[Index(nKey)].nFlags;
        nFlags = bSelect ? (nFlags | kKeySelected) : (nFlags & ~std::uint32_t{kKeySelected});
    }
    void SelectKeyParts(int nOperation, const CKeyPartList& parts) override
    {
        if ((nOperation & 2) != 0) {
            for (TKey& key : m_Keys)
                key.nFlags &= ~std::uint32_t{kKeySelectionBits};
            return;
        }
        for (const CKeyPart& part : parts) {
            if (GetKeyTimeRef(part.nKey) == nullptr)
                break;
            const std::uint32_t nBit = PartBit(part.nPart);
            std::uint32_t& nFlags = m_Keys[Index(part.nKey)].nFlags;
            if (nOperation == 0)
                nFlags |= nBit;
            else if (nOperation == 1)
                nFlags &= ~nBit;
        }
    }
    void TransformKeyTimes(const CKeyTimeMap& map, int nFlags, int) override
    {
        if (MapKeyTimes(map, nFlags))
            SortKeys();
    }
    CTimeRange GetTimeRange(int) const override
    {
        if (m_Keys.empty())
            return {};
        return {m_Keys.front().dTime, m_Keys.back().dTime};
    }
    // Changes the payload of the key at exactly dTime, or adds a key {dTime, flags 0, value}.
    void SetTypedValue(double dTime, const Reflection::CValue& value, bool) override
    {
        const int nKey = FindKey(dTime);
        if (nKey < 0) {
            TKey key;
            key.dTime = dTime;
            key.nFlags = 0;
            SetKeyPayload(key, value);
            AppendKey(key);
            SortKeys();
        } else {
            SetKeyPayload(m_Keys[Index(nKey)], value);
        }
        NotifyDependents(kRefMessageChanged, true);
    }
    // Then the key table chunk.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override
    {
        if (!CStdController::Serialize(ar, nVersion))
            return false;
        SerializeKeys(ar, nVersion);
        return true;
    }

    // Stable: keys of one time keep their order.
    virtual void SortKeys()
    {
        std::stable_sort(m_Keys.begin(), m_Keys.end(),
                         [](const TKey& a, const TKey& b) { return a.dTime < b.dTime; });
    }

    const CKeyList& GetKeys() const { return m_Keys; }
    // The index of the first key whose time is above dTime (the key count when none is). Animation asks for times
    // close to the one before, so the answer of the last call and the one after it are tried before a search: an
    // index n is the answer exactly when key n - 1 is not after dTime and key n is after it, which only one index
    // of sorted keys can be.
    std::size_t FirstKeyAfter(double dTime) const
    {
        const std::size_t nCount = m_Keys.size();
        for (std::size_t n = m_SegmentHint.Get(), nLast = n + 1; n <= nLast && n <= nCount; ++n) {
            if ((n == 0 || m_Keys[n - 1].dTime <= dTime) && (n == nCount || dTime < m_Keys[n].dTime)) {
                m_SegmentHint.Set(n);
                return n;
            }
        }
        const std::size_t nFound = SearchFirstKeyAfter(dTime);
        m_SegmentHint.Set(nFound);
        return nFound;
    }
    // The same answer by binary search alone.
    std::size_t SearchFirstKeyAfter(double dTime) const
    {
        return static_cast<std::size_t>(
            std::upper_bound(m_Keys.begin(), m_Keys.end(), dTime,
                             [](double t, const TKey& key) { return t < key.dTime; }) -
            m_Keys.begin());
    }

protected:
    // The key times of TransformKeyTimes, moved where the keys stand; true when the keys need sorting after.
    bool MapKeyTimes(const CKeyTimeMap& map, int nFlags)
    {
        if ((nFlags & kTransformAll) != 0) {
            for (TKey& key : m_Keys)
                key.dTime = map.MapTime(key.dTime);
            return true;
        }
        if ((nFlags & kTransformSelected) == 0)
            return false;
        const bool bBackwards = (nFlags & kTransformBackwards) != 0;
        const bool bShift = (nFlags & kTransformShiftFollowing) != 0;
        double dDelta = 0.0;
        bool bMoved = false;
        const std::size_t nCount = m_Keys.size();
        for (std::size_t n = 0; n < nCount; ++n) {
            TKey& key = m_Keys[bBackwards ? nCount - 1 - n : n];
            if (key.IsSelected()) {
                const double dNew = map.MapTime(key.dTime);
                dDelta = dNew - key.dTime;
                key.dTime = dNew;
                bMoved = true;
            } else if (bShift) {
                key.dTime += dDelta;
            }
        }
        return bMoved;
    }

    // The keys around dTime as the neighbour searches find them (the end key on both sides outside the keys), and
    // how far dTime lies from the first to the second (0 when they share one time); false without keys.
    bool FindSegment(double dTime, const TKey*& pA, const TKey*& pB, float& fFraction) const
    {
        double dBefore = 0.0;
        double dAfter = 0.0;
        GetNeighbourKeyTime(dTime, 0, dBefore);
        GetNeighbourKeyTime(dTime, 1, dAfter);
        const int nA = FindKey(dBefore);
        const int nB = FindKey(dAfter);
        if (nA < 0 || nB < 0)
            return false;
        pA = &m_Keys[Index(nA)];
        pB = &m_Keys[Index(nB)];
        fFraction = pA->dTime == pB->dTime ? 0.0f : static_cast<float>((dTime - pA->dTime) / (pB->dTime - pA->dTime));
        return true;
    }

    static std::size_t Index(int nKey) { return static_cast<std::size_t>(nKey); }
    bool IsKey(int nKey) const { return nKey >= 0 && Index(nKey) < m_Keys.size(); }

    // The key's payload from a boxed value of the controller's type; CException "Unable to convert" otherwise.
    virtual void SetKeyPayload(TKey& key, const Reflection::CValue& value) = 0;
    // The flags bit of a selectable key part; 0 for a part the key type does not have.
    virtual std::uint32_t PartBit(int nPart) const
    {
        switch (nPart) {
        case 0:
            return kKeySelected;
        case 3:
            return kKeyInTangentSelected;
        case 4:
            return kKeyOutTangentSelected;
        default:
            return 0;
        }
    }
    // One stored key: head, then payload.
    virtual void SerializeKey(CArchive& ar, TKey& key, std::uint32_t nVersion)
    {
        SerializeKeyHeader(ar, key);
        Traits::SerializePayload(ar, key, nVersion);
    }

    // The key table chunk. Reading replaces the keys in their stored order, unsorted; the count is checked against
    // the bytes left before any room is taken.
    void SerializeKeys(CArchive& ar, std::uint32_t nVersion)
    {
        if (ar.IsWriting()) {
            ar.BeginChunk(kChunkKeyTable, 1);
            ar.WriteInt32(static_cast<std::int32_t>(m_Keys.size()));
            for (TKey& key : m_Keys)
                SerializeKey(ar, key, nVersion);
            ar.EndChunk();
            return;
        }
        RequireChunk(ar, kChunkKeyTable);
        RemoveKeys(0);
        const std::int32_t nCount = ar.ReadCount(Traits::kStoredBytes);
        CheckKeyCount(0, static_cast<std::size_t>(nCount));
        m_Keys.resize(static_cast<std::size_t>(nCount));
        for (TKey& key : m_Keys) {
            SerializeKey(ar, key, nVersion);
            // Keys are found by comparing times: a time that is not a number compares with nothing.
            if (!std::isfinite(key.dTime))
                throw CException("Scene serialization error: Key time is not a finite number");
        }
    }

    // Appends a copy, growing the room by half when full.
    void AppendKey(const TKey& key)
    {
        if (m_Keys.size() == m_Keys.capacity()) {
            CheckKeyCount(m_Keys.size(), 1);
            const std::size_t nCapacity = m_Keys.capacity();
            m_Keys.reserve(std::max(m_Keys.size() + 1, nCapacity + nCapacity / 2));
        }
        m_Keys.push_back(key);
    }

    // The float values of the keys (of key types that have one): multiplied or shifted by the first factor once per
    // pass; a delta added to every key, or to the selected keys only.
    void ScaleFloatValues(CVisitedSet& visited, float fFactor)
    {
        if (visited.Insert(this))
            ForEachFloatValue(false, [fFactor](float& fValue) { fValue *= fFactor; });
    }
    void OffsetFloatValues(CVisitedSet& visited, float fOffset)
    {
        if (visited.Insert(this))
            ForEachFloatValue(false, [fOffset](float& fValue) { fValue += fOffset; });
    }
    void AddToFloatValues(bool bSelectedOnly, float fDelta)
    {
        ForEachFloatValue(bSelectedOnly, [fDelta](float& fValue) { fValue += fDelta; });
    }
    template <class TChange>
    void ForEachFloatValue(bool bSelectedOnly, TChange change)
    {
        ForEachKey(bSelectedOnly, [&](TKey& key) {
            if (float* pValue = Traits::Value(key))
                change(*pValue);
        });
    }

    // Calls change on every key, or on the selected keys only.
    template <class TChange>
    void ForEachKey(bool bSelectedOnly, TChange change)
    {
        for (TKey& key : m_Keys) {
            if (!bSelectedOnly || key.IsSelected())
                change(key);
        }
    }

    CKeyList m_Keys;

private:
    // The last answer of FirstKeyAfter. Evaluation may run on several threads at once, so it is atomic; any value
    // is checked before it is used, so relaxed order is enough. A copied table starts without one.
    class CSegmentHint {
    public:
        CSegmentHint() = default;
        CSegmentHint(const CSegmentHint&) {}
        CSegmentHint& operator=(const CSegmentHint&) { return *this; }
        std::size_t Get() const { return m_nIndex.load(std::memory_order_relaxed); }
        void Set(std::size_t nIndex) const { m_nIndex.store(nIndex, std::memory_order_relaxed); }

    private:
        mutable std::atomic<std::size_t> m_nIndex{0};
    };
    CSegmentHint m_SegmentHint;
};

}  // namespace Engine::Scene
