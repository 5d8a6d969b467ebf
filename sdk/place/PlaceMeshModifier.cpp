/*
 * Gives mesh modifiers their shared behaviour: finding sprite and object references through
 * reflection, keeping an animation wrapper linked, and writing grids, parts and textures into the
 * owning mesh. The reference walks share ForEachProperty, which hands a callback the property and
 * the boxed modifier; a visitor may change the pointer it is given, and the change goes back
 * through the property. Wrappers come from a table of creators filled with
 * SetPlaceModifierAnimCreator, and a kind without an entry yields no wrapper. The geometry helpers
 * overwrite the mesh's parts and buffers in place.
 */
#include "sdk/place/PlaceMeshModifier.h"

#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/ReferenceTarget.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;
using Engine::Reflection::Box;
using Engine::Reflection::CProperty;
using Engine::Reflection::CType;
using Engine::Reflection::CValue;
using Engine::Reflection::DescriptorOf;

namespace {

// Indexed by EPlaceModifierAnimKind. The null entries are in place before any dynamic initialiser
// runs, so a creator registered during static initialisation is not wiped afterwards.
PlaceModifierAnimCreator g_modifierAnimCreators[ANIM_MODIFIER_KIND_COUNT] = {};

// The registered properties of the modifier's class, its own first, then its bases' depth first in registration
// order, with the modifier boxed as the base pointer every binder converts from.
template <class F>
void ForEachProperty(const CPlaceBaseModifier& modifier, F f)
{
    CValue object;
    // The const is cast away because the same boxed pointer serves getters and setters: the
    // remapping walks write through it.
    Box<CPlaceBaseModifier*>(object, const_cast<CPlaceBaseModifier*>(&modifier));
    Engine::Reflection::CTypeHierarchyIterator it(DescriptorOf(modifier.GetType()));
    while (it.Next()) {
        for (CProperty* pProperty : it.GetCurrent()->GetProperties())
            f(*pProperty, object);
    }
}

bool IsSpriteProperty(const CProperty& property)
{
    return property.GetValueType()->GetClassNode() == Engine::Reflection::TypeNodeOf<CPlaceSpriteRef*>();
}

// A pointer to a place object, or to a registered class derived from it (the pointer types of classes that were
// never registered know no pointee).
bool IsObjectProperty(const CProperty& property)
{
    const CType* pValueType = property.GetValueType();
    if (pValueType->GetClassNode() == Engine::Reflection::TypeNodeOf<CPlaceObject*>())
        return true;
    // A property typed as a derived class pointer has a class node of its own, so the exact
    // comparison above misses it; the class it points to is tested for descent from CPlaceObject
    // instead.
    const CType* pPointee = pValueType->GetPointee();
    return pPointee && Engine::Contains(pPointee->GetClassNode(), CPlaceObject::GetStaticType());
}

// The lambda runs for its side effect during static initialisation; the bool merely gives it
// something to initialise.
const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CPlacePropGridEditable>("PlaceSDK::CPlacePropGridEditable", true);
    Engine::Reflection::CClassRegistration<CPlaceBaseModifier>("PlaceSDK::CPlaceBaseModifier", true);
    Engine::Reflection::CClassRegistration<CPlaceBaseMeshModifier>("PlaceSDK::CPlaceBaseMeshModifier", true)
        .Base<CPlaceBaseModifier>();
    return true;
}();

}  // namespace

void SetPlaceModifierAnimCreator(EPlaceModifierAnimKind kind, PlaceModifierAnimCreator creator)
{
    if (kind >= 0 && kind < ANIM_MODIFIER_KIND_COUNT)
        g_modifierAnimCreators[kind] = creator;
}

void AdoptWrapper(CRefPtr<CPlaceAnimObject>& held, CPlaceAnimObject* pWrapper)
{
    // Adopting the wrapper already held must do nothing, or the code below would detach the very
    // wrapper that stays in use.
    if (held.Get() == pWrapper)
        return;
    // The old wrapper would otherwise keep reaching an object that no longer knows it.
    CRefPtr<CPlaceAnimObject> previous = std::move(held);
    // The new wrapper is in place before the old one is detached, and the local reference keeps
    // the old one alive until that call returns.
    held = CRefPtr<CPlaceAnimObject>(pWrapper);
    if (previous)
        previous->DetachFromObject();
}

CRefPtr<CPlaceAnimObject> CreateModifierAnimObject(EPlaceModifierAnimKind kind, IPlaceEntity& owner)
{
    // The kind indexes the table directly, so it must be an enumerator below
    // ANIM_MODIFIER_KIND_COUNT.
    const PlaceModifierAnimCreator creator = g_modifierAnimCreators[kind];
    return creator ? creator(owner) : nullptr;
}

// --- base modifier --------------------------------------------------------------------------------------------

CPlaceBaseModifier::~CPlaceBaseModifier() { ReleaseAnimObject(); }

void CPlaceBaseModifier::RemapObjects(IPlaceObjectVisitor& visitor)
{
    ForEachProperty(*this, [&](const CProperty& property, const CValue& object) {
        if (!IsObjectProperty(property))
            return;
        CValue value;
        property.GetValue(value, object);
        // The property may be typed as a derived class pointer, so the value is converted to the
        // base pointer the visitor takes.
        CPlaceObject* pObject = Engine::Reflection::ValueCast<CPlaceObject*>(value);
        if (!pObject)
            return;
        CPlaceObject* const pBefore = pObject;
        visitor.VisitObject(pObject);
        // The visitor changed a local pointer, not the property, so a replacement has to be set
        // explicitly. It may be null, which clears the property; an unchanged pointer causes no
        // setter call.
        if (pObject != pBefore) {
            CValue replaced;
            property.SetValue(object, Box<CPlaceObject*>(replaced, pObject));
        }
    });
}

void CPlaceBaseModifier::VisitMarkedSprites(IPlaceMessageSink&) {}

void CPlaceBaseModifier::RemapSprites(IPlaceReferenceVisitor& visitor)
{
    ForEachProperty(*this, [&](const CProperty& property, const CValue& object) {
        if (!IsSpriteProperty(property))
            return;
        CValue value;
        property.GetValue(value, object);
        // A plain unboxing is enough here, since IsSpriteProperty accepts exactly this pointer
        // type and no derived ones.
        CPlaceSpriteRef* pSprite = Engine::Reflection::Unbox<CPlaceSpriteRef*>(value);
        if (!pSprite)
            return;
        CPlaceSpriteRef* const pBefore = pSprite;
        visitor.VisitReference(pSprite);
        if (pSprite != pBefore) {
            CValue replaced;
            property.SetValue(object, Box<CPlaceSpriteRef*>(replaced, pSprite));
        }
    });
}

// Attaches without any condition; the check on the mesh's wrapper is in the override of
// CPlaceBaseMeshModifier.
void CPlaceBaseModifier::SetAnimObject() { AttachAnimObject(); }

CPlaceAnimObject* CPlaceBaseModifier::AttachAnimObject()
{
    // The old wrapper is detached before CreateAnimObject runs, so two wrappers are not attached
    // at once. The returned pointer is borrowed from m_pAnimObject and is null when no wrapper was
    // made.
    ReleaseAnimObject();
    m_pAnimObject = CreateAnimObject();
    return m_pAnimObject.Get();
}

void CPlaceBaseModifier::ReleaseAnimObject()
{
    if (!m_pAnimObject)
        return;
    // Wrappers are reference counted and one held elsewhere outlives this release, so it is told
    // to let go of the modifier first.
    m_pAnimObject->DetachFromObject();
    m_pAnimObject = nullptr;
}

void CPlaceBaseModifier::AdoptAnimObject(CPlaceAnimObject* pWrapper)
{
    AdoptWrapper(m_pAnimObject, pWrapper);
}

// --- base mesh modifier ---------------------------------------------------------------------------------------

void CPlaceBaseMeshModifier::VisitMarkedSprites(IPlaceMessageSink& reporter)
{
    ForEachProperty(*this, [&](const CProperty& property, const CValue& object) {
        // The attribute narrows the walk to sprites that need whole frames; other sprite
        // properties may use cropped ones.
        if (!IsSpriteProperty(property) || !property.FindAttribute<CPlacePropMeshSprite>())
            return;
        CValue value;
        property.GetValue(value, object);
        if (CPlaceSpriteRef* pSprite = Engine::Reflection::Unbox<CPlaceSpriteRef*>(value))
            CheckWholeFrameSprite(*this, pSprite, reporter);
    });
}

void CPlaceBaseMeshModifier::Reset() {}

void CPlaceBaseMeshModifier::Refresh() {}

void CPlaceBaseMeshModifier::SetAnimObject()
{
    CPlaceMeshObject* pMesh = GetMeshObject();
    const CRefPtr<CPlaceAnimObject> pMeshWrapper = pMesh ? pMesh->GetAnimObject() : nullptr;
    if (!IsLiveWrapper(pMeshWrapper.Get()))
        return;
    CPlaceAnimObject* pWrapper = AttachAnimObject();
    // The modifier has its own wrapper by now, even if the mesh's wrapper offers no modifier list
    // to enter it in.
    auto* pMeshAnim = dynamic_cast<IPlaceMeshAnimObject*>(pMeshWrapper.Get());
    if (!pMeshAnim)
        return;
    if (pWrapper)
        pMeshAnim->AddModifierWrapper(pWrapper);
    // Sent after the wrapper is added, so that dependents who look at the list find it there.
    pMeshAnim->GetModifierList().NotifyDependents(kWrapperAdded, true);
}

// --- geometry helpers -----------------------------------------------------------------------------------------

void BuildGrid(CPlaceMeshGeometry& geometry, float fSizeX, float fSizeY, int32_t nSegX, int32_t nSegY, float fStartX,
               float fStartY, float fU0, float fV0, float fU1, float fV1)
{
    const int64_t nColumns = static_cast<int64_t>(nSegX) + 1;
    const int64_t nRows = static_cast<int64_t>(nSegY) + 1;
    // The product is taken in 64 bits so that large counts cannot wrap. 255 x 255 segments give
    // 256 x 256 = 65536 vertices, whose last index 65535 still fits in 16 bits; one more row or
    // column empties the grid.
    if (nSegX < 0 || nSegY < 0 || nColumns * nRows > 65536) {
        geometry.ResizeIndices(0);
        geometry.ResizeVertices(0);
        return;
    }
    geometry.ResizeVertices(static_cast<size_t>(nColumns * nRows));
    geometry.ResizeIndices(static_cast<size_t>(nSegX) * static_cast<size_t>(nSegY) * 6);

    const uint32_t nWidth = static_cast<uint32_t>(nColumns);
    uint16_t* pIndex = geometry.indices.data();
    for (int32_t r = 0; r < nSegY; ++r) {
        for (int32_t c = 0; c < nSegX; ++c) {
            const uint32_t n = static_cast<uint32_t>(r) * nWidth + static_cast<uint32_t>(c);
            // Vertices run row by row, so n + nWidth lies one row further on. With 2 x 1 segments
            // nWidth is 3, and cell 0 gives the triangles 0, 4, 3 and 0, 1, 4, which share the
            // diagonal from 0 to 4.
            const uint16_t triangles[6] = {
                static_cast<uint16_t>(n), static_cast<uint16_t>(n + nWidth + 1), static_cast<uint16_t>(n + nWidth),
                static_cast<uint16_t>(n), static_cast<uint16_t>(n + 1),          static_cast<uint16_t>(n + nWidth + 1)};
            for (uint16_t nIndex : triangles)
                *pIndex++ = nIndex;
        }
    }

    // Zero segments in a direction leave one row or column of vertices and no triangles; the step
    // is then 0 instead of a division by zero.
    const float fStepX = nSegX ? fSizeX / static_cast<float>(nSegX) : 0.0f;
    const float fStepY = nSegY ? fSizeY / static_cast<float>(nSegY) : 0.0f;
    const float fStepU = nSegX ? (fU1 - fU0) / static_cast<float>(nSegX) : 0.0f;
    const float fStepV = nSegY ? (fV1 - fV0) / static_cast<float>(nSegY) : 0.0f;
    CPlaceMeshVertex* pVertex = geometry.vertices.data();
    float y = fStartY;
    float v = fV0;
    // Positions are summed step by step, so the last row and column can miss the exact far edge by
    // a rounding error.
    for (int64_t r = 0; r < nRows; ++r, y += fStepY, v += fStepV) {
        float x = fStartX;
        float u = fU0;
        for (int64_t c = 0; c < nColumns; ++c, x += fStepX, u += fStepU)
            *pVertex++ = CPlaceMeshVertex{x, y, 0.0f, 0xFFFFFFFFu, u, v};
    }
}

CPlaceTexRect SetPartSprite(CPlaceBaseModifier& modifier, int32_t nPart, const CPlaceSpriteRef* pSprite)
{
    std::vector<CPlaceMeshPart>& parts = modifier.GetMeshObject()->GetParts();
    if (nPart < 0)
        return {};
    // Grows the list but never shrinks it: part 2 on an empty list makes three parts. Growing may
    // move the elements, so the reference below is taken afterwards, and references callers took
    // earlier may no longer hold.
    if (parts.size() <= static_cast<size_t>(nPart))
        parts.resize(static_cast<size_t>(nPart) + 1);
    CPlaceMeshPart& part = parts[static_cast<size_t>(nPart)];
    // Cleared first, so that the early returns for a missing sprite, frame or frame part leave no
    // texture from an earlier call.
    part.pTexture = nullptr;
    if (!pSprite || !pSprite->m_pSprite || pSprite->m_pSprite->m_Frames.empty())
        return {};
    const SprSDK::CSprFrame& frame = *pSprite->m_pSprite->m_Frames.begin();
    if (frame.m_Parts.empty())
        return {};
    const SprSDK::CSprFramePart& framePart = *frame.m_Parts.begin();
    // Assigned before the size check: an image without size or profile still becomes the texture,
    // with the full rectangle (0, 0, 1, 1).
    part.pTexture = framePart.m_pImage;
    const AnimSDK::CAnimBitmap* pImage = framePart.m_pImage;
    // A page of no size is measured by its profile's pages, when it has one.
    if (!pImage || ((pImage->m_Width <= 0 || pImage->m_Height <= 0) && !pImage->m_pProfile))
        return {};
    const Engine::Graphics::SprFile::CFrameUV uv = Engine::Graphics::SprFile::CAnimSprite::GetFrameUV(framePart);
    return {uv.m_Left, uv.m_Top, uv.m_Right, uv.m_Bottom};
}

CPlaceTexRect SetSinglePartMesh(CPlaceBaseModifier& modifier, const CPlaceSpriteRef* pSprite, size_t nVertices,
                                const std::vector<uint16_t>& indices)
{
    CPlaceMeshObject& mesh = *modifier.GetMeshObject();
    // Parts beyond the first are dropped, so nothing left by an earlier modifier is drawn with the
    // new indices.
    mesh.GetParts().resize(1);
    const CPlaceTexRect frame = SetPartSprite(modifier, 0, pSprite);
    // SetPartSprite leaves the triangle count alone, so it is set here: 6 indices make 2
    // triangles.
    mesh.GetParts()[0].nTriangles = static_cast<int32_t>(indices.size() / 3);
    CPlaceMeshGeometry& geometry = mesh.GetGeometry();
    geometry.ResizeVertices(nVertices);
    geometry.ResizeIndices(indices.size());
    std::copy(indices.begin(), indices.end(), geometry.indices.begin());
    return frame;
}

void CheckWholeFrameSprite(const CPlaceBaseModifier& modifier, const CPlaceSpriteRef* pSprite,
                           IPlaceMessageSink& reporter)
{
    // A sprite that is not loaded cannot be judged and passes silently; one flagged simple already
    // keeps whole frames.
    if (!pSprite || !pSprite->m_pSprite || (pSprite->m_pSprite->m_Flags & SprSDK::CAnimSpriteData::kFlagSimple))
        return;
    const CPlaceMeshObject* pMesh = modifier.GetMeshObject();
    reporter.OnMessage(CString::Format(
        "'Auto Crop' and 'Optimize Parts' must be turned off for sprite '%s' in '%s' for object '%s'",
        pSprite->m_name.CStr(), pSprite->GetFile().GetName().CStr(), pMesh ? pMesh->GetName().CStr() : ""));
}

}  // namespace PlaceSDK
