/*
 * Owns the child objects of a group and passes reference handling, name lookup, saving and loading
 * on to them. Groups may hold groups, so loading recurses through each child's Serialize, with a
 * per-thread depth count as the limit. Children are created and destroyed through the document's
 * factory, which must outlive the group.
 */
#include "sdk/place/PlaceGroupObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/PlaceException.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceObjectKinds.h"

namespace PlaceSDK {

using Engine::CString;

namespace {

constexpr uint32_t kGroupChunk = 0xABAB;
constexpr uint32_t kGroupVersion = 257;
constexpr uint32_t kGroupInnerChunk = 0x100;
// Deeper groups than this are refused, so a crafted file cannot exhaust the stack.
constexpr int kMaxGroupDepth = 256;
// A child record holds at least its type word and its object chunk's header.
constexpr int64_t kMinChildBytes = 4 + 12;

thread_local int g_nGroupDepth = 0;

}  // namespace

CPlaceGroupObject::~CPlaceGroupObject()
{
    IPlaceObjectFactory& factory = GetDocument().GetFactory();
    while (!m_children.empty()) {
        CPlaceObject* pChild = m_children.back();
        // The document must not keep an active camera that is about to be destroyed.
        CPlaceCameraObject* pActive = GetDocument().GetActiveCamera();
        if (pActive && static_cast<CPlaceObject*>(pActive) == pChild)
            GetDocument().SetActiveCamera(nullptr);
        factory.DestroyObject(pChild);
        // The factory may already have taken the child out of the list. The check removes it only
        // if it is still last, so the loop moves on either way and no other child is lost.
        if (!m_children.empty() && m_children.back() == pChild)
            m_children.pop_back();
    }
}

void CPlaceGroupObject::DropReferences(CPlaceObject& dying)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->DropReferences(dying);
}

void CPlaceGroupObject::VisitReferences(IPlaceReferenceVisitor& visitor)
{
    for (CPlaceObject* pChild : m_children)
        pChild->VisitReferences(visitor);
}

CPlaceObject* CPlaceGroupObject::GetChild(const CString& name) const
{
    for (CPlaceObject* pChild : m_children) {
        if (pChild->GetName().CompareNoCase(name) == 0)
            return pChild;
    }
    throw Engine::CException("Can't find child '%s' in place group object", name.CStr());
}

CPlaceObject* CPlaceGroupObject::FindChild(const CString& name) const
{
    for (CPlaceObject* pChild : m_children) {
        if (pChild->GetName().IsEmpty() ? name.IsEmpty() : pChild->GetName().CompareNoCase(name) == 0)
            return pChild;
    }
    return nullptr;
}

void CPlaceGroupObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    if (ar.IsWriting()) {
        ar.BeginChunk(kGroupChunk, kGroupVersion);
        ar.WriteUInt32(static_cast<uint32_t>(m_children.size()));
        ar.BeginChunk(kGroupInnerChunk, 1);
        ar.EndChunk();
        for (CPlaceObject* pChild : m_children)
            WriteObjectRecord(ar, *pChild, nPlaceVersion);
        ar.EndChunk();
        return;
    }
    ReadPlaceChunkHeader(ar, kGroupChunk);
    const uint32_t nCount = ReadPlaceRecordCount(ar, kMinChildBytes);
    // The writer puts an empty chunk between the count and the children; it is skipped whatever
    // its content.
    ar.SkipChunk(ar.ReadChunkHeader());
    // The outermost group sees 0, so 256 nested groups load and the 257th throws. The guard below
    // lowers the count even when a child's read throws, so a failed load does not reduce the depth
    // left for later ones.
    if (g_nGroupDepth >= kMaxGroupDepth)
        throw CPlaceException();
    struct SDepth {
        SDepth() { ++g_nGroupDepth; }
        ~SDepth() { --g_nGroupDepth; }
    } depth;
    m_children.reserve(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CPlaceObject* pChild = CPlaceDocument::CreateObjectByType(GetDocument(), ar.ReadUInt32());
        // The child joins the group before its data is read, so a failing read leaves it to the
        // group's destructor.
        GetDocument().GetFactory().MoveToGroup(*this, pChild, -1);
        pChild->Serialize(ar, nPlaceVersion);
    }
}

}  // namespace PlaceSDK
