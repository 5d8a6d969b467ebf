#pragma once
// What the mesh modifier tests share: a place with one mesh object and a sprite list, a loaded sprite with a known
// frame rectangle, wrapper doubles that record what they are told, modifier chunks read from bytes, places loaded
// from bytes and straight spline masks.

#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/SceneAttributes.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/PlaceSpriteFiles.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlaceTests {

using namespace PlaceSDK;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Reflection::CType;
using TestSupport::CByteWriter;

inline CType* FindType(const char* pName) { return Engine::Reflection::Registry().FindType(CString(pName)); }

// One sprite file "spr/a.spr" with the reference "walk" stored under key 5.
inline void ReadSpriteList(CPlaceDocument& document)
{
    ReadBytes(CByteWriter()
                  .U32(0x9090).U32(4099).U32(0).U32(1).U32(1).U8(9).Bytes("spr/a.spr").U32(1)
                  .U32(0x2020).U32(257).U32(0).U32(5).U8(4).Bytes("walk").U32(0).U32(0).I32(-1).I32(-1).U32(0)
                  .U32(0)
                  .Data(),
              [&](CArchive& ar) { document.GetSpriteFiles().Serialize(ar); });
}

inline CPlaceSpriteRef* WalkReference(CPlaceDocument& document)
{
    return document.GetSpriteFiles().GetFile(0)->GetReferences()[0];
}

// A loaded sprite whose first frame's first part is cut from (64, 32)-(192, 96) of a 256 x 128 page.
struct CLoadedSprite {
    CLoadedSprite(bool bWholeFrames) : data(&file)
    {
        page.m_Width = 256;
        page.m_Height = 128;
        data.m_Frames.emplace_back(&data);
        data.m_Frames.begin()->m_Parts.emplace_back();
        SprSDK::CSprFramePart& part = *data.m_Frames.begin()->m_Parts.begin();
        part.m_pImage = &page;
        part.m_Left = 64;
        part.m_Top = 32;
        part.m_Right = 192;
        part.m_Bottom = 96;
        data.m_Flags = bWholeFrames ? SprSDK::CAnimSpriteData::kFlagSimple : 0;
    }
    SprSDK::CSprFile file;
    AnimSDK::CAnimBitmap page;
    SprSDK::CAnimSpriteData data;
};

class CRecordingSink : public IPlaceMessageSink {
public:
    void OnMessage(const CString& message) override { m_messages.push_back(message.CStr()); }
    std::vector<std::string> m_messages;
};

// A wrapper double: it records the messages its dependents are told and the child wrappers added to it, as the
// mesh wrapper's modifier list and the morph wrapper do.
class CRecordingWrapper : public CPlaceAnimObject, public IPlaceMeshAnimObject, public IPlaceMorphAnimObject {
public:
    CRecordingWrapper() : CPlaceAnimObject({nullptr, nullptr}) {}
    CString GetName() const override { return "wrapper"; }
    void DetachFromObject() override { ++m_nDetached; }
    int NotifyDependents(int nMessage, bool bPropagate) override
    {
        m_messages.push_back(bPropagate ? nMessage : -nMessage);
        return CPlaceAnimObject::NotifyDependents(nMessage, bPropagate);
    }
    void AddModifierWrapper(CPlaceAnimObject* pWrapper) override { m_children.push_back(pWrapper); }
    Engine::Scene::CReferenceTarget& GetModifierList() override { return *this; }
    void AddTargetWrapper(CPlaceAnimObject* pWrapper) override { m_children.push_back(pWrapper); }

    std::vector<int> m_messages;
    std::vector<CPlaceAnimObject*> m_children;
    int m_nDetached = 0;
};

inline CRefPtr<CPlaceAnimObject> MakeWrapper(IPlaceEntity&)
{
    return CRefPtr<CPlaceAnimObject>(new CRecordingWrapper());
}

inline CRecordingWrapper* Recorder(const CRefPtr<CPlaceAnimObject>& pWrapper)
{
    return static_cast<CRecordingWrapper*>(pWrapper.Get());
}

// Registers wrapper doubles for the modifier kinds while it lives.
struct CWrapperCreators {
    CWrapperCreators()
    {
        for (int i = 0; i < ANIM_MODIFIER_KIND_COUNT; ++i)
            SetPlaceModifierAnimCreator(static_cast<EPlaceModifierAnimKind>(i), &MakeWrapper);
    }
    ~CWrapperCreators()
    {
        for (int i = 0; i < ANIM_MODIFIER_KIND_COUNT; ++i)
            SetPlaceModifierAnimCreator(static_cast<EPlaceModifierAnimKind>(i), nullptr);
    }
};

template <class T>
void ReadModifier(T& modifier, const CByteWriter& bytes)
{
    ReadBytes(bytes.Data(), [&](CArchive& ar) { modifier.Serialize(ar, PlaceTests::kPlaceVersion); });
}

// A fixture with one mesh object in a place whose sprite list holds "walk" under key 5.
class MeshModifierTest : public ::testing::Test {
protected:
    MeshModifierTest() : m_pMesh(m_place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "flag"))
    {
        ReadSpriteList(m_place.Document());
    }

    CTestPlace m_place;
    CPlaceMeshObject* m_pMesh;
};

// A place file read from its bytes and started.
inline CRefPtr<CPlaceFile> LoadPlace(const std::vector<uint8_t>& bytes)
{
    CRefPtr<CPlaceFile> pFile(new CPlaceFile());
    ReadBytes(bytes, [&](CArchive& ar) { pFile->Load(ar, true, false); });
    pFile->FinishLoad(true);
    return pFile;
}

// One registered property: its name, value type, and whether it carries the sprite check or a display scale (0 for
// none), after the editable mark every property has.
struct SRegisteredProperty {
    const char* pName;
    CType* pValueType;
    bool bSpriteCheck = false;
    float fScale = 0.0f;
};

// The modifier class as every mesh modifier registers it, with exactly these properties in this order.
inline void ExpectRegisteredModifier(const char* pTypeName, const char* pDisplayName,
                                     const std::vector<SRegisteredProperty>& properties)
{
    SCOPED_TRACE(pTypeName);
    CType* pType = FindType(pTypeName);
    ASSERT_NE(pType, nullptr);
    EXPECT_FALSE(pType->IsAbstract());
    EXPECT_EQ(pType->GetBases(), std::vector<CType*>{FindType("PlaceSDK::CPlaceBaseMeshModifier")});
    auto* pDisplay = pType->FindAttribute<Engine::Reflection::CDisplayNameAttribute>();
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_EQ(pDisplay->GetDisplayName(), CString(pDisplayName));
    ASSERT_EQ(pType->GetConstructors().size(), 1u);
    const auto& parameters = pType->GetConstructors()[0]->GetParameters();
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0]->name, CString("pMeshObject"));
    EXPECT_EQ(parameters[0]->pType, Engine::Reflection::DescriptorOf<CPlaceMeshObject*>());
    ASSERT_EQ(pType->GetProperties().size(), properties.size());
    for (size_t i = 0; i < properties.size(); ++i) {
        const SRegisteredProperty& expected = properties[i];
        const Engine::Reflection::CProperty* pProperty = pType->GetProperties()[i];
        SCOPED_TRACE(expected.pName);
        EXPECT_EQ(pProperty->GetName(), CString(expected.pName));
        EXPECT_EQ(pProperty->GetValueType(), expected.pValueType);
        EXPECT_EQ(pProperty->GetSetter()->GetName(), CString("Set") + CString(expected.pName));
        EXPECT_EQ(pProperty->GetGetter()->GetName(), CString("Get") + CString(expected.pName));
        const auto& items = pProperty->GetAttributes();
        const size_t nItems = 1 + (expected.bSpriteCheck ? 1 : 0) + (expected.fScale != 0.0f ? 1 : 0);
        ASSERT_EQ(items.size(), nItems);
        EXPECT_EQ(items[0]->GetType(), CPlacePropGridEditable::GetStaticType());
        if (expected.bSpriteCheck) {
            EXPECT_EQ(items[1]->GetType(), CPlacePropMeshSprite::GetStaticType());
        }
        if (expected.fScale != 0.0f) {
            ASSERT_EQ(items.back()->GetType(), CPlacePropDisplayScale::GetStaticType());
            EXPECT_EQ(static_cast<const CPlacePropDisplayScale*>(items.back())->GetScale(), expected.fScale);
        }
    }
}

// Straight segments through the points, each handle a third of the way to the neighbouring key, so that every
// segment runs at an even pace and never stands still at its ends.
inline void SetStraightMask(CPlaceMeshObject& mesh, const std::vector<Engine::Geometry::CVector3>& points,
                            bool bClosed)
{
    Engine::Geometry::CSpline& mask = mesh.EnsureMask();
    mask.GetKeys().clear();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        Engine::Geometry::CSpline::CKeyPoint key;
        key.position = points[i];
        const Engine::Geometry::CVector3& previous = (i > 0 || bClosed) ? points[(i + n - 1) % n] : points[i];
        const Engine::Geometry::CVector3& next = (i + 1 < n || bClosed) ? points[(i + 1) % n] : points[i];
        key.inHandle = points[i] + (previous - points[i]) * (1.0f / 3.0f);
        key.outHandle = points[i] + (next - points[i]) * (1.0f / 3.0f);
        key.inKind = Engine::Geometry::CSpline::HANDLE_FREE;
        key.outKind = Engine::Geometry::CSpline::HANDLE_FREE;
        mask.AddKey(key);
    }
    mask.SetClosed(bClosed);
    mask.RebuildLengthTable();
}

// A place file of one layer holding one mesh object of the name.
inline CRefPtr<CPlaceFile> PlaceWithMesh(const char* pName)
{
    CRefPtr<CPlaceFile> pFile(new CPlaceFile());
    CPlaceLayer* pLayer = pFile->CreateLayer(pFile->GetDocument());
    pFile->AddLayer(pFile->GetDocument(), pLayer, -1);
    CPlaceObject* pMesh = CPlaceDocument::CreateObjectByType(pFile->GetDocument(), CPlaceObject::TYPE_MESH);
    pMesh->SetName(pName);
    pLayer->AddObject(pMesh);
    return pFile;
}

}  // namespace PlaceTests
