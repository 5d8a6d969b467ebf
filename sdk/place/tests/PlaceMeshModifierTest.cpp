/*
 * Tests the mesh modifier framework and two modifiers built on it, one blending weighted position
 * targets and one carrying fixed vertices. MorphChunk and EditableChunk write chunks by hand;
 * reading one fills a modifier, and Apply or the mesh's Update turns it into the mesh's geometry
 * and parts, where the tests check it. Other tests cover reflection, wrappers, sprite and object
 * walks, and whole places written and loaded. Two small modifier classes are registered here to
 * observe object references and the order of resets and applies. Modifiers held in local variables
 * must leave the mesh's list before they go out of scope.
 */
#include "engine/core/BlockList.h"
#include "engine/core/PlaceException.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/SceneAttributes.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/modifiers/PlaceEditableMeshModifier.h"
#include "sdk/place/modifiers/PlaceMeshMorphModifier.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Reflection::Box;
using Engine::Reflection::CType;
using Engine::Reflection::CValue;
using Engine::Reflection::CValueList;
using Engine::Reflection::DescriptorOf;
using PlaceTests::CBytes;
using PlaceTests::CLoadedSprite;
using PlaceTests::CRecordingSink;
using PlaceTests::FindType;
using PlaceTests::LoadPlace;
using PlaceTests::ReadModifier;
using PlaceTests::ReadSpriteList;
using PlaceTests::WalkReference;
using PlaceTests::CTestPlace;
using PlaceTests::ReadBytes;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;
using namespace PlaceTests;

// A morph chunk: no sprite, the vertices (colour, u, v), the indices, then the targets (weight and n positions).
struct SMorphTarget {
    float fWeight;
    // Flat x, y, z triples, three floats per vertex of the chunk. MorphChunk writes them without a
    // count, so a list of the wrong length gives a malformed chunk, which the refusal test uses.
    std::vector<float> positions;
};
// After the id come a version word, a zero word and the sprite key at byte 12, here 0 for no
// sprite. Each target repeats the three-word header under its own id. The id parameters let a test
// write a wrong one.
CByteWriter MorphChunk(uint32_t nVertices, const std::vector<uint16_t>& indices,
                       const std::vector<SMorphTarget>& targets, uint32_t nId = 0x28F3, uint32_t nTargetId = 0x28F4)
{
    CByteWriter w;
    w.U32(nId).U32(257).U32(0).U32(0).U32(nVertices);
    // The colour grows with the index, so a vertex can be told from its neighbours: vertex 1 is
    // 0xFF00FF01. The u and v are the same for all.
    for (uint32_t i = 0; i < nVertices; ++i)
        w.U32(0xFF00FF00u + i).F32(0.5f).F32(0.25f);
    w.U32(static_cast<uint32_t>(indices.size()));
    for (uint16_t n : indices)
        w.U16(n);
    w.U32(static_cast<uint32_t>(targets.size()));
    for (const SMorphTarget& target : targets) {
        w.U32(nTargetId).U32(257).U32(0).F32(target.fWeight);
        for (float f : target.positions)
            w.F32(f);
    }
    return w;
}

// An editable mesh chunk with the given sprite key, vertices and indices.
CByteWriter EditableChunk(uint32_t nKey, const std::vector<CPlaceMeshVertex>& vertices,
                          const std::vector<uint16_t>& indices, uint32_t nId = 0x21F3)
{
    CByteWriter w;
    w.U32(nId).U32(257).U32(0).U32(nKey).U32(static_cast<uint32_t>(vertices.size()));
    // Each vertex takes 24 bytes, with the colour between the position and the u, v pair.
    for (const CPlaceMeshVertex& v : vertices)
        w.F32(v.x).F32(v.y).F32(v.z).U32(v.nColor).F32(v.u).F32(v.v);
    w.U32(static_cast<uint32_t>(indices.size()));
    for (uint16_t n : indices)
        w.U16(n);
    return w;
}


// --- bases and registration -------------------------------------------------------------------------------------

TEST(MeshModifierRegistrationTest, BasesAreAbstractAndConvertible)
{
    CType* pBase = FindType("PlaceSDK::CPlaceBaseModifier");
    CType* pMeshBase = FindType("PlaceSDK::CPlaceBaseMeshModifier");
    CType* pEditable = FindType("PlaceSDK::CPlacePropGridEditable");
    ASSERT_NE(pBase, nullptr);
    ASSERT_NE(pMeshBase, nullptr);
    ASSERT_NE(pEditable, nullptr);
    EXPECT_EQ(pMeshBase->GetScope(), CString("PlaceSDK"));
    EXPECT_EQ(pMeshBase->GetShortName(), CString("CPlaceBaseMeshModifier"));
    EXPECT_EQ(pMeshBase->GetBases(), std::vector<CType*>{pBase});
    EXPECT_TRUE(pBase->GetBases().empty());
    // A typed null mesh is an argument of the kind the mesh modifiers' constructors take. Creation
    // is tried with it and with no arguments, and both must fail with a thrown int, as neither
    // list can make an abstract type constructible.
    CPlaceMeshObject* pNoMesh = nullptr;
    CValueList args;
    CValue mesh;
    args.PushBack(Box(mesh, pNoMesh));
    for (CType* pType : {pBase, pMeshBase, pEditable}) {
        EXPECT_TRUE(pType->IsAbstract()) << pType->GetFullName().CStr();
        CValue out;
        EXPECT_THROW(pType->CreateInstance(args, nullptr, out), int);
        EXPECT_THROW(pType->CreateInstance(CValueList(), nullptr, out), int);
    }

    // The const base pointer and a morph pointer to one object compare equal.
    CTestPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    CPlaceMeshMorphModifier morph(pMesh);
    CValue constBase;
    CValue derived;
    // The two values hold different pointer types, so an equal result needs the derived pointer
    // brought to the base type first. The second object, of the same class, shows that the
    // comparison is by address and not by type.
    Box<const CPlaceBaseModifier*>(constBase, &morph);
    Box<CPlaceMeshMorphModifier*>(derived, &morph);
    ASSERT_NE(pBase->GetConstPointerType()->GetComparer(), nullptr);
    EXPECT_TRUE(pBase->GetConstPointerType()->GetComparer()->Equal(constBase, derived));
    CPlaceMeshMorphModifier other(pMesh);
    Box<CPlaceMeshMorphModifier*>(derived, &other);
    EXPECT_FALSE(pBase->GetConstPointerType()->GetComparer()->Equal(constBase, derived));

    // The sprite pointer converts only from its own unnamed type.
    CValue value;
    // A boxed null is an ordinary value: it unboxes to null without an error, whereas a value of
    // another type throws.
    Box<CPlaceSpriteRef*>(value, nullptr);
    EXPECT_EQ(Engine::Reflection::Unbox<CPlaceSpriteRef*>(value), nullptr);
    EXPECT_TRUE(DescriptorOf<CPlaceSpriteRef*>()->GetShortName().IsEmpty());
    EXPECT_EQ(value.GetHolder()->GetObjectType(), value.GetHolder()->GetType());
    EXPECT_EQ(ErrorOf([&] { value.GetHolder()->Cast(CPlaceBaseModifier::GetStaticType()); }), "Unable to convert");
    EXPECT_EQ(ErrorOf([&] { value.GetHolder()->Cast(Engine::Reflection::TypeNodeOf<CPlaceSpriteRef*>()); }),
              "Unable to convert");
    Box(value, 1.5f);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CPlaceSpriteRef*>(value); }), "Unable to convert");
    Box<CPlaceObject*>(value, pMesh);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CPlaceSpriteRef*>(value); }), "Unable to convert");
}

struct SModifierRow {
    const char* pTypeName;
    const char* pDisplayName;
};

TEST(MeshModifierRegistrationTest, MorphAndEditableMeshAreRegisteredWithTheirItems)
{
    const SModifierRow rows[] = {{"PlaceSDK::CPlaceMeshMorphModifier", "Morph Modifier"},
                                 {"PlaceSDK::CPlaceEditableMeshModifier", "Editable Mesh Modifier"}};
    for (const SModifierRow& row : rows) {
        SCOPED_TRACE(row.pTypeName);
        CType* pType = FindType(row.pTypeName);
        ASSERT_NE(pType, nullptr);
        EXPECT_FALSE(pType->IsAbstract());
        EXPECT_EQ(pType->GetBases(), std::vector<CType*>{FindType("PlaceSDK::CPlaceBaseMeshModifier")});
        auto* pDisplay = pType->FindAttribute<Engine::Reflection::CDisplayNameAttribute>();
        ASSERT_NE(pDisplay, nullptr);
        EXPECT_EQ(pDisplay->GetDisplayName(), CString(row.pDisplayName));
        ASSERT_EQ(pType->GetConstructors().size(), 1u);
        const auto& parameters = pType->GetConstructors()[0]->GetParameters();
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_EQ(parameters[0]->name, CString("pMeshObject"));
        EXPECT_EQ(parameters[0]->pType, DescriptorOf<CPlaceMeshObject*>());
        ASSERT_EQ(pType->GetProperties().size(), 1u);
        Engine::Reflection::CProperty* pSprite = pType->GetProperties()[0];
        EXPECT_EQ(pSprite->GetName(), CString("Sprite"));
        EXPECT_EQ(pSprite->GetValueType(), DescriptorOf<CPlaceSpriteRef*>());
        EXPECT_EQ(pSprite->GetSetter()->GetName(), CString("SetSprite"));
        EXPECT_EQ(pSprite->GetGetter()->GetName(), CString("GetSprite"));
        EXPECT_TRUE(pSprite->GetGetter()->IsConst());
        EXPECT_FALSE(pSprite->GetSetter()->IsConst());
        const auto& items = pSprite->GetAttributes();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0]->GetType(), CPlacePropGridEditable::GetStaticType());
        EXPECT_EQ(items[1]->GetType(), CPlacePropMeshSprite::GetStaticType());
    }
}

// An allocator that has no memory to give.
class CEmptyAllocator final : public Engine::CAllocator {
public:
    void* Allocate(std::size_t) override { return nullptr; }
    // Creation that gets null has to stop there; a call to Free would hand back memory that was
    // never given, so it fails the test.
    void Free(void*) override { ADD_FAILURE() << "nothing was allocated"; }
};

TEST(MeshModifierRegistrationTest, CreationFromTheBoxedMesh)
{
    CTestPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    auto* pSprite = place.Add<CPlaceObject>(CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE);
    // The record counts the blocks taken through the allocator and not yet freed. It goes from 1
    // back to 0 for each modifier made from it here, and a refused creation has to leave it at 0.
    Engine::CBlockList arena(4096);
    Engine::CAllocationRecord record;
    record.pArena = &arena;
    Engine::CCountingAllocator allocator(&record);

    CValueList args;
    CValue argument;
    args.PushBack(Box<CPlaceMeshObject*>(argument, pMesh));
    CValue out;
    FindType("PlaceSDK::CPlaceMeshMorphModifier")->CreateInstance(args, &allocator, out);
    auto* pMorph = Engine::Reflection::Unbox<CPlaceMeshMorphModifier*>(out);
    ASSERT_NE(pMorph, nullptr);
    EXPECT_EQ(record.nAllocations, 1);
    EXPECT_EQ(pMorph->GetMeshObject(), pMesh);
    EXPECT_EQ(pMorph->GetAnimObject(), nullptr);
    EXPECT_TRUE(pMorph->m_vertices.empty());
    EXPECT_TRUE(pMorph->m_indices.empty());
    EXPECT_EQ(pMorph->GetSprite(), nullptr);
    EXPECT_FALSE(pMorph->IsMirrored());
    EXPECT_TRUE(pMorph->GetTargets().empty());
    // The object lies in the allocator's memory, so it is destroyed by an explicit destructor call
    // and then freed there; delete would hand the block to the wrong allocator.
    pMorph->~CPlaceMeshMorphModifier();
    allocator.Free(pMorph);

    // The constructor casts a place object pointer to the mesh; one to a sprite object is refused and nothing stays
    // taken.
    CValueList objectArgs;
    objectArgs.PushBack(Box<CPlaceObject*>(argument, pMesh));
    FindType("PlaceSDK::CPlaceEditableMeshModifier")->GetConstructors()[0]->Create(out, objectArgs, &allocator);
    auto* pEditable = Engine::Reflection::Unbox<CPlaceEditableMeshModifier*>(out);
    ASSERT_NE(pEditable, nullptr);
    EXPECT_EQ(pEditable->GetMeshObject(), pMesh);
    EXPECT_TRUE(pEditable->m_vertices.empty());
    EXPECT_TRUE(pEditable->m_indices.empty());
    EXPECT_EQ(pEditable->GetSprite(), nullptr);
    pEditable->~CPlaceEditableMeshModifier();
    allocator.Free(pEditable);
    CValueList spriteArgs;
    spriteArgs.PushBack(Box<CPlaceObject*>(argument, pSprite));
    // The conversion depends on the object's actual type: both arguments are boxed as
    // CPlaceObject*, and the one that points to a mesh passes while this one fails.
    EXPECT_EQ(ErrorOf([&] {
                  FindType("PlaceSDK::CPlaceMeshMorphModifier")->GetConstructors()[0]->Create(out, spriteArgs, &allocator);
              }),
              "Unable to convert");
    EXPECT_EQ(record.nAllocations, 0);

    // An allocator without memory gives a boxed null modifier, typed as the class.
    CEmptyAllocator empty;
    FindType("PlaceSDK::CPlaceMeshMorphModifier")->CreateInstance(args, &empty, out);
    // The result still carries the modifier pointer type, so unboxing gives null instead of a
    // conversion error. Callers therefore have to test the pointer, not wait for an exception.
    EXPECT_EQ(out.GetType(), DescriptorOf<CPlaceMeshMorphModifier*>());
    EXPECT_EQ(Engine::Reflection::Unbox<CPlaceMeshMorphModifier*>(out), nullptr);
}

TEST_F(MeshModifierTest, SpritePropertyRefusesOtherValuesAndTargets)
{
    CPlaceMeshMorphModifier morph(m_pMesh);
    CPlaceSpriteRef* pWalk = WalkReference(m_place.Document());
    Engine::Reflection::CProperty* pSprite = FindType("PlaceSDK::CPlaceMeshMorphModifier")->GetProperties()[0];
    CValue object;
    CValue value;
    // Boxed as the base pointer, so the property has to find the morph modifier behind it before
    // it can call the setter.
    Box<CPlaceBaseModifier*>(object, &morph);
    pSprite->SetValue(object, Box<CPlaceSpriteRef*>(value, pWalk));
    EXPECT_EQ(morph.GetSprite(), pWalk);
    CValue read;
    EXPECT_EQ(Engine::Reflection::Unbox<CPlaceSpriteRef*>(pSprite->GetValue(read, object)), pWalk);

    EXPECT_EQ(ErrorOf([&] { pSprite->SetValue(object, Box(value, 7)); }), "Unable to convert");
    CValue nullObject;
    // The null here is the target, not the sprite. A null sprite is a legal value, but a null
    // modifier leaves no object to call the accessor on.
    Box<CPlaceMeshMorphModifier*>(nullObject, nullptr);
    EXPECT_EQ(ErrorOf([&] { pSprite->SetValue(nullObject, Box<CPlaceSpriteRef*>(value, nullptr)); }),
              "Unable to convert");
    EXPECT_EQ(ErrorOf([&] { pSprite->GetValue(read, nullObject); }), "Unable to convert");
    CValue constObject;
    Box<const CPlaceMeshMorphModifier*>(constObject, &morph);
    // A const target fails with a different exception from the type mismatches: the setter is not
    // const, so it cannot be called on this object.
    EXPECT_THROW(pSprite->SetValue(constObject, Box<CPlaceSpriteRef*>(value, nullptr)),
                 Engine::Reflection::CInvokeNotImplementedException);
    // An editable mesh is no morph modifier.
    CPlaceEditableMeshModifier editable(m_pMesh);
    Box<CPlaceEditableMeshModifier*>(object, &editable);
    EXPECT_EQ(ErrorOf([&] { pSprite->SetValue(object, Box<CPlaceSpriteRef*>(value, nullptr)); }),
              "Unable to convert");
    EXPECT_EQ(morph.GetSprite(), pWalk);
}

// --- framework --------------------------------------------------------------------------------------------------

TEST(MeshGridTest, CellsRowsAndLimits)
{
    CPlaceMeshGeometry geometry;
    // The arguments after the cell counts are the start corner and the u, v range. The far corner
    // is start plus size: (1 + 2, 3 + 4). The cell with corners 0 and 1 above 2 and 3 becomes the
    // triangles 0, 3, 2 and 0, 1, 3, which share the diagonal from 0 to 3.
    BuildGrid(geometry, 2.0f, 4.0f, 1, 1, 1.0f, 3.0f, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(geometry.indices, (std::vector<uint16_t>{0, 3, 2, 0, 1, 3}));
    ASSERT_EQ(geometry.vertices.size(), 4u);
    const CPlaceMeshVertex& last = geometry.vertices[3];
    EXPECT_EQ(last.x, 3.0f);
    EXPECT_EQ(last.y, 7.0f);
    EXPECT_EQ(last.u, 0.75f);
    EXPECT_EQ(last.v, 1.0f);
    EXPECT_EQ(geometry.vertices[1].x, 3.0f);
    EXPECT_EQ(geometry.vertices[1].y, 3.0f);
    EXPECT_EQ(last.z, 0.0f);
    EXPECT_EQ(last.nColor, 0xFFFFFFFFu);

    // Two rows of 3 cells: the second cell of the second row starts at vertex 5.
    BuildGrid(geometry, 3.0f, 2.0f, 3, 2, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_EQ(geometry.indices.size(), 36u);
    // Four vertices per row put that cell's corner at 1 * 4 + 1 = 5, with 9 and 10 below it. Four
    // cells come before it, so its six indices start at 4 * 6 = 24.
    EXPECT_EQ(std::vector<uint16_t>(geometry.indices.begin() + 24, geometry.indices.begin() + 30),
              (std::vector<uint16_t>{5, 10, 9, 5, 6, 10}));

    // No columns to step over: one column, no cells, every u is u0.
    BuildGrid(geometry, 5.0f, 1.0f, 0, 3, 0.0f, 0.0f, 0.3f, 0.0f, 0.9f, 1.0f);
    // One column of 3 + 1 rows gives 4 vertices. As no step is taken across, the width of 5 and
    // the end value 0.9 for u have no effect.
    EXPECT_EQ(geometry.vertices.size(), 4u);
    EXPECT_TRUE(geometry.indices.empty());
    for (const CPlaceMeshVertex& vertex : geometry.vertices) {
        EXPECT_EQ(vertex.u, 0.3f);
        EXPECT_EQ(vertex.x, 0.0f);
    }
    EXPECT_EQ(geometry.vertices[3].v, 1.0f);

    // The steps add up in single precision.
    BuildGrid(geometry, 1.0f, 1.0f, 10, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    // Adding 0.1f ten times gives a value slightly above 1, while 10 * 0.1f rounds to 1. The exact
    // comparison therefore fails if a vertex is computed from its index instead of by repeated
    // steps.
    float x = 0.0f;
    for (int i = 0; i < 10; ++i)
        x += 0.1f;
    EXPECT_EQ(geometry.vertices[10].x, x);

    // Negative counts and grids past the 16-bit indices give nothing.
    for (auto [nSegX, nSegY] : {std::pair{-1, 2}, std::pair{2, -1}, std::pair{256, 255}, std::pair{65536, 0}}) {
        // A valid grid is built first, so that empty lists afterwards show that the refused call
        // cleared the old geometry. The last two pairs need 257 * 256 = 65792 and 65537 vertices,
        // more than the 65536 that 16-bit indices reach.
        BuildGrid(geometry, 1.0f, 1.0f, 2, 2, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        BuildGrid(geometry, 1.0f, 1.0f, nSegX, nSegY, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_TRUE(geometry.vertices.empty()) << nSegX << " x " << nSegY;
        EXPECT_TRUE(geometry.indices.empty());
    }
    // The largest square grid that fits: 256 * 256 = 65536 vertices, so the last index is 65535.
    BuildGrid(geometry, 1.0f, 1.0f, 255, 255, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(geometry.vertices.size(), 65536u);
    EXPECT_EQ(geometry.indices.back(), 65535u);
}

TEST_F(MeshModifierTest, PartSpriteSpriteCheckAndSpriteWalk)
{
    CPlaceEditableMeshModifier editable(m_pMesh);
    AnimSDK::CAnimBitmap stale;
    // The part starts with another texture, so a null afterwards shows that it was cleared. With
    // no sprite the rectangle is the whole texture range, 0 to 1.
    m_pMesh->GetParts().assign(1, {3, &stale});
    const CPlaceTexRect none = SetPartSprite(editable, 0, nullptr);
    EXPECT_EQ(m_pMesh->GetParts()[0].pTexture, nullptr);
    EXPECT_EQ(none.u0, 0.0f);
    EXPECT_EQ(none.v0, 0.0f);
    EXPECT_EQ(none.u1, 1.0f);
    EXPECT_EQ(none.v1, 1.0f);
    // An unresolved reference is no sprite either.
    CPlaceSpriteRef* pWalk = WalkReference(m_place.Document());
    EXPECT_EQ(SetPartSprite(editable, 0, pWalk).u1, 1.0f);

    CLoadedSprite cropped(false);
    // The frame of this sprite covers the middle half of its page in both directions. The
    // reference points at a local, so it is set back to null before the test ends.
    pWalk->m_pSprite = &cropped.data;
    const CPlaceTexRect frame = SetPartSprite(editable, 0, pWalk);
    EXPECT_EQ(m_pMesh->GetParts()[0].pTexture, &cropped.page);
    EXPECT_EQ(frame.u0, 0.25f);
    EXPECT_EQ(frame.v0, 0.25f);
    EXPECT_EQ(frame.u1, 0.75f);
    EXPECT_EQ(frame.v1, 0.75f);
    // A part stored turned a quarter in its page spans its height across the page and its width down it.
    cropped.data.m_Frames.begin()->m_Parts.begin()->m_bRotated = true;
    // The numbers fit a page twice as wide as it is high. The width, 0.5 of the page's width,
    // becomes 1.0 of its height, so v runs from 0.25 to 1.25; the height, 0.5 of the page's
    // height, becomes 0.25 of its width, so u ends at 0.5.
    const CPlaceTexRect turned = SetPartSprite(editable, 0, pWalk);
    EXPECT_EQ(turned.u0, 0.25f);
    EXPECT_EQ(turned.v0, 0.25f);
    EXPECT_EQ(turned.u1, 0.5f);
    EXPECT_EQ(turned.v1, 1.25f);
    cropped.data.m_Frames.begin()->m_Parts.begin()->m_bRotated = false;

    // The sprite check reports the cropped sprite once; whole frames and no sprite pass.
    CRecordingSink sink;
    editable.SetSprite(pWalk);
    // The modifier is a local, so the list is cleared at the end of the test; otherwise the mesh
    // would keep a pointer to a destroyed object.
    m_pMesh->GetModifiers().push_back(&editable);
    m_pMesh->CheckSprites(sink);
    EXPECT_EQ(sink.m_messages, std::vector<std::string>{"'Auto Crop' and 'Optimize Parts' must be turned off for "
                                                        "sprite 'walk' in 'spr/a.spr' for object 'flag'"});
    CLoadedSprite whole(true);
    pWalk->m_pSprite = &whole.data;
    m_pMesh->CheckSprites(sink);
    editable.SetSprite(nullptr);
    m_pMesh->CheckSprites(sink);
    EXPECT_EQ(sink.m_messages.size(), 1u);

    // The walk offers the sprite and writes a replacement back through the setter; null values are not offered.
    struct CReplace final : IPlaceReferenceVisitor {
        CPlaceSpriteRef* pWith = nullptr;
        int nVisits = 0;
        void VisitReference(CPlaceSpriteRef*& pReference) override
        {
            ++nVisits;
            pReference = pWith;
        }
    } replace;
    // The sprite is null at this point, so nothing is offered. After it is set, one visit swaps it
    // for pWith, which is null, and the modifier ends without a sprite.
    m_pMesh->VisitReferences(replace);
    EXPECT_EQ(replace.nVisits, 0);
    editable.SetSprite(pWalk);
    m_pMesh->VisitReferences(replace);
    EXPECT_EQ(replace.nVisits, 1);
    EXPECT_EQ(editable.GetSprite(), nullptr);
    pWalk->m_pSprite = nullptr;
    m_pMesh->GetModifiers().clear();
}

TEST_F(MeshModifierTest, ModifierWrapperJoinsTheLiveMeshWrapper)
{
    CWrapperCreators creators;
    CPlaceEditableMeshModifier editable(m_pMesh);
    // The mesh has no wrapper yet, so there is nothing to join and the modifier stays without one.
    editable.SetAnimObject();
    EXPECT_EQ(editable.GetAnimObject(), nullptr);

    CRefPtr<CPlaceAnimObject> pMeshWrapper(new CRecordingWrapper());
    m_pMesh->SetAnimObject(pMeshWrapper.Get());
    editable.SetAnimObject();
    ASSERT_NE(editable.GetAnimObject(), nullptr);
    EXPECT_EQ(Recorder(pMeshWrapper)->m_children, std::vector<CPlaceAnimObject*>{editable.GetAnimObject().Get()});
    EXPECT_EQ(Recorder(pMeshWrapper)->m_messages, std::vector<int>{19});
    // Held by a counted reference, so the recorder can still be read after the modifier has given
    // its wrapper up.
    CRefPtr<CPlaceAnimObject> pOwn = editable.GetAnimObject();
    editable.ReleaseAnimObject();
    EXPECT_EQ(Recorder(pOwn)->m_nDetached, 1);
    m_pMesh->SetAnimObject(nullptr);
}

// A modifier whose property names another place object, so that the object walk has something to visit.
class CObjectHolder : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CObjectHolder, CPlaceBaseMeshModifier)
public:
    explicit CObjectHolder(CPlaceMeshObject* pMesh) : CPlaceBaseMeshModifier(pMesh) {}
    void Serialize(CArchive&, int32_t) override {}
    void Apply(double, double) override {}
    CRefPtr<CPlaceAnimObject> CreateAnimObject() override { return nullptr; }
    void SetTarget(CPlaceObject* pTarget) { m_pTarget = pTarget; }
    CPlaceObject* GetTarget() const { return m_pTarget; }
    CPlaceObject* m_pTarget = nullptr;
};
// The bool is there for its initialiser, which runs the registration during static initialisation.
// The Target property is what makes the held object reachable, since the walk works through
// registered setters and getters.
const bool s_bHolderRegistered = [] {
    Engine::Reflection::CClassRegistration<CObjectHolder>("PlaceMeshModifierTest::CObjectHolder")
        .Base<CPlaceBaseMeshModifier>()
        .Constructor<CPlaceMeshObject*>({"pMeshObject"})
        .Property<&CObjectHolder::SetTarget, &CObjectHolder::GetTarget>("Target");
    return true;
}();

TEST_F(MeshModifierTest, ObjectWalkDropsAnObjectThatGoes)
{
    auto* pOther = m_place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "other");
    auto* pHolder = new CObjectHolder(m_pMesh);
    pHolder->SetTarget(pOther);
    m_pMesh->GetModifiers().push_back(pHolder);

    // The sprite walks pass over it, the morph and editable mesh offer no object.
    struct CCount final : IPlaceObjectVisitor {
        int nVisits = 0;
        // It counts and leaves the reference as it is, so the target is still set when the object
        // is destroyed below.
        void VisitObject(CPlaceObject*&) override { ++nVisits; }
    } count;
    CPlaceMeshMorphModifier morph(m_pMesh);
    CPlaceEditableMeshModifier editable(m_pMesh);
    morph.RemapObjects(count);
    editable.RemapObjects(count);
    EXPECT_EQ(count.nVisits, 0);
    pHolder->RemapObjects(count);
    EXPECT_EQ(count.nVisits, 1);

    // Destroying the object has to reach the holder, which is in the list of a mesh in the same
    // file, and null its pointer; otherwise the holder would keep a dangling target.
    m_place.File().DestroyObject(pOther);
    EXPECT_EQ(pHolder->GetTarget(), nullptr);
}

// --- morph modifier ---------------------------------------------------------------------------------------------

TEST_F(MeshModifierTest, MorphBlendsTargetsByWeight)
{
    CPlaceMeshMorphModifier morph(m_pMesh);
    // Without targets there is nothing to blend: positions come out as 0, while colours and u, v
    // still come from the chunk's vertices. Three indices make one triangle.
    ReadModifier(morph, MorphChunk(2, {0, 1, 1}, {}));
    morph.Apply(0.0, 0.0);
    CPlaceMeshGeometry& geometry = m_pMesh->GetGeometry();
    ASSERT_EQ(geometry.vertices.size(), 2u);
    EXPECT_EQ(geometry.indices, (std::vector<uint16_t>{0, 1, 1}));
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 1);
    for (const CPlaceMeshVertex& vertex : geometry.vertices) {
        EXPECT_EQ(vertex.x, 0.0f);
        EXPECT_EQ(vertex.y, 0.0f);
        EXPECT_EQ(vertex.z, 0.0f);
    }
    EXPECT_EQ(geometry.vertices[1].nColor, 0xFF00FF01u);
    EXPECT_EQ(geometry.vertices[1].u, 0.5f);
    EXPECT_EQ(geometry.vertices[1].v, 0.25f);

    const std::vector<float> a = {4, 8, 12, -4, 0, 2};
    const std::vector<float> b = {8, 0, 4, 4, 4, 6};
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase {
        std::vector<SMorphTarget> targets;
        std::vector<float> expected;
    };
    // The result is the weighted sum divided by the sum of the weights: the first x is (1 * 4 + 3
    // * 8) / 4 = 7, and a lone target gives its own positions even at weight 2.5. Weights 1 and -1
    // sum to 0, where a division would give infinities; zeros are expected instead. The infinite
    // target has weight 0 and must be skipped, as 0 times infinity is NaN.
    const SCase cases[] = {
        {{{1.0f, a}, {3.0f, b}}, {7, 2, 6, 2, 3, 5}},
        {{{2.5f, a}}, a},
        {{{1.0f, a}, {-1.0f, b}}, {0, 0, 0, 0, 0, 0}},
        // A target of weight 0 adds nothing, not even its infinities.
        {{{1.0f, a}, {0.0f, {inf, inf, inf, inf, inf, inf}}}, a},
    };
    for (const SCase& c : cases) {
        CPlaceMeshMorphModifier blended(m_pMesh);
        ReadModifier(blended, MorphChunk(2, {0, 1, 1}, c.targets));
        blended.Apply(0.0, 0.0);
        for (size_t j = 0; j < 2; ++j) {
            EXPECT_EQ(geometry.vertices[j].x, c.expected[j * 3]);
            EXPECT_EQ(geometry.vertices[j].y, c.expected[j * 3 + 1]);
            EXPECT_EQ(geometry.vertices[j].z, c.expected[j * 3 + 2]);
        }
    }

    // A target added by hand has a zero position per vertex.
    CPlaceMeshMorphTarget* pAdded = morph.AddTarget();
    EXPECT_EQ(pAdded->m_fWeight, 1.0f);
    ASSERT_EQ(pAdded->m_positions.size(), 2u);
    morph.Apply(0.0, 0.0);
    EXPECT_EQ(geometry.vertices[1].x, 0.0f);
}

TEST_F(MeshModifierTest, MorphTargetsNotifyTheLiveWrapper)
{
    CWrapperCreators creators;
    CRefPtr<CPlaceAnimObject> pMeshWrapper(new CRecordingWrapper());
    m_pMesh->SetAnimObject(pMeshWrapper.Get());
    CPlaceMeshMorphModifier morph(m_pMesh);
    morph.SetAnimObject();
    CRefPtr<CPlaceAnimObject> pWrapper = morph.GetAnimObject();
    ASSERT_NE(pWrapper, nullptr);
    // The wrapper is set before the chunk is read, so each of the three targets read is announced
    // to it with a 19.
    ReadModifier(morph, MorphChunk(1, {}, {{1.0f, {1, 2, 3}}, {2.0f, {4, 5, 6}}, {3.0f, {7, 8, 9}}}));
    EXPECT_EQ(Recorder(pWrapper)->m_messages, (std::vector<int>{19, 19, 19}));

    // A target's wrapper joins the morph wrapper.
    morph.GetTargets()[0]->SetAnimObject();
    CRefPtr<CPlaceAnimObject> pTargetWrapper = morph.GetTargets()[0]->GetAnimObject();
    ASSERT_NE(pTargetWrapper, nullptr);
    EXPECT_EQ(Recorder(pWrapper)->m_children, std::vector<CPlaceAnimObject*>{pTargetWrapper.Get()});

    morph.RemoveFirstTarget();
    // The fourth 19 came when the first target's wrapper joined, and the 18 comes from the
    // removal.
    EXPECT_EQ(Recorder(pWrapper)->m_messages, (std::vector<int>{19, 19, 19, 19, 18}));
    EXPECT_EQ(Recorder(pTargetWrapper)->m_nDetached, 1);
    ASSERT_EQ(morph.GetTargets().size(), 2u);
    EXPECT_EQ(morph.GetTargets()[0]->m_fWeight, 2.0f);
    m_pMesh->SetAnimObject(nullptr);
}

TEST_F(MeshModifierTest, MorphChunkRoundTripAndRefusals)
{
    CPlaceMeshMorphModifier morph(m_pMesh);
    ReadModifier(morph, MorphChunk(2, {1, 0, 1}, {{0.5f, {1, 2, 3, 4, 5, 6}}}));
    morph.SetSprite(WalkReference(m_place.Document()));
    const CBytes written = WrittenBytes([&](CArchive& ar) { morph.Serialize(ar, PlaceTests::kPlaceVersion); });
    // The sprite is stored by the key its reference is written under.
    const uint32_t nKey = m_place.Document().KeyOf(morph.GetSprite());
    EXPECT_NE(nKey, 0u);
    // The key follows three 4-byte header words, so it occupies bytes 12 to 15, lowest byte first.
    EXPECT_EQ(CBytes(written.begin() + 12, written.begin() + 16),
              (CBytes{uint8_t(nKey), uint8_t(nKey >> 8), uint8_t(nKey >> 16), uint8_t(nKey >> 24)}));
    CPlaceMeshMorphModifier read(m_pMesh);
    ReadBytes(written, [&](CArchive& ar) { read.Serialize(ar, PlaceTests::kPlaceVersion); });
    EXPECT_EQ(read.m_indices, morph.m_indices);
    ASSERT_EQ(read.m_vertices.size(), 2u);
    EXPECT_EQ(read.m_vertices[1].nColor, 0xFF00FF01u);
    ASSERT_EQ(read.GetTargets().size(), 1u);
    EXPECT_EQ(read.GetTargets()[0]->m_fWeight, 0.5f);
    EXPECT_EQ(read.GetTargets()[0]->m_positions[1].z, 6.0f);

    const std::string kError = "Unable to deserialize morph modifier";
    // The first two have a wrong id, on the chunk and on a target. The large counts ask for far
    // more than the bytes that follow: 0x10000000 vertices of 12 bytes would be 3 GiB. They have
    // to be refused before memory is reserved for them.
    const CByteWriter bad[] = {
        MorphChunk(2, {0, 1, 1}, {}, 0x21F3),
        MorphChunk(2, {0, 1, 1}, {{1.0f, {1, 2, 3, 4, 5, 6}}}, 0x28F3, 0x28F3),
        // An index equal to the vertex count.
        MorphChunk(2, {0, 1, 2}, {}),
        // Counts that the rest of the chunk cannot hold.
        CByteWriter().U32(0x28F3).U32(257).U32(0).U32(0).U32(0x10000000),
        CByteWriter().U32(0x28F3).U32(257).U32(0).U32(0).U32(0).U32(0x40000000),
        CByteWriter().U32(0x28F3).U32(257).U32(0).U32(0).U32(0).U32(0).U32(0x7FFFFFFF),
    };
    for (const CByteWriter& bytes : bad) {
        CPlaceMeshMorphModifier refused(m_pMesh);
        // Catching by type checks that the refusal is a CPlaceException; an unrelated exception
        // would leave the test and fail it.
        try {
            ReadModifier(refused, bytes);
            ADD_FAILURE() << "accepted";
        } catch (const CPlaceException& e) {
            EXPECT_EQ(std::string(e.GetMessage().CStr()), kError);
        }
    }
    // A refused chunk leaves what was read before, targets and base alike; a failing target chunk used to leave
    // the new base with none of the old targets.
    for (const CByteWriter& bytes : {MorphChunk(3, {0, 1, 2}, {{1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, 0x28F3, 0x28F3),
                                     MorphChunk(3, {0, 1, 2}, {{1.0f, {1, 2, 3}}})}) {
        // Both chunks have a good base of three vertices and then a bad target: one with the wrong
        // id, one with 3 of its 9 floats. The new data must therefore be read in full before it
        // replaces the old. The short target gives the modifier's own message, not the archive's.
        EXPECT_EQ(ErrorOf([&] { ReadModifier(read, bytes); }), kError);
        EXPECT_EQ(read.m_indices, morph.m_indices);
        ASSERT_EQ(read.m_vertices.size(), 2u);
        ASSERT_EQ(read.GetTargets().size(), 1u);
        EXPECT_EQ(read.GetTargets()[0]->m_fWeight, 0.5f);
        ASSERT_EQ(read.GetTargets()[0]->m_positions.size(), 2u);
        EXPECT_EQ(read.GetTargets()[0]->m_positions[1].z, 6.0f);
    }
    // An unknown sprite key reads as no sprite.
    CByteWriter unknownKey = MorphChunk(0, {}, {});
    CBytes bytes = unknownKey.Data();
    // Byte 12 is the lowest byte of the sprite key, so the key becomes 77, which this document
    // does not hold.
    bytes[12] = 77;
    CPlaceMeshMorphModifier noSprite(m_pMesh);
    ReadBytes(bytes, [&](CArchive& ar) { noSprite.Serialize(ar, PlaceTests::kPlaceVersion); });
    EXPECT_EQ(noSprite.GetSprite(), nullptr);
}

// --- editable mesh modifier -------------------------------------------------------------------------------------

TEST_F(MeshModifierTest, EditableMeshMapsIntoTheSpriteFrame)
{
    const std::vector<CPlaceMeshVertex> vertices = {{1, 2, 3, 0x11223344u, 0.0f, 0.0f},
                                                    {4, 5, 6, 0xFFFFFFFFu, 1.0f, 1.0f},
                                                    {7, 8, 9, 0x80808080u, 0.5f, 0.25f}};
    CPlaceEditableMeshModifier editable(m_pMesh);
    // Seven indices make two triangles; the part's count drops the remainder, while the index list
    // keeps all seven.
    ReadModifier(editable, EditableChunk(0, vertices, {0, 1, 2, 2, 1, 0, 1}));
    editable.Apply(0.0, 0.0);
    CPlaceMeshGeometry& geometry = m_pMesh->GetGeometry();
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 2);
    EXPECT_EQ(geometry.indices.size(), 7u);
    ASSERT_EQ(geometry.vertices.size(), 3u);
    for (size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(geometry.vertices[i].x, vertices[i].x);
        EXPECT_EQ(geometry.vertices[i].nColor, vertices[i].nColor);
        EXPECT_EQ(geometry.vertices[i].u, vertices[i].u);
        EXPECT_EQ(geometry.vertices[i].v, vertices[i].v);
    }

    CLoadedSprite sprite(true);
    CPlaceSpriteRef* pWalk = WalkReference(m_place.Document());
    pWalk->m_pSprite = &sprite.data;
    // Key 5 resolves to the walk reference, and the sprite's frame runs from 0.25 to 0.75 both
    // ways. A vertex's u, v are placed inside it: v 0.25 becomes 0.25 + 0.25 * 0.5 = 0.375.
    ReadModifier(editable, EditableChunk(5, vertices, {0, 1, 2}));
    EXPECT_EQ(editable.GetSprite(), pWalk);
    editable.Apply(0.0, 0.0);
    EXPECT_EQ(m_pMesh->GetParts()[0].pTexture, &sprite.page);
    EXPECT_EQ(geometry.vertices[0].u, 0.25f);
    EXPECT_EQ(geometry.vertices[0].v, 0.25f);
    EXPECT_EQ(geometry.vertices[1].u, 0.75f);
    EXPECT_EQ(geometry.vertices[1].v, 0.75f);
    EXPECT_EQ(geometry.vertices[2].u, 0.5f);
    EXPECT_EQ(geometry.vertices[2].v, 0.375f);
    EXPECT_EQ(geometry.vertices[2].z, 9.0f);
    pWalk->m_pSprite = nullptr;

    // A later modifier in the list replaces what an earlier one wrote.
    CPlaceMeshMorphModifier morph(m_pMesh);
    ReadModifier(morph, MorphChunk(1, {}, {{1.0f, {1, 2, 3}}}));
    m_pMesh->GetModifiers() = {&editable, &morph};
    m_pMesh->Update(0.0, 0.0);
    ASSERT_EQ(geometry.vertices.size(), 1u);
    EXPECT_TRUE(geometry.indices.empty());
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 0);
    EXPECT_EQ(m_pMesh->GetParts()[0].pTexture, nullptr);
    m_pMesh->GetModifiers() = {&morph, &editable};
    m_pMesh->Update(0.0, 0.0);
    EXPECT_EQ(geometry.vertices.size(), 3u);
    m_pMesh->GetModifiers().clear();

    // No vertices leave an empty mesh with one part of no triangles.
    ReadModifier(editable, EditableChunk(0, {}, {}));
    // Reading replaced the earlier vertices and indices rather than adding to them, so the
    // modifier is now empty.
    editable.Apply(0.0, 0.0);
    EXPECT_TRUE(geometry.vertices.empty());
    EXPECT_TRUE(geometry.indices.empty());
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 0);
}

TEST_F(MeshModifierTest, EditableMeshChunkRefusals)
{
    const std::vector<CPlaceMeshVertex> vertices = {{1, 2, 3, 1u, 0.0f, 0.0f}, {4, 5, 6, 2u, 1.0f, 1.0f}};
    // In turn: a foreign id, an index equal to the vertex count of 2, and vertex and index counts
    // that no bytes back up. 0x08000000 vertices of 24 bytes would be 3 GiB.
    const CByteWriter bad[] = {
        EditableChunk(0, vertices, {0, 1, 1}, 0x28F3),
        EditableChunk(0, vertices, {0, 1, 2}),
        CByteWriter().U32(0x21F3).U32(257).U32(0).U32(0).U32(0x08000000),
        CByteWriter().U32(0x21F3).U32(257).U32(0).U32(0).U32(0).U32(0x7FFFFFFF),
    };
    CPlaceEditableMeshModifier editable(m_pMesh);
    ReadModifier(editable, EditableChunk(0, vertices, {0, 1, 0}));
    for (const CByteWriter& bytes : bad)
        EXPECT_EQ(ErrorOf([&] { ReadModifier(editable, bytes); }), "Can't read modifier chunk");
    // A refused chunk leaves the modifier as it was.
    EXPECT_EQ(editable.m_indices, (std::vector<uint16_t>{0, 1, 0}));
    EXPECT_EQ(editable.m_vertices.size(), 2u);
    // A short chunk fails with the archive's error.
    CByteWriter shortChunk = EditableChunk(0, vertices, {0, 1, 0});
    CBytes bytes = shortChunk.Data();
    // Fourteen bytes hold the 12-byte header and 2 bytes of the sprite key, so the 4-byte read of
    // the key comes up short.
    bytes.resize(14);
    EXPECT_EQ(ErrorOf([&] {
                  ReadBytes(bytes, [&](CArchive& ar) { editable.Serialize(ar, PlaceTests::kPlaceVersion); });
              }),
              "Archive serialization error: Cannot read 4 bytes, 2 readed");
}

// --- place round trip -------------------------------------------------------------------------------------------

// Notes the times it is applied at and its resets, in one shared log.
class CTimeRecorder : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CTimeRecorder, CPlaceBaseMeshModifier)
public:
    explicit CTimeRecorder(CPlaceMeshObject* pMesh) : CPlaceBaseMeshModifier(pMesh) {}
    void Serialize(CArchive&, int32_t) override {}
    void Reset() override { s_log.push_back("reset"); }
    void Apply(double dTime, double dDelta) override
    {
        // std::to_string prints six decimals, so -1.5 appears as -1.500000, and a negative zero
        // would show its sign.
        s_log.push_back("apply " + std::to_string(dTime) + " " + std::to_string(dDelta));
    }
    CRefPtr<CPlaceAnimObject> CreateAnimObject() override { return nullptr; }
    // Static, because the log has to show the order of calls across several modifiers on several
    // meshes, and the loaded modifiers are not the ones the test created. It keeps its entries
    // between uses, so a test clears it first.
    static std::vector<std::string> s_log;
};
std::vector<std::string> CTimeRecorder::s_log;
// Gives the class a type name and a constructor taking the mesh, which is what loading a place
// needs to create it again.
const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CTimeRecorder>("PlaceMeshModifierTest::CTimeRecorder")
        .Base<CPlaceBaseMeshModifier>()
        .Constructor<CPlaceMeshObject*>({"pMeshObject"});
    return true;
}();

TEST(MeshModifierPlaceTest, ModifiersRoundTripThroughAPlaceAndCopy)
{
    CRefPtr<CPlaceFile> pSource(new CPlaceFile());
    CPlaceLayer* pLayer = pSource->CreateLayer(pSource->GetDocument());
    pSource->AddLayer(pSource->GetDocument(), pLayer, -1);
    CPlaceObject* pObject = CPlaceDocument::CreateObjectByType(pSource->GetDocument(), CPlaceObject::TYPE_MESH);
    pObject->SetName("mesh");
    pLayer->AddObject(pObject);
    auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(pObject);
    auto* pMorph = new CPlaceMeshMorphModifier(pMesh);
    ReadModifier(*pMorph, MorphChunk(3, {0, 1, 2}, {{1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {3.0f, {9, 8, 7, 6, 5, 4, 3, 2, 1}}}));
    auto* pEditable = new CPlaceEditableMeshModifier(pMesh);
    ReadModifier(*pEditable, EditableChunk(0, {{1, 2, 3, 5u, 0.5f, 0.5f}}, {0, 0, 0}));
    pMesh->GetModifiers() = {pMorph, pEditable};

    CRefPtr<CPlaceFile> pRead =
        LoadPlace(TestSupport::WritePlaceBytes(pSource->GetDocument(), *pSource->GetScene()));
    auto* pReadMesh = Engine::DynamicCast<CPlaceMeshObject>(&pRead->FindObject("mesh")->GetObject());
    ASSERT_NE(pReadMesh, nullptr);
    ASSERT_EQ(pReadMesh->GetModifiers().size(), 2u);
    auto* pReadMorph = Engine::DynamicCast<CPlaceMeshMorphModifier>(pReadMesh->GetModifiers()[0]);
    auto* pReadEditable = Engine::DynamicCast<CPlaceEditableMeshModifier>(pReadMesh->GetModifiers()[1]);
    ASSERT_NE(pReadMorph, nullptr);
    ASSERT_NE(pReadEditable, nullptr);
    EXPECT_EQ(pReadMorph->GetMeshObject(), pReadMesh);
    EXPECT_EQ(pReadMorph->m_indices, pMorph->m_indices);
    ASSERT_EQ(pReadMorph->GetTargets().size(), 2u);
    EXPECT_EQ(pReadMorph->GetTargets()[1]->m_fWeight, 3.0f);
    EXPECT_EQ(pReadMorph->GetTargets()[1]->m_positions[2].z, 1.0f);
    EXPECT_EQ(pReadEditable->m_indices, pEditable->m_indices);
    ASSERT_EQ(pReadEditable->m_vertices.size(), 1u);
    EXPECT_EQ(pReadEditable->m_vertices[0].nColor, 5u);

    // The editable mesh comes later, so its geometry is what the mesh shows.
    pReadMesh->Update(0.0, 0.0);
    // One vertex and the one triangle 0, 0, 0, where the morph modifier would have given three
    // vertices.
    EXPECT_EQ(pReadMesh->GetGeometry().vertices.size(), 1u);
    EXPECT_EQ(pReadMesh->GetParts()[0].nTriangles, 1);

    // A copy into another document copies both modifiers.
    CTestPlace other;
    auto* pCopy = other.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    pReadMesh->CopyTo(*pCopy);
    ASSERT_EQ(pCopy->GetModifiers().size(), 2u);
    auto* pCopiedMorph = Engine::DynamicCast<CPlaceMeshMorphModifier>(pCopy->GetModifiers()[0]);
    ASSERT_NE(pCopiedMorph, nullptr);
    // The copied modifier must be bound to the copy; if it still pointed to the source mesh,
    // applying it would write geometry there.
    EXPECT_EQ(pCopiedMorph->GetMeshObject(), pCopy);
    ASSERT_EQ(pCopiedMorph->GetTargets().size(), 2u);
    EXPECT_EQ(pCopiedMorph->GetTargets()[0]->m_positions[1].y, 5.0f);
    ASSERT_NE(Engine::DynamicCast<CPlaceEditableMeshModifier>(pCopy->GetModifiers()[1]), nullptr);
}

TEST(MeshModifierPlaceTest, StartResetsEveryModifierThenAppliesEachMeshAtMinusItsSkippedTime)
{
    CRefPtr<CPlaceFile> pSource(new CPlaceFile());
    CPlaceLayer* pLayer = pSource->CreateLayer(pSource->GetDocument());
    pSource->AddLayer(pSource->GetDocument(), pLayer, -1);
    for (const char* pName : {"first", "second"}) {
        CPlaceObject* pObject = CPlaceDocument::CreateObjectByType(pSource->GetDocument(), CPlaceObject::TYPE_MESH);
        pObject->SetName(pName);
        pLayer->AddObject(pObject);
        auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(pObject);
        // Two modifiers on each of two meshes, so that resetting and applying one mesh after the
        // other would give a different log from resetting all of them first.
        pMesh->GetModifiers() = {new CTimeRecorder(pMesh), new CTimeRecorder(pMesh)};
    }
    CRefPtr<CPlaceFile> pRead = LoadPlace(TestSupport::WritePlaceBytes(pSource->GetDocument(), *pSource->GetScene()));
    static_cast<CPlaceMeshInstance*>(pRead->FindObject("second"))->m_dSkippedTime = 1.5;
    // Cleared after loading, so that the log holds just the calls made by StartMeshes.
    CTimeRecorder::s_log.clear();
    pRead->StartMeshes();
    // All four resets precede the first apply. The first mesh has skipped nothing and starts at 0,
    // the second starts at 0 - 1.5 = -1.5, and the delta is 0 for both.
    EXPECT_EQ(CTimeRecorder::s_log,
              (std::vector<std::string>{"reset", "reset", "reset", "reset", "apply 0.000000 0.000000",
                                        "apply 0.000000 0.000000", "apply -1.500000 0.000000",
                                        "apply -1.500000 0.000000"}));
}

}  // namespace
