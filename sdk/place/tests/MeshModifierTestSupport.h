#pragma once
// What the mesh modifier tests share: type lookup, a place's sprite list with the reference "walk", a loaded sprite
// double, a message recorder, modifier chunks read back and places loaded from bytes.

#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/reflection/Registrar.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/PlaceSpriteFiles.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"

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

template <class T>
void ReadModifier(T& modifier, const CByteWriter& bytes)
{
    ReadBytes(bytes.Data(), [&](CArchive& ar) { modifier.Serialize(ar, PlaceTests::kPlaceVersion); });
}

inline CRefPtr<CPlaceFile> LoadPlace(const std::vector<uint8_t>& bytes)
{
    CRefPtr<CPlaceFile> pFile(new CPlaceFile());
    ReadBytes(bytes, [&](CArchive& ar) { pFile->Load(ar, true, false); });
    pFile->FinishLoad(true);
    return pFile;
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
