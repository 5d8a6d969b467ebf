/*
 * Keeps a mesh's ordered list of modifiers and passes the mesh's events on to them: updates,
 * resets, shape changes, sprite checks and the replacement of references. Creation, attachment and
 * destruction of modifiers go through the document's factory, while the list here holds plain
 * pointers. Saving writes a type name and a record per modifier, and loading turns the name back
 * into a type through the reflection registry. Copying passes the modifiers' records through a
 * memory file, with the source's sprite keys standing in for the target's while they are read.
 */
#include "sdk/place/PlaceMeshObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/PlaceException.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/TypeRegistry.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceMeshModifier.h"

#include <algorithm>
#include <utility>

namespace PlaceSDK {

using Engine::CString;

namespace {

// The place version a mesh copies its modifiers with.
constexpr int32_t kCopyPlaceVersion = 4153;

}  // namespace

CPlaceMeshObject::CPlaceMeshObject(CPlaceDocument& document) : CPlaceObject(document)
{
    m_parts.reserve(8);
}

CPlaceMeshObject::~CPlaceMeshObject()
{
    // The factory is reached through the document, so the document must outlive its meshes.
    IPlaceObjectFactory& factory = GetDocument().GetFactory();
    while (!m_modifiers.empty()) {
        CPlaceBaseMeshModifier* pModifier = m_modifiers.back();
        factory.DetachModifier(*this, pModifier);
        // Whether or not DetachModifier took the modifier out of the list, it is gone from the end
        // before it is destroyed, so the loop advances and the list keeps no dead pointer.
        if (!m_modifiers.empty() && m_modifiers.back() == pModifier)
            m_modifiers.pop_back();
        factory.DestroyModifier(pModifier);
    }
}

void CPlaceMeshObject::DropReferences(CPlaceObject& dying)
{
    struct CDrop final : IPlaceObjectVisitor {
        CPlaceObject* pDying;
        void VisitObject(CPlaceObject*& pObject) override
        {
            // Nulling the pointer is enough: RemapObjects notices the change and writes it back to
            // the property.
            if (pObject == pDying)
                pObject = nullptr;
        }
    } drop;
    drop.pDying = &dying;
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->RemapObjects(drop);
}

void CPlaceMeshObject::RebuildShape()
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->Refresh();
}

void CPlaceMeshObject::VisitReferences(IPlaceReferenceVisitor& visitor)
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->RemapSprites(visitor);
}

void CPlaceMeshObject::Update(double dTime, double dDelta)
{
    // A part that no modifier textures this time must not keep its old texture. Part and triangle
    // counts and the geometry stay as they were until a modifier rewrites them.
    for (CPlaceMeshPart& part : m_parts)
        part.pTexture = nullptr;
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->Apply(dTime, dDelta);
}

void CPlaceMeshObject::ResetModifiers()
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->Reset();
}

// The stored mode is left untouched, so it applies again once the flag is cleared, and it is the
// one Serialize writes.
int32_t CPlaceMeshObject::GetDrawBlendMode() const { return HasFlag(FLAG_OPAQUE) ? 4 : m_nBlendMode; }

bool CPlaceMeshObject::IsClear() const
{
    // Alpha is the top byte of the packed colour: 0x00FFFFFF gives 0 and 0x80FFFFFF gives 128. A
    // stored mode of 4 counts as opaque even without the flag.
    return (Engine::CColor::Pack(GetColor()) >> 24) == 0 && GetDrawBlendMode() != 4;
}

void CPlaceMeshObject::CheckSprites(IPlaceMessageSink& reporter)
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->VisitMarkedSprites(reporter);
}

namespace {

// A modifier not yet attached to its mesh: destroyed through the factory when its record fails to read.
class CModifierOwner {
public:
    CModifierOwner(IPlaceObjectFactory& factory, CPlaceBaseMeshModifier* pModifier)
        : m_factory(factory), m_pModifier(pModifier)
    {
    }
    ~CModifierOwner()
    {
        if (m_pModifier)
            m_factory.DestroyModifier(m_pModifier);
    }
    CModifierOwner(const CModifierOwner&) = delete;
    CModifierOwner& operator=(const CModifierOwner&) = delete;
    CPlaceBaseMeshModifier* operator->() const { return m_pModifier; }
    // Gives up ownership: the pointer becomes null, so the destructor destroys nothing.
    CPlaceBaseMeshModifier* release() { return std::exchange(m_pModifier, nullptr); }

private:
    IPlaceObjectFactory& m_factory;
    CPlaceBaseMeshModifier* m_pModifier;
};

CString ModifierTypeName(const CPlaceBaseMeshModifier& modifier)
{
    return Engine::Reflection::DescriptorOf(modifier.GetType())->GetFullName();
}

// Keys the source's modifiers write, resolved to the source's references, for the target's reading.
CPlaceSpriteRefTable::CPairs WriteKeysOf(CPlaceDocument& document)
{
    CPlaceSpriteRefTable::CPairs pairs;
    CPlaceSpriteFileList& files = document.GetSpriteFiles();
    for (int32_t i = 0; i < files.GetFileCount(); ++i) {
        for (CPlaceSpriteRef* pReference : files.GetFile(i)->GetReferences())
            pairs.emplace_back(document.KeyOf(pReference), pReference);
    }
    // Pairs with equal keys keep the order of the files and of the references within them.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

}  // namespace

void CPlaceMeshObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    IPlaceObjectFactory& factory = GetDocument().GetFactory();
    if (ar.IsWriting()) {
        // Bits 0 and 1 hold the flags and bits 8 to 11 the blend mode: flag 1 with mode 5 gives
        // 0x501. Modes outside 0 to 15 lose their higher bits.
        ar.WriteUInt32((m_bRenderFlag1 ? 1u : 0u) | (m_bRenderFlag2 ? 2u : 0u) |
                       (static_cast<uint32_t>(m_nBlendMode & 0xF) << 8));
        ar.WriteUInt32(static_cast<uint32_t>(m_modifiers.size()));
        for (CPlaceBaseMeshModifier* pModifier : m_modifiers) {
            ar.WriteString(ModifierTypeName(*pModifier));
            pModifier->Serialize(ar, nPlaceVersion);
        }
        return;
    }
    // Records up to version 4129 have no such word, and the members keep the values they had.
    if (nPlaceVersion > 4129) {
        const uint32_t nWord = ar.ReadUInt32();
        m_bRenderFlag1 = (nWord & 1u) != 0;
        m_bRenderFlag2 = (nWord & 2u) != 0;
        m_nBlendMode = static_cast<int32_t>((nWord >> 8) & 0xF);
    }
    // A modifier record holds at least its (empty) type name.
    const uint32_t nCount = ReadPlaceRecordCount(ar, 1);
    m_modifiers.reserve(m_modifiers.size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CString name;
        ar.ReadString(name);
        Engine::Reflection::CType* pType = Engine::Reflection::Registry().FindType(name);
        // A record carries no length, so one of unknown type cannot be skipped to reach the next,
        // and reading stops here.
        if (!pType)
            throw Engine::CException("Can't find modifier by type name '%s'", name.CStr());
        // Until it is released for attaching, the guard destroys the modifier if its Serialize
        // throws.
        CModifierOwner pModifier(factory, factory.CreateModifier(pType, *this));
        pModifier->Serialize(ar, nPlaceVersion);
        factory.AttachModifier(*this, pModifier.release());
    }
}

void CPlaceMeshObject::CopyTo(CPlaceObject& target) const
{
    CPlaceObject::CopyTo(target);
    auto* pTarget = Engine::DynamicCast<CPlaceMeshObject>(&target);
    if (!pTarget)
        return;
    // Copied by hand because only the modifiers' records pass through the memory file below, not
    // the mesh's own.
    pTarget->m_bRenderFlag1 = m_bRenderFlag1;
    pTarget->m_bRenderFlag2 = m_bRenderFlag2;
    pTarget->m_nBlendMode = m_nBlendMode;
    if (m_modifiers.empty())
        return;
    CPlaceDocument& source = GetDocument();
    CPlaceDocument& destination = pTarget->GetDocument();
    CMemFile file;
    {
        // The scope ends the writer before the file's data is read. No type names are written,
        // since the second loop takes the types from the same list in the same order.
        CArchive writer(&file, true);
        for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
            pModifier->Serialize(writer, kCopyPlaceVersion);
    }
    // While the copies read, the target's table resolves the keys the source wrote.
    CPlaceSpriteRefTable::CPairs keys = WriteKeysOf(source);
    // After the swap, keys holds the target's own pairs. SRestore swaps them back on leaving the
    // function, also when a modifier's reading throws.
    std::swap(keys, destination.GetPairs());
    struct SRestore {
        CPlaceSpriteRefTable::CPairs& kept;
        CPlaceSpriteRefTable::CPairs& table;
        ~SRestore() { std::swap(kept, table); }
    } restore{keys, destination.GetPairs()};
    CMemFile in(file.GetData(), file.GetSize());
    CArchive reader(&in, false);
    IPlaceObjectFactory& factory = destination.GetFactory();
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers) {
        CModifierOwner pCopy(factory,
                             factory.CreateModifier(Engine::Reflection::DescriptorOf(pModifier->GetType()), *pTarget));
        // Must use the version the writer used, and each copy must read exactly what its source
        // wrote, or the next one starts at the wrong place.
        pCopy->Serialize(reader, kCopyPlaceVersion);
        factory.AttachModifier(*pTarget, pCopy.release());
    }
}

}  // namespace PlaceSDK
