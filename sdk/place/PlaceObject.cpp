/*
 * Keeps the state common to the objects of a place and turns it into matrices, file records and
 * animation wrappers. An object stands in two separate structures: its layer or group, which
 * decides who lists it and the order of a walk, and its transform parent, which decides only the
 * matrix it inherits. Matrices build up from unit space through the object's own transform and
 * then its chain of transform parents, with results kept on the objects while a matrix pass is
 * open on the thread. Loading reads ids first and leaves parent links to the document, so the type
 * id must be set before the record is read. The iterator at the end serves the loop check and the
 * clearing of links as well as callers.
 */
#include "sdk/place/PlaceObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/PlaceException.h"
#include "engine/core/SplinePointArray.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace PlaceSDK {

using Engine::CColor;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CQuat;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;

namespace {

constexpr uint32_t kObjectChunk = 0x1111;
// Written to new records; Serialize still reads lower versions, so a change of layout needs a
// higher number here and a branch there.
constexpr uint32_t kObjectVersion = 260;
constexpr uint32_t kMaskOuterChunk = 0;
constexpr uint32_t kMaskChunk = 0x7383;
constexpr uint32_t kMaskVersion = 257;

// Matrix passes are numbered across the process, so that an object's kept matrix is never taken for another
// thread's or an earlier pass's.
std::atomic<uint64_t> g_nLastMatrixPass{0};
// 0 means that no pass is open. The depth below counts nested passes, and only the outermost one
// changes this number.
thread_local uint64_t t_nMatrixPass = 0;
thread_local int32_t t_nMatrixPassDepth = 0;
// The objects between an object and the first ancestor with a known matrix, kept to spare an allocation a call.
thread_local std::vector<const CPlaceObject*> t_matrixChain;

// Flags byte bit to file bit; the open bit is stored inverted.
constexpr int kFileBitOfFlag[8] = {3, 4, 1, 0, 2, 8, 7, 9};
constexpr int kOpenFlagBit = 5;

// With no flags set the result is 0x100, because a clear open bit is stored as a set file bit 8.
// FLAG_FLIP_X with FLAG_OPEN (0x21) gives 0x08.
uint32_t FlagsToFile(uint8_t nFlags)
{
    uint32_t nWord = 0;
    for (int bit = 0; bit < 8; ++bit) {
        bool bSet = (nFlags & (1u << bit)) != 0;
        if (bit == kOpenFlagBit)
            bSet = !bSet;
        if (bSet)
            nWord |= 1u << kFileBitOfFlag[bit];
    }
    return nWord;
}

// The inverse of FlagsToFile: a word of 0 gives 0x20, an open object with nothing else set. File
// bits absent from the table, such as 5 and 6, are dropped and do not survive a load and save.
uint8_t FlagsFromFile(uint32_t nWord)
{
    uint8_t nFlags = 0;
    for (int bit = 0; bit < 8; ++bit) {
        bool bSet = (nWord & (1u << kFileBitOfFlag[bit])) != 0;
        if (bit == kOpenFlagBit)
            bSet = !bSet;
        if (bSet)
            nFlags |= static_cast<uint8_t>(1u << bit);
    }
    return nFlags;
}

// Sets the last column alone, so it counts on a default CMatrix being the identity; Diagonal and
// GetFlipMatrix do too.
CMatrix Translation(const CVector3& v)
{
    CMatrix m;
    m.m[0][3] = v.x;
    m.m[1][3] = v.y;
    m.m[2][3] = v.z;
    return m;
}

CMatrix Diagonal(const CVector3& v)
{
    CMatrix m;
    m.m[0][0] = v.x;
    m.m[1][1] = v.y;
    m.m[2][2] = v.z;
    return m;
}

// Sizes below the threshold count as 1, so a zero-sized object still maps unit space somewhere.
float SizeOrOne(float f)
{
    // The test is on the magnitude, so a negative size such as -2 passes through unchanged while
    // 0.000005 becomes 1.
    return std::fabs(f) < 0.00001f ? 1.0f : f;
}

void TransferVector(CArchive& ar, CVector3& v)
{
    if (ar.IsWriting()) {
        ar.WriteVector3(v.x, v.y, v.z);
    } else {
        v.x = ar.ReadFloat();
        v.y = ar.ReadFloat();
        v.z = ar.ReadFloat();
    }
}

PlaceAnimCreator g_animCreators[ANIM_KIND_COUNT] = {};

// Uses the iterator's defaults, so children of closed groups are visited too. The callback must
// not change layer or group lists, because the walk keeps its place by index.
template <class F>
void ForEachObject(const CPlaceDocument& document, F f)
{
    CPlaceObjectIterator it(document);
    while (it.Next())
        f(*it.GetCurrent());
}

}  // namespace

void SetPlaceAnimCreator(EPlaceAnimKind kind, PlaceAnimCreator creator)
{
    // An out-of-range kind is ignored here, which keeps ANIM_KIND_COUNT itself from writing past
    // the table.
    if (kind >= 0 && kind < ANIM_KIND_COUNT)
        g_animCreators[kind] = creator;
}

// The initialisers use the parameter, not m_pDocument, because that member is declared after the
// transform and the properties and is not yet set when they are built. The document must outlive
// the object, whose destructor still calls it.
CPlaceObject::CPlaceObject(CPlaceDocument& document)
    : m_pTransform(document.GetFactory().CreateTransform()),
      m_properties(document.GetRegistry()),
      m_pDocument(&document)
{
}

CPlaceObject::~CPlaceObject()
{
    // The wrapper goes first, so that it stops reaching the object before any of its state is
    // taken apart.
    if (m_pAnimObject)
        ReleaseAnimObject();
    // Derived parts are already destroyed at this point, so holders may compare the address or use
    // base members but must not treat the object as its former kind.
    m_pDocument->DropReferences(*this);
    ClearTransformChildren(*this);
    IPlaceObjectFactory& factory = m_pDocument->GetFactory();
    if (m_pLayer) {
        factory.RemoveFromLayer(this);
        m_pLayer = nullptr;
    }
    if (m_pParentGroup)
        factory.RemoveFromParent(this);
    if (m_pMask)
        factory.DestroyRegion(m_pMask);
    // The transform and the mask came from the factory, so they go back to it and not to delete.
    factory.DestroyTransform(m_pTransform);
}

// These hooks do nothing by default, so a kind overrides just the ones it has state for.
void CPlaceObject::AfterLoad(int32_t) {}
void CPlaceObject::DropReferences(CPlaceObject&) {}
void CPlaceObject::RebuildShape() {}
void CPlaceObject::ResolveLinks() {}
void CPlaceObject::VisitReferences(IPlaceReferenceVisitor&) {}

// The target must be a different object, since its mask is freed before this one's is read. The
// transform is copied by value into the target's own allocation, so neither object ends up
// pointing at the other's.
void CPlaceObject::CopyTo(CPlaceObject& target) const
{
    *target.m_pTransform = *m_pTransform;
    target.m_nFlags = m_nFlags;
    target.m_color = m_color;
    target.m_sName = m_sName;
    target.m_nType = m_nType;
    // The target may belong to another document, and its destructor frees the mask through that
    // document's factory, so the mask has to be made there as well.
    IPlaceObjectFactory& targetFactory = target.m_pDocument->GetFactory();
    if (target.m_pMask) {
        targetFactory.DestroyRegion(target.m_pMask);
        // Cleared because the source may have no mask; the old pointer would otherwise be freed
        // again by the target's destructor.
        target.m_pMask = nullptr;
    }
    if (m_pMask) {
        target.m_pMask = targetFactory.CreateRegion();
        *target.m_pMask = *m_pMask;
    }
    target.m_properties.AssignFrom(m_properties);
}

CRefPtr<CPlaceAnimObject> CPlaceObject::EnsureAnimObject(Engine::Scene::CObjectArena* pArena)
{
    // Makes a new wrapper on each call, even when one is stored; use GetAnimObject to get the
    // existing one. The call is virtual, so the object's kind picks the wrapper.
    m_pAnimObject = CreateAnimObject(pArena);
    return m_pAnimObject;
}

void CPlaceObject::ReleaseAnimObject()
{
    if (!m_pAnimObject)
        return;
    // Others may hold counted references and keep the wrapper alive after this one is dropped, so
    // it has to be told to let go of the object first.
    m_pAnimObject->DetachFromObject();
    m_pAnimObject = nullptr;
}

CRefPtr<CPlaceAnimObject> CPlaceObject::CreateAnimObject(Engine::Scene::CObjectArena* pArena)
{
    return CreateAnimObjectOfKind(ANIM_PLACE_OBJECT, pArena);
}

CRefPtr<CPlaceAnimObject> CPlaceObject::CreateAnimObjectOfKind(EPlaceAnimKind kind, Engine::Scene::CObjectArena* pArena)
{
    // The kind indexes the table directly, so it must lie between 0 and ANIM_KIND_COUNT - 1.
    const PlaceAnimCreator creator = g_animCreators[kind];
    return creator ? creator(*this, pArena) : nullptr;
}

// The product is position, rotation, stretch frame, scale, inverse stretch frame, applied to a
// point from right to left. Size and pivot are left to GetUnitMatrix, so they do not pass down to
// transform children.
CMatrix CPlaceObject::GetLocalMatrix() const
{
    const CPlaceTransform& t = *m_pTransform;
    CMatrix m = Translation(t.position);
    if (t.angle != 0.0f) {
        // A quaternion holds half the angle: a quarter turn about z gives w = 0.7071 and z =
        // 0.7071. The axis is not normalised here, so it should be stored with unit length.
        const float s = std::sin(t.angle * 0.5f);
        m = CMatrix::Multiply(m, CMatrix::FromQuat(CQuat{std::cos(t.angle * 0.5f), s * t.axis.x, s * t.axis.y,
                                                          s * t.axis.z}));
    }
    // A z scale of 0 counts as 1, so a flat object's matrix does not collapse depth. Zero in x or
    // y is kept.
    const CVector3 scale{t.scale.x, t.scale.y, t.scale.z == 0.0f ? 1.0f : t.scale.z};
    if (scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f)
        return m;
    // With w near 1 the frame is barely turned, so the two frame rotations are skipped. For a unit
    // quaternion the tolerance covers turns up to about 1.6 degrees.
    if (std::fabs(t.stretch.w - 1.0f) < 0.0001f)
        return CMatrix::Multiply(m, Diagonal(scale));
    // Turns the point into the stretch frame, scales it there and turns it back. With a frame
    // turned 90 degrees about z, a scale of (2, 1, 1) stretches the object along y instead of x.
    m = CMatrix::Multiply(m, CMatrix::FromQuat(t.stretch));
    m = CMatrix::Multiply(m, Diagonal(scale));
    return CMatrix::Multiply(m, CMatrix::FromQuatTransposed(t.stretch));
}

// Subtracts the pivot before applying the size, which puts the pivot at the local origin, where
// rotation and scale then act around it. For size 200 x 100 and pivot 0.5, 0.5, unit (0, 0) maps
// to (-100, -50) and (1, 1) to (100, 50).
CMatrix CPlaceObject::GetUnitMatrix() const
{
    const CPlaceTransform& t = *m_pTransform;
    const CVector3 size{SizeOrOne(t.size.x), SizeOrOne(t.size.y), SizeOrOne(t.size.z)};
    return CMatrix::Multiply(Diagonal(size), Translation(CVector3{-t.pivot.x, -t.pivot.y, -t.pivot.z}));
}

CPlaceMatrixPass::CPlaceMatrixPass()
{
    // The increment yields the new value, so the first pass is 1 and 0 stays free for "none". A
    // nested pass shares the outer number and its kept matrices, so ending an inner pass does not
    // make moved objects recompute.
    if (t_nMatrixPassDepth++ == 0)
        t_nMatrixPass = ++g_nLastMatrixPass;
}

CPlaceMatrixPass::~CPlaceMatrixPass()
{
    // Kept matrices are not cleared on the objects; they go stale because no later pass has the
    // same number.
    if (--t_nMatrixPassDepth == 0)
        t_nMatrixPass = 0;
}

CMatrix CPlaceObject::GetParentMatrix() const
{
    const uint64_t nPass = t_nMatrixPass;
    // The test for 0 matters: an object that never took part in a pass also holds 0 and would
    // otherwise return a matrix that was never worked out.
    if (nPass != 0 && m_nParentMatrixPass == nPass)
        return m_parentMatrix;
    // Up from the object to the top of its chain, or to the first ancestor whose matrix the pass already holds.
    // Links set without the check may loop. A second cursor at half the pace meets the first inside a loop, so
    // the walk costs what the chain does, whatever the size of the place.
    std::vector<const CPlaceObject*>& chain = t_matrixChain;
    chain.clear();
    chain.push_back(this);
    const CPlaceObject* pSlow = this;
    bool bAdvanceSlow = false;
    const CPlaceObject* pKnown = nullptr;
    for (const CPlaceObject* p = m_pTransformParent; p; p = p->m_pTransformParent) {
        if (nPass != 0 && p->m_nParentMatrixPass == nPass) {
            // The known ancestor is not added to the chain; its kept matrix becomes the starting
            // product below.
            pKnown = p;
            break;
        }
        // The slow cursor moves on every second step. If A and B are each other's parent, a call
        // on A visits B, then A while the slow cursor moves to B, then B again, where they meet
        // and it throws. Without a loop the slow cursor stays behind, so they never meet.
        if (bAdvanceSlow)
            pSlow = pSlow->m_pTransformParent;
        bAdvanceSlow = !bAdvanceSlow;
        if (p == pSlow)
            throw CPlaceException("%s", kTransformLoopMessage);
        chain.push_back(p);
    }
    // Down again, each object's matrix from its parent's: the same products in the same order with or without a
    // pass, so a kept matrix is bit for bit the one worked out afresh.
    auto it = chain.rbegin();
    // For C under B under A the chain is C, B, A, and reading it backwards gives A, then A·B, then
    // A·B·C. The chain holds at least the object itself, so its last entry can be read without a
    // test.
    CMatrix m;
    if (pKnown) {
        m = pKnown->m_parentMatrix;
    } else {
        m = (*it)->GetLocalMatrix();
        if (nPass != 0) {
            (*it)->m_parentMatrix = m;
            (*it)->m_nParentMatrixPass = nPass;
        }
        ++it;
    }
    for (; it != chain.rend(); ++it) {
        m = CMatrix::Multiply(m, (*it)->GetLocalMatrix());
        // Ancestors are marked as well as the object, so a sibling asked next in the same pass
        // stops at the shared parent.
        if (nPass != 0) {
            (*it)->m_parentMatrix = m;
            (*it)->m_nParentMatrixPass = nPass;
        }
    }
    return m;
}

CMatrix CPlaceObject::GetWorldMatrix() const
{
    // Only this object's size and pivot enter here; those of its transform ancestors have no
    // effect on it.
    return CMatrix::Multiply(GetParentMatrix(), GetUnitMatrix());
}

// Mirrors within unit space by x' = 1 - x, so 0.25 becomes 0.75 and the picture stays inside 0..1.
// GetWorldMatrix does not include it; a caller that wants the flip multiplies it in on the right.
CMatrix CPlaceObject::GetFlipMatrix() const
{
    CMatrix m;
    if (HasFlag(FLAG_FLIP_X)) {
        m.m[0][0] = -1.0f;
        m.m[0][3] = 1.0f;
    }
    if (HasFlag(FLAG_FLIP_Y)) {
        m.m[1][1] = -1.0f;
        m.m[1][3] = 1.0f;
    }
    return m;
}

void CPlaceObject::SetTransformParent(CPlaceObject* pParent, CPlaceObject* pChild, bool bCheck)
{
    // Checked before the link is touched, which is what leaves the old parent in place on a throw.
    // Unchecked links may loop, and GetParentMatrix then reports it.
    if (bCheck && HasTransformLoop(pChild, pParent))
        throw CPlaceException("%s", kTransformLoopMessage);
    pChild->m_pTransformParent = pParent;
}

// Looks for the new parent among the child's transform descendants. Objects store only their
// parent, so the reverse links are gathered from the whole document first, and each check costs a
// full walk.
bool CPlaceObject::HasTransformLoop(const CPlaceObject* pChild, const CPlaceObject* pNewParent)
{
    if (pNewParent == nullptr || pChild->m_pTransformParent == pNewParent)
        return false;
    std::multimap<const CPlaceObject*, const CPlaceObject*> children;
    ForEachObject(*pChild->m_pDocument, [&](const CPlaceObject& object) {
        // The child's present link is left out because the new one would replace it.
        if (object.m_pTransformParent && &object != pChild)
            children.emplace(object.m_pTransformParent, &object);
    });
    children.emplace(pNewParent, pChild);
    std::deque<const CPlaceObject*> queue{pChild};
    // The visited set ends the search even when unchecked links elsewhere already form a loop.
    std::set<const CPlaceObject*> visited{pChild};
    while (!queue.empty()) {
        const CPlaceObject* pObject = queue.front();
        queue.pop_front();
        // With B under A, putting A under B starts at A, reaches B and returns true. Making an
        // object its own parent is caught on the first step.
        if (pObject == pNewParent)
            return true;
        const auto range = children.equal_range(pObject);
        for (auto it = range.first; it != range.second; ++it) {
            if (visited.insert(it->second).second)
                queue.push_back(it->second);
        }
    }
    return false;
}

// Children keep their own transforms, so after losing the parent their positions count directly
// from place space.
void CPlaceObject::ClearTransformChildren(CPlaceObject& object)
{
    ForEachObject(*object.m_pDocument, [&](CPlaceObject& other) {
        if (other.m_pTransformParent == &object)
            other.m_pTransformParent = nullptr;
    });
}

CSpline& CPlaceObject::EnsureMask()
{
    if (!m_pMask)
        m_pMask = m_pDocument->GetFactory().CreateRegion();
    return *m_pMask;
}

// Only the outermost group carries a layer pointer, because joining a group clears it. The result
// is null when that group is on no layer.
CPlaceLayer* CPlaceObject::GetOwnerLayer() const
{
    const CPlaceObject* pObject = this;
    while (pObject->m_pParentGroup)
        pObject = pObject->m_pParentGroup;
    return pObject->m_pLayer;
}

void CPlaceObject::SerializeTransform(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceTransform& t = *m_pTransform;
    // Writes the full layout whatever version is passed, so the container must record a place
    // version of at least 4142 for the reader to take the same fields.
    if (ar.IsWriting()) {
        TransferVector(ar, t.size);
        TransferVector(ar, t.position);
        TransferVector(ar, t.pivot);
        TransferVector(ar, t.axis);
        ar.WriteFloat(t.angle);
        TransferVector(ar, t.scale);
        ar.WriteQuad32(t.stretch.w, t.stretch.x, t.stretch.y, t.stretch.z);
        return;
    }
    if (nPlaceVersion > 4113) {
        TransferVector(ar, t.size);
        TransferVector(ar, t.position);
        TransferVector(ar, t.pivot);
    } else {
        // Older places are flat: sizes are whole numbers and z is not stored. The z size of 0
        // later counts as 1 in GetUnitMatrix.
        t.size.x = static_cast<float>(ar.ReadInt32());
        t.size.y = static_cast<float>(ar.ReadInt32());
        t.size.z = 0.0f;
        t.position.x = ar.ReadFloat();
        t.position.y = ar.ReadFloat();
        t.position.z = 0.0f;
        t.pivot.x = ar.ReadFloat();
        t.pivot.y = ar.ReadFloat();
        t.pivot.z = 0.0f;
    }
    if (nPlaceVersion > 4128)
        TransferVector(ar, t.axis);
    else
        t.axis = CVector3{0.0f, 0.0f, 1.0f};
    t.angle = ar.ReadFloat();
    // A field the version lacks keeps the value the transform already has, which is the default on
    // a new object. Version 4140, for example, reads the scale but not the stretch.
    if (nPlaceVersion >= 4137)
        TransferVector(ar, t.scale);
    if (nPlaceVersion >= 4142)
        ar.ReadQuad32(t.stretch.w, t.stretch.x, t.stretch.y, t.stretch.z);
}

void CPlaceObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kObjectChunk, kObjectVersion);
        ar.WriteString(m_sName);
        ar.WriteUInt32(m_pDocument->IdOf(this));
        SerializeTransform(ar, nPlaceVersion);
        ar.WriteUInt32(FlagsToFile(m_nFlags));
        ar.WriteUInt32(CColor::Pack(m_color));
        // An id of 0 stands for no parent.
        ar.WriteUInt32(m_pTransformParent ? m_pDocument->IdOf(m_pTransformParent) : 0);
        ar.BeginChunk(kMaskOuterChunk, 256);
        ar.BeginChunk(kMaskChunk, kMaskVersion);
        // A spline object still gets both chunks, with the inner one left empty, so the record has
        // the same shape for each type and the reader can skip it.
        if (m_nType != TYPE_SPLINE) {
            ar.WriteBool(m_pMask != nullptr);
            if (m_pMask)
                SerializeSpline(ar, *m_pMask);
        }
        ar.EndChunk();
        ar.EndChunk();
        m_properties.Serialize(ar);
        ar.EndChunk();
        return;
    }
    const uint32_t nRecordVersion = ReadPlaceChunkHeader(ar, kObjectChunk).version;
    ar.ReadString(m_sName);
    // Registered under its file id so that links naming it can be resolved, including links from
    // objects read earlier.
    m_pDocument->AddObjectId(ar.ReadUInt32(), this);
    SerializeTransform(ar, nPlaceVersion);
    m_nFlags = FlagsFromFile(ar.ReadUInt32());
    m_color = nRecordVersion > 257 ? CColor::Unpack(ar.ReadUInt32()) : CColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Version 258 records do store a colour, so it has to be read to keep the stream in step, but
    // it counts only for TYPE_SPRITE; the others become white.
    if (nRecordVersion < 259 && m_nType != TYPE_SPRITE)
        m_color = CColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (nRecordVersion >= 260) {
        const uint32_t nParentId = ar.ReadUInt32();
        // The parent may come later in the file, so only its id is noted here.
        if (nParentId != 0)
            m_pDocument->AddDeferredParent(this, nParentId);
    }
    const CArchive::SChunkHeader outer = ar.ReadChunkHeader();
    if (outer.version < 256) {
        ar.SkipChunk(outer);
    } else {
        const CArchive::SChunkHeader mask = ar.ReadChunkHeader();
        if (mask.id != kMaskChunk)
            throw CPlaceException("Can't find SplineMaskChunk");
        if (m_nType == TYPE_SPLINE) {
            ar.SkipChunk(mask);
        } else if (ar.ReadBool()) {
            CSpline& spline = EnsureMask();
            SerializeSpline(ar, spline);
            // The conversion uses the position, angle, size, pivot and scale, so it can only run
            // after SerializeTransform has read them.
            if (mask.version <= 256)
                ConvertOldSpline(*this, spline);
        }
    }
    m_properties.Serialize(ar);
}

// A null name counts as a property the object does not have.
bool CPlaceObject::HasProperty(const char* sName) const { return sName && m_properties.HasValue(sName); }

bool CPlaceObject::GetBoolProperty(const char* sName) const { return GetBoolSetting(m_properties, sName); }

int32_t CPlaceObject::GetIntProperty(const char* sName) const { return GetIntSetting(m_properties, sName); }

float CPlaceObject::GetFloatProperty(const char* sName) const { return GetFloatSetting(m_properties, sName); }

CString CPlaceObject::GetStringProperty(const char* sName) const { return GetStringSetting(m_properties, sName); }

namespace {

// The C++ type of the value selects the property type at compile time, so each setter must pass
// its exact type; an int given as a float would define or demand a float property.
template <class TPayload>
void SetProperty(CPlaceCustomProperties& properties, const char* sName, const TPayload& value)
{
    Engine::Reflection::CValue boxed;
    Engine::Reflection::Box(boxed, value);
    properties.SetValue(sName, GetPropertyTypeInstance<TPayload>(), boxed);
}

}  // namespace

void CPlaceObject::SetBoolProperty(const char* sName, bool bValue) { SetProperty(m_properties, sName, bValue); }
void CPlaceObject::SetIntProperty(const char* sName, int32_t nValue) { SetProperty(m_properties, sName, nValue); }
void CPlaceObject::SetFloatProperty(const char* sName, float fValue) { SetProperty(m_properties, sName, fValue); }
void CPlaceObject::SetStringProperty(const char* sName, const CString& sValue)
{
    SetProperty(m_properties, sName, sValue);
}

void AddObjectToGroup(CPlaceObject* pObject, CPlaceGroupObject& group, int32_t nIndex)
{
    // An object already in the group stays where it is and the index is ignored, so this cannot
    // reorder children.
    if (pObject->m_pParentGroup == &group)
        return;
    if (pObject->m_pParentGroup) {
        // Leaves its old list before joining the new one, since an object is in one list at most.
        // That list is never this group's, so the index still fits.
        RemoveObjectFromGroup(pObject);
    } else if (pObject->m_pLayer) {
        RemoveObjectFromLayer(*pObject->m_pLayer, pObject);
        pObject->m_pLayer = nullptr;
    }
    std::vector<CPlaceObject*>& children = group.GetChildren();
    // An index equal to the size is valid and inserts at the end; -1 or anything larger appends.
    if (nIndex < 0 || nIndex > static_cast<int32_t>(children.size()))
        children.push_back(pObject);
    else
        children.insert(children.begin() + nIndex, pObject);
    pObject->m_pParentGroup = &group;
}

// Afterwards the object belongs to no group or layer and is not freed, so the caller has to place
// or destroy it. False means that nothing was changed.
bool RemoveObjectFromGroup(CPlaceObject* pObject)
{
    CPlaceGroupObject* pGroup = pObject->m_pParentGroup;
    if (!pGroup)
        return false;
    std::vector<CPlaceObject*>& children = pGroup->GetChildren();
    const auto it = std::find(children.begin(), children.end(), pObject);
    if (it == children.end())
        return false;
    children.erase(it);
    pObject->m_pParentGroup = nullptr;
    return true;
}

void AddObjectToLayer(CPlaceLayer& layer, CPlaceObject* pObject, int32_t nIndex)
{
    if (pObject->m_pLayer == &layer)
        return;
    if (pObject->m_pParentGroup)
        RemoveObjectFromGroup(pObject);
    else if (pObject->m_pLayer)
        RemoveObjectFromLayer(*pObject->m_pLayer, pObject);
    // No search of the list for the object: it is in a layer's list exactly while its layer pointer names that
    // layer (every change of the lists goes through these functions), and that case returned above. A search here
    // made reading a place of n objects take time in n squared.
    std::vector<CPlaceObject*>& objects = layer.GetObjects();
    // Checks the rule above in builds with asserts; with NDEBUG the search disappears and so does
    // its cost.
    assert(std::find(objects.begin(), objects.end(), pObject) == objects.end());
    // Set after the removal above, which clears the pointer of the layer being left.
    pObject->m_pLayer = &layer;
    if (nIndex < 0 || nIndex > static_cast<int32_t>(objects.size()))
        objects.push_back(pObject);
    else
        objects.insert(objects.begin() + nIndex, pObject);
}

void RemoveObjectFromLayer(CPlaceLayer& layer, CPlaceObject* pObject)
{
    // Searched from the end: a layer destroys its objects last first, so each is found at once. An object is in a
    // layer's list once at most, so the search finds the same entry from either end.
    std::vector<CPlaceObject*>& objects = layer.GetObjects();
    const auto it = std::find(objects.rbegin(), objects.rend(), pObject);
    // Erase needs a forward iterator, and base() points one past the element found. In A, B, C
    // with C found, base() is the end, while that of the next reverse step is C.
    if (it != objects.rend())
        objects.erase(std::next(it).base());
    if (pObject->m_pLayer == &layer)
        pObject->m_pLayer = nullptr;
}

void ConvertOldSpline(const CPlaceObject& object, CSpline& spline)
{
    const CPlaceTransform& t = object.GetTransform();
    // A zero extent counts as 1, as in the unit matrix, so that a degenerate object keeps finite key points.
    const CVector3 k{SizeOrOne(t.scale.x * t.size.x), SizeOrOne(t.scale.y * t.size.y), 1.0f};
    // Undoes the object's placement step by step, each new matrix multiplied on the left so that
    // it acts after the earlier ones. With position (100, 50), size 200 x 100, scale 1, pivot 0.5
    // and no angle, the point (100, 50) becomes (0, 0), then (100, 50), then (0.5, 0.5).
    CMatrix m = Translation(CVector3{-t.position.x, -t.position.y, -t.position.z});
    m = CMatrix::Multiply(CMatrix::RotationZ(-t.angle), m);
    m = CMatrix::Multiply(Translation(CVector3{k.x * t.pivot.x, k.y * t.pivot.y, 0.0f}), m);
    m = CMatrix::Multiply(Diagonal(CVector3{1.0f / k.x, 1.0f / k.y, 1.0f}), m);
    spline.Transform(m);
}

CPlaceObjectIterator CPlaceObjectIterator::Subtree(CPlaceObject& root)
{
    CPlaceObjectIterator it(root.GetDocument());
    // The stop object ends the climb out of the subtree, so siblings of the root are not reached.
    it.m_pStop = &root;
    it.m_pCurrent = &root;
    it.m_bStarted = false;
    return it;
}

bool CPlaceObjectIterator::Enters(const CPlaceObject* pObject) const
{
    const CPlaceGroupObject* pGroup = Engine::DynamicCast<const CPlaceGroupObject>(pObject);
    return pGroup && pGroup->GetChildCount() > 0 && (pGroup->HasFlag(CPlaceObject::FLAG_OPEN) || m_bIgnoreOpen);
}

// Moves to the first child if the group is entered, else to the next sibling, else up to an
// ancestor with one, else along the layer. m_nChild is the index within the parent group, or -1
// for an object directly on a layer. Stop at the first false: a subtree walk then stands on its
// root again.
bool CPlaceObjectIterator::Next()
{
    if (!m_bStarted) {
        m_bStarted = true;
        return true;
    }
    // Covers a document with no layers, where GetLayer(0) would have nothing to return, and a walk
    // that has passed the last layer.
    if (!m_pStop && m_nLayer >= m_pDocument->GetLayerCount())
        return false;
    const bool bEnter = m_bDescend && Enters(m_pCurrent);
    if (bEnter)
        m_nChild = 0;
    if (m_nChild >= 0) {
        if (bEnter) {
            m_pCurrent = static_cast<CPlaceGroupObject*>(m_pCurrent)->GetChild(0);
            m_nChild = 0;
            return true;
        }
        if (m_pCurrent == m_pStop)
            return false;
        for (;;) {
            CPlaceGroupObject* pParent = m_pCurrent->GetParentGroup();
            if (pParent && m_nChild + 1 < pParent->GetChildCount()) {
                m_pCurrent = pParent->GetChild(++m_nChild);
                return true;
            }
            m_pCurrent = pParent;
            if (m_pCurrent == m_pStop)
                return false;
            // Back at an object directly on the layer: m_nObject still holds its index, so the
            // step below moves to the one after it. For a group G holding a and b, followed by c,
            // the walk gives G, a, b, c.
            if (!m_pCurrent || !m_pCurrent->GetParentGroup())
                break;
            const std::vector<CPlaceObject*>& siblings = m_pCurrent->GetParentGroup()->GetChildren();
            // Only one child index is kept, not one for each level, so after climbing the group's
            // own position has to be looked up among its siblings.
            const auto it = std::find(siblings.begin(), siblings.end(), m_pCurrent);
            m_nChild = it == siblings.end() ? -1 : static_cast<int32_t>(it - siblings.begin());
        }
        m_nChild = -1;
    }
    // Reached when the root of a subtree walk was not entered, being no group, empty, closed or
    // held back by SetDescend; the walk then ends with the root alone.
    if (m_pStop && m_pCurrent == m_pStop)
        return false;
    if (m_pStop && !m_pCurrent)
        return false;
    ++m_nObject;
    // A loop and not a single test, so that several empty layers in a row are passed over.
    while (m_nObject >= m_pDocument->GetLayer(m_nLayer)->GetObjectCount()) {
        if (m_bSingleLayer)
            return false;
        if (++m_nLayer >= m_pDocument->GetLayerCount())
            return false;
        m_nObject = 0;
    }
    m_pCurrent = m_pDocument->GetLayer(m_nLayer)->GetObject(m_nObject);
    return true;
}

}  // namespace PlaceSDK
