/*
 * Builds a place with one mesh that carries a ripple, a wrap and a hotel flag modifier, writes it
 * to bytes and loads it again. The loaded list must hold the same concrete types in the same
 * order, with the values set before writing. A final Update applies the loaded modifiers, and the
 * geometry then shows which of them wrote last.
 */
#include "sdk/place/modifiers/PlaceMeshHotelFlagModifier.h"
#include "sdk/place/modifiers/PlaceMeshRippleModifier.h"
#include "sdk/place/modifiers/PlaceMeshWrapModifier.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace PlaceTests;
using Engine::Geometry::CPoint;

// Their sprites go by key, which the chunk tests check; a place cannot keep a sprite it cannot load.
TEST(MeshModifierKindsPlaceTest, RippleWrapAndHotelFlagComeBackByTypeName)
{
    CRefPtr<CPlaceFile> pSource(new CPlaceFile());
    CPlaceLayer* pLayer = pSource->CreateLayer(pSource->GetDocument());
    pSource->AddLayer(pSource->GetDocument(), pLayer, -1);
    auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(
        CPlaceDocument::CreateObjectByType(pSource->GetDocument(), CPlaceObject::TYPE_MESH));
    pMesh->SetName("mesh");
    pLayer->AddObject(pMesh);

    auto* pRipple = new CPlaceMeshRippleModifier(pMesh);
    pRipple->SetSegments({7, 3});
    pRipple->SetPosition({0.25f, 0.625f});
    pRipple->SetPhase(0.75f);
    pRipple->SetLength(0.5f);
    auto* pWrap = new CPlaceMeshWrapModifier(pMesh);
    pWrap->SetSegmentSplitX(2);
    pWrap->SetSegmentsX(2);
    pWrap->SetSegmentsY(1);
    // A single changed point makes the later comparison of all points more than a comparison of
    // defaults.
    pWrap->GetPoints()[4][7] = 0.375f;
    auto* pFlag = new CPlaceMeshHotelFlagModifier(pMesh);
    pFlag->SetSpeed(3.5f);
    // The flag pins its top edge by default, so clearing that and pinning the bottom shows that
    // both values come from the place.
    pFlag->SetFixTop(false);
    pFlag->SetFixBottom(true);
    pFlag->SetWaveDir({0.5f, -0.25f});
    pFlag->SetSegments({4, 2});
    pMesh->GetModifiers() = {pRipple, pWrap, pFlag};

    CRefPtr<CPlaceFile> pRead = LoadPlace(TestSupport::WritePlaceBytes(pSource->GetDocument(), *pSource->GetScene()));
    auto* pReadMesh = Engine::DynamicCast<CPlaceMeshObject>(&pRead->FindObject("mesh")->GetObject());
    ASSERT_NE(pReadMesh, nullptr);
    ASSERT_EQ(pReadMesh->GetModifiers().size(), 3u);
    auto* pReadRipple = Engine::DynamicCast<CPlaceMeshRippleModifier>(pReadMesh->GetModifiers()[0]);
    auto* pReadWrap = Engine::DynamicCast<CPlaceMeshWrapModifier>(pReadMesh->GetModifiers()[1]);
    auto* pReadFlag = Engine::DynamicCast<CPlaceMeshHotelFlagModifier>(pReadMesh->GetModifiers()[2]);
    ASSERT_NE(pReadRipple, nullptr);
    ASSERT_NE(pReadWrap, nullptr);
    ASSERT_NE(pReadFlag, nullptr);

    EXPECT_EQ(pReadRipple->GetMeshObject(), pReadMesh);
    EXPECT_EQ(pReadRipple->GetSegments(), (CPoint{7, 3}));
    EXPECT_EQ(pReadRipple->GetPosition().y, 0.625f);
    EXPECT_EQ(pReadRipple->GetPhase(), 0.75f);
    EXPECT_EQ(pReadRipple->GetLength(), 0.5f);

    EXPECT_EQ(pReadWrap->GetSegmentsX(), 2);
    EXPECT_EQ(pReadWrap->GetSegmentsY(), 1);
    EXPECT_EQ(pReadWrap->GetSegmentSplitX(), 2);
    // Not set above, so this is the default count surviving the round trip.
    EXPECT_EQ(pReadWrap->GetSegmentSplitY(), 4);
    EXPECT_EQ(pReadWrap->GetPoints(), pWrap->GetPoints());

    EXPECT_EQ(pReadFlag->GetSpeed(), 3.5f);
    EXPECT_FALSE(pReadFlag->GetFixTop());
    EXPECT_TRUE(pReadFlag->GetFixBottom());
    EXPECT_EQ(pReadFlag->GetWaveDir().y, -0.25f);
    EXPECT_EQ(pReadFlag->GetSegments(), (CPoint{4, 2}));

    // The flag is last, so its grid is what the mesh shows.
    pReadMesh->Update(0.0, 0.0);
    // The flag's 4 by 2 cells give 5 * 3 = 15 vertices and 4 * 2 * 2 = 16 triangles.
    EXPECT_EQ(pReadMesh->GetGeometry().vertices.size(), 15u);
    EXPECT_EQ(pReadMesh->GetParts()[0].nTriangles, 16);
}

}  // namespace
