/*
 * Tests how a place file draws mesh objects, and how a camera object draws its layers into an area
 * of the screen. A recording device copies vertices, indices and matrices at each indexed draw,
 * because later drawing changes the shared buffers and restores the matrices; other calls are
 * looked up by name in the null device's record. The first fixture draws one mesh of two parts
 * through its handle. The second builds on it with a sprite and a camera, and compares drawn
 * quads, matrices and the order of calls.
 */
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/SprWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Graphics::CDrawContext;
using Engine::Graphics::CDrawPrimitive;

// What the device held when an indexed draw ran.
struct SMeshDraw {
    // Counted in triangles, like nCount: the second of two one-triangle parts starts at 1, not at
    // index 3.
    int32_t nFirst;
    int32_t nCount;
    CMatrix world;
    CMatrix view;
    std::vector<CPlaceMeshVertex> vertices;
    std::vector<uint16_t> indices;
};

// The null driver, also keeping the transforms and the buffer contents of every indexed draw.
class CMeshGraphics : public TestSupport::CGraphics_Null {
public:
    // The fixtures queue sprites in the quad batch and clear it when they end, so it is created
    // together with the device.
    CMeshGraphics() : CGraphics_Null(nullptr) { CreateQuadBatch(); }

    void gDrawPrimitive(CDrawPrimitive draw) override
    {
        if (draw.m_pIndexBuffer) {
            // The casts are unchecked. They rely on indexed draws using this null device's own
            // buffers, with vertices in the mesh layout.
            auto* pVertices = static_cast<TestSupport::CNullVertexBuffer*>(draw.m_pVertexBuffer.Get());
            auto* pIndices = static_cast<TestSupport::CNullIndexBuffer*>(draw.m_pIndexBuffer.Get());
            SMeshDraw record{draw.m_nFirst, draw.m_nCount, GetWorldMatrix(), GetViewMatrix(), {}, {}};
            record.vertices.resize(pVertices->m_data.size() / sizeof(CPlaceMeshVertex));
            // The 24 must stay equal to sizeof(CPlaceMeshVertex), by which the vector was sized:
            // three coordinates, a packed colour and two texture coordinates, four bytes each. If
            // the struct changed, the copy would be too short or run past the end.
            std::memcpy(record.vertices.data(), pVertices->m_data.data(), record.vertices.size() * 24);
            record.indices.resize(pIndices->m_data.size() / 2);
            std::memcpy(record.indices.data(), pIndices->m_data.data(), record.indices.size() * 2);
            m_meshDraws.push_back(std::move(record));
        }
        // The base class keeps the call record that CallsNamed() reads, so draws with and without
        // an index buffer are both passed on.
        CGraphics_Null::gDrawPrimitive(draw);
    }

    // The names of the calls, in order.
    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const TestSupport::SGraphicsCall& call : Calls())
            names.push_back(call.name);
        return names;
    }

    std::vector<SMeshDraw> m_meshDraws;
};

// A mesh of a 100 x 50 unit square at (10, 20): four corners, two triangles, one part each.
class PlaceMeshDrawTest : public ::testing::Test {
protected:
    PlaceMeshDrawTest() : m_place(&m_graphics)
    {
        // The place owns the mesh; the fixture only keeps a pointer to it.
        m_pMesh = m_place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "m");
        CPlaceTransform& t = m_pMesh->GetTransform();
        t.position = {10.0f, 20.0f, 0.0f};
        t.size = {100.0f, 50.0f, 1.0f};
        t.pivot = {0.0f, 0.0f, 0.0f};
        CPlaceMeshGeometry& geometry = m_pMesh->GetGeometry();
        // The first corner has a different value in each colour byte, so a swapped or wrongly
        // scaled channel shows up.
        geometry.vertices = {{0, 0, 0, 0x80402010u, 0, 0},
                             {1, 0, 0, 0xFFFFFFFFu, 1, 0},
                             {1, 1, 0, 0xFFFFFFFFu, 1, 1},
                             {0, 1, 0, 0xFFFFFFFFu, 0, 1}};
        geometry.indices = {0, 1, 2, 0, 2, 3};
        // A part is a triangle count and a texture page. Two parts of one triangle use up the six
        // indices.
        m_pMesh->GetParts() = {{1, nullptr}, {1, nullptr}};
    }
    // Runs before the members are destroyed, so nothing stays queued when the place goes.
    ~PlaceMeshDrawTest() override { m_graphics.GetQuadBatch().Clear(); }

    // Holds because an object of TYPE_MESH is given a CPlaceMeshInstance.
    CPlaceMeshInstance& Instance() { return *dynamic_cast<CPlaceMeshInstance*>(m_pMesh->GetInstance()); }

    // Draws the mesh through its handle and returns the indexed draws of this call alone, since
    // both records are emptied first. The result is a copy, so it stays valid after the next
    // Draw().
    std::vector<SMeshDraw> Draw(float fAlpha = 1.0f, float x = 0.0f, float y = 0.0f)
    {
        m_graphics.m_meshDraws.clear();
        m_graphics.ClearCalls();
        Instance().DrawAlone(x, y, false, fAlpha);
        return m_graphics.m_meshDraws;
    }

    // Declared before m_place, which receives its address, and therefore destroyed after it.
    CMeshGraphics m_graphics;
    PlaceTests::CTestPlace m_place;
    CPlaceMeshObject* m_pMesh = nullptr;
};

TEST_F(PlaceMeshDrawTest, OpacityBlendModeAndEmptyMeshesDecideWhetherItDraws)
{
    struct {
        float fObjectAlpha;
        float fAlpha;
        int32_t nMode;
        bool bOpaqueFlag;
        // Either none or two, one draw for each part of the mesh.
        size_t nDraws;
    } const kCases[] = {
        {1.0f, 1.0f, 0, false, 2},
        {1.0f, 0.0f, 0, false, 0},
        {0.0f, 1.0f, 0, false, 0},
        // Opaque meshes draw whatever their opacity.
        {1.0f, 0.0f, 4, false, 2},
        {0.0f, 1.0f, 4, false, 2},
        {0.0f, 1.0f, 1, true, 2},
    };
    for (const auto& c : kCases) {
        // Each round sets colour, blend mode and flag anew, so no row depends on the one before.
        // Either alpha at zero is enough to skip the mesh, unless blend mode 4 or FLAG_OPAQUE
        // makes it opaque.
        m_pMesh->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, c.fObjectAlpha));
        m_pMesh->m_nBlendMode = c.nMode;
        m_pMesh->SetFlag(CPlaceObject::FLAG_OPAQUE, c.bOpaqueFlag);
        EXPECT_EQ(Draw(c.fAlpha).size(), c.nDraws) << c.fObjectAlpha << " " << c.fAlpha << " " << c.nMode;
    }

    // Hidden: nothing unless forced.
    m_pMesh->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_pMesh->SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    EXPECT_TRUE(Draw().empty());
    // Goes to the file directly, because Draw() does not force. The count of two relies on the
    // Draw() just before having emptied the record.
    m_place.File().DrawMesh(Instance(), nullptr, 0.0f, 0.0f, true, 1.0f, nullptr);
    EXPECT_EQ(m_graphics.m_meshDraws.size(), 2u);
    // Shown again, or the next check would pass because the mesh is hidden and not because it has
    // no indices.
    m_pMesh->SetFlag(CPlaceObject::FLAG_HIDDEN, false);

    // No indices: nothing.
    m_pMesh->GetGeometry().ResizeIndices(0);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(PlaceMeshDrawTest, SharedBuffersStartAtTheirMinimumsAndOnlyGrow)
{
    Draw();
    // Four vertices and six indices are far below the minimum sizes, so the minimums apply.
    EXPECT_EQ(m_graphics.GetMeshVertexCapacity(), 1024);
    EXPECT_EQ(m_graphics.GetMeshIndexCapacity(), 4096);
    EXPECT_EQ(m_graphics.GetMeshVertexBuffer()->m_nVertexSize, 24);

    CPlaceMeshGeometry& geometry = m_pMesh->GetGeometry();
    // More than 1024, so the vertex buffer grows to exactly what is needed, while the index buffer
    // is left alone.
    geometry.vertices.resize(2000);
    Draw();
    EXPECT_EQ(m_graphics.GetMeshVertexCapacity(), 2000);
    EXPECT_EQ(m_graphics.GetMeshIndexCapacity(), 4096);
    // Kept to compare addresses later: the same pointer means the buffer was not replaced.
    Engine::Graphics::CVertexBuffer* pGrown = m_graphics.GetMeshVertexBuffer();

    // Back to four vertices, which must not shrink the grown buffer. The 5000 indices exceed 4096,
    // so only the index buffer is replaced in this draw.
    geometry.vertices.resize(4);
    geometry.indices.resize(5000);
    const std::vector<SMeshDraw> draws = Draw();
    EXPECT_EQ(m_graphics.GetMeshVertexBuffer(), pGrown);
    EXPECT_EQ(m_graphics.GetMeshIndexCapacity(), 5000);
    // Draw() empties the record before drawing, so the count covers the last draw alone.
    EXPECT_EQ(m_graphics.Count("CreateVertexBuffer"), 0);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].indices.size(), 5000u);
}

TEST_F(PlaceMeshDrawTest, VertexColoursAreTheObjectColourTimesTheirOwn)
{
    // White keeps the vertex colours; positions, coordinates and indices are copied as they are.
    std::vector<SMeshDraw> draws = Draw();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices[0].nColor, 0x80402010u);
    EXPECT_EQ(draws[0].vertices[2].x, 1.0f);
    EXPECT_EQ(draws[0].vertices[2].v, 1.0f);
    EXPECT_EQ(draws[0].indices[5], 3u);

    // Red 0.5 packs to 127: 0x10 x 127 / 255 = 7.97 gives 7.
    m_pMesh->SetColor(Engine::CColor(0.5f, 1.0f, 1.0f, 1.0f));
    draws = Draw();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices[0].nColor, 0x80402007u);
    // 0xFF x 127 / 255 = 127, or 0x7F, in the low byte, where red sits here. The other channels
    // are multiplied by 1 and stay.
    EXPECT_EQ(draws[0].vertices[1].nColor, 0xFFFFFF7Fu);

    // Alpha 0.5 makes the object's alpha 128, and 0x80 x 128 / 255 = 64.25 gives 64; the screen's alpha multiplies
    // in too.
    m_pMesh->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f));
    draws = Draw(0.5f);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices[0].nColor, 0x40402010u);
    m_graphics.SetGlobalAlpha(0.5f);
    draws = Draw();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices[0].nColor, 0x40402010u);
    // Back to full, so that the next check shows the byte order alone.
    m_graphics.SetGlobalAlpha(1.0f);

    // A device that takes blue in the low byte gets it there.
    m_graphics.m_bVertexColorRGBA = false;
    draws = Draw();
    ASSERT_EQ(draws.size(), 2u);
    // Red 0x10 and blue 0x40 trade places; alpha 0x80 and green 0x20 stay where they are.
    EXPECT_EQ(draws[0].vertices[0].nColor, 0x80102040u);
}

TEST_F(PlaceMeshDrawTest, PartsDrawTheirRunOfTrianglesButNeverPastTheIndices)
{
    struct {
        // Triangle counts, to be met by the two triangles that the fixture's six indices hold.
        std::vector<int32_t> parts;
        std::vector<std::pair<int32_t, int32_t>> draws;
    } const kCases[] = {
        {{1, 1}, {{0, 1}, {1, 1}}},
        {{2}, {{0, 2}}},
        // Counts from a file or a modifier are not trusted.
        {{1, 5}, {{0, 1}}},
        {{3}, {}},
        {{0, -1, 2}, {{0, 2}}},
        {{}, {}},
    };
    // With {1, 5} the first part draws triangle 0, and the second would need five more where one
    // is left, so it is dropped whole instead of shortened. With {0, -1, 2} the zero and the
    // negative count draw nothing and do not move the start, so the last part still begins at 0.
    for (const auto& c : kCases) {
        m_pMesh->GetParts().clear();
        for (int32_t n : c.parts)
            m_pMesh->GetParts().push_back({n, nullptr});
        std::vector<std::pair<int32_t, int32_t>> drawn;
        // The vector returned by Draw() lives until the loop ends, because the range is the
        // returned object itself.
        for (const SMeshDraw& draw : Draw())
            drawn.emplace_back(draw.nFirst, draw.nCount);
        EXPECT_EQ(drawn, c.draws) << c.parts.size();
    }
}

TEST_F(PlaceMeshDrawTest, ThePartsTextureOrTheLiveOverrideIsBound)
{
    Engine::Graphics::SprFile::CImage page(nullptr);
    Engine::CRefPtr<Engine::Graphics::CHardwareTexture> pPageDevice = m_graphics.CreateHardwareTexture({});
    page.m_pTexture = Engine::CRefPtr<Engine::Graphics::CTexture>(new Engine::Graphics::CTexture(pPageDevice, nullptr));
    // The part holds just the address of page, so page has to outlive the drawing of the mesh.
    m_pMesh->GetParts() = {{1, &page}, {1, nullptr}};

    auto boundTextures = [&] {
        std::vector<const void*> bound;
        for (const TestSupport::SGraphicsCall& call : m_graphics.CallsNamed("gSetTexture"))
            bound.push_back(call.object);
        return bound;
    };
    Draw();
    // A part without a page binds null, so it does not inherit the texture of the part before it.
    EXPECT_EQ(boundTextures(), (std::vector<const void*>{pPageDevice.Get(), nullptr}));

    Engine::CRefPtr<Engine::Graphics::CHardwareTexture> pOverrideDevice = m_graphics.CreateHardwareTexture({});
    Engine::CRefPtr<Engine::Graphics::CTexture> pOverride(new Engine::Graphics::CTexture(pOverrideDevice, nullptr));
    m_graphics.ClearCalls();
    // The override replaces the texture of both parts, even of the one that has none. The record
    // is cleared by hand, since this call does not go through Draw().
    m_place.File().DrawMesh(Instance(), pOverride.Get(), 0.0f, 0.0f, false, 1.0f, nullptr);
    EXPECT_EQ(boundTextures(), (std::vector<const void*>{pOverrideDevice.Get(), pOverrideDevice.Get()}));
}

TEST_F(PlaceMeshDrawTest, TheWorldTransformPlacesTheMeshAndComesBackWithTheBlendFactors)
{
    // Additive blending and clamped addressing while drawing.
    m_pMesh->m_nBlendMode = 2;
    m_pMesh->m_bRenderFlag1 = true;
    CMatrix previous;
    // Differs from the identity, so a draw that merely reset the world matrix would be noticed.
    previous.m[0][3] = 3.0f;
    m_graphics.SetWorldMatrix(previous);
    CMatrix23 view;
    view.a = 2.0f;
    view.ty = 1.0f;
    m_graphics.SetTransform(view);

    const std::vector<SMeshDraw> draws = Draw(1.0f, 5.0f, 7.0f);
    ASSERT_EQ(draws.size(), 2u);
    // The unit corner (1, 1) is (110, 70) in the place, (115, 77) moved by the offset, then through the view.
    const CVector3 corner = draws[0].world.TransformPoint({1.0f, 1.0f, 0.0f});
    // The view doubles x and adds 1 to y: 115 x 2 = 230 and 77 + 1 = 78.
    EXPECT_FLOAT_EQ(corner.x, 230.0f);
    EXPECT_FLOAT_EQ(corner.y, 78.0f);
    EXPECT_EQ(m_graphics.GetWorldMatrix(), previous);
    // After the draw the device is back to ordinary alpha blending, although the mesh itself used
    // one plus one.
    EXPECT_EQ(m_graphics.m_appliedBlend[0], Engine::Graphics::BLEND_SRC_ALPHA);
    EXPECT_EQ(m_graphics.m_appliedBlend[1], Engine::Graphics::BLEND_INV_SRC_ALPHA);

    const std::vector<TestSupport::SGraphicsCall> blends = m_graphics.CallsNamed("gSetBlendFunc");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.front().args[0], Engine::Graphics::BLEND_ONE);
    EXPECT_EQ(blends.front().args[1], Engine::Graphics::BLEND_ONE);
    // Clamped for each part, wrapped again after it.
    const std::vector<TestSupport::SGraphicsCall> addressing = m_graphics.CallsNamed("gSetTextureAddress");
    ASSERT_EQ(addressing.size(), 4u);
    EXPECT_EQ(addressing[0].args[1], Engine::Graphics::ADDRESS_CLAMP);
    EXPECT_EQ(addressing[1].args[1], Engine::Graphics::ADDRESS_WRAP);

    // A flipped mesh mirrors inside its rectangle.
    m_graphics.SetTransform(CMatrix23());
    m_pMesh->SetFlag(CPlaceObject::FLAG_FLIP_X, true);
    const std::vector<SMeshDraw> flipped = Draw();
    ASSERT_FALSE(flipped.empty());
    // The unit corner at x = 1 now lands on the left edge, 10, instead of the right edge, 110.
    EXPECT_FLOAT_EQ(flipped[0].world.TransformPoint({1.0f, 0.0f, 0.0f}).x, 10.0f);
}

TEST_F(PlaceMeshDrawTest, WhatTheContextQueuedBeforeIsDrawnUnderTheMesh)
{
    CDrawContext context(&m_graphics);
    Engine::Graphics::DrawSprite(context, m_graphics.GetPlainInstance(), 0.0f, 0.0f, 0xFFFFFFFFu, 0);
    // The sprite must still be waiting here, or the order checked below would prove nothing.
    ASSERT_GT(m_graphics.GetQuadBatch().m_nItemCount, 0);
    m_graphics.ClearCalls();
    // The mesh goes straight to the device, so the queued quad has to be flushed first; otherwise
    // the sprite would come out on top of the mesh.
    m_place.File().RenderObject(Instance(), context, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(m_graphics.GetQuadBatch().m_nItemCount, 0);
    std::vector<double> types;
    for (const TestSupport::SGraphicsCall& call : m_graphics.CallsNamed("gDrawPrimitive"))
        types.push_back(call.args[0]);
    EXPECT_EQ(types, (std::vector<double>{Engine::Graphics::PRIMITIVE_QUADS, Engine::Graphics::PRIMITIVE_TRIANGLES,
                                          Engine::Graphics::PRIMITIVE_TRIANGLES}));
}

// A camera over the place rectangle (100, 50) .. (300, 150) showing the layer of a sprite that covers exactly it.
class PlaceCameraViewTest : public PlaceMeshDrawTest {
protected:
    PlaceCameraViewTest() : m_sprite(nullptr), m_instance(nullptr, &m_sprite, &m_graphics)
    {
        TestSupport::AddWholeFrame(m_sprite, 40, 20);
        // The inherited mesh shares the layer with the sprite and is hidden, so that views show
        // the sprite alone.
        m_pMesh->SetFlag(CPlaceObject::FLAG_HIDDEN, true);
        m_pSprite = m_place.Add<CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE, "s");
        CPlaceSpriteObject* pSprite = m_pSprite;
        pSprite->GetTransform().position = {100.0f, 50.0f, 0.0f};
        pSprite->GetTransform().size = {200.0f, 100.0f, 0.0f};
        // With a zero pivot the position is the sprite's top left corner.
        pSprite->GetTransform().pivot = {0.0f, 0.0f, 0.0f};
        pSprite->SetSpriteInstance(&m_instance);

        // The camera lives in a layer of its own, so that it does not show itself.
        CPlaceLayer* pCameraLayer = m_place.File().CreateLayer(m_place.Document());
        m_place.File().AddLayer(m_place.Document(), pCameraLayer, -1);
        m_pCamera = Engine::DynamicCast<CPlaceCameraObject>(
            CPlaceDocument::CreateObjectByType(m_place.Document(), CPlaceObject::TYPE_CAMERA));
        pCameraLayer->AddObject(m_pCamera);
        // The pivot is left alone here, and the position is the centre of the rectangle: 200 ± 100
        // across and 100 ± 50 down.
        m_pCamera->GetTransform().position = {200.0f, 100.0f, 0.0f};
        m_pCamera->GetTransform().size = {200.0f, 100.0f, 0.0f};
        m_pCamera->m_layers = {m_place.Layer()};

        // What the view must give back.
        m_view.a = 0.5f;
        m_view.tx = 4.0f;
        m_graphics.SetTransform(m_view);
        // Transform, projection and view matrix all get unusual values, so a view that resets them
        // instead of restoring them fails.
        m_projection = Engine::Geometry::CMatrix44::Ortho(0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 1.0f);
        m_graphics.SetProjectionMatrix(m_projection);
        m_viewMatrix.m[2][3] = 9.0f;
        m_graphics.SetViewMatrix(m_viewMatrix);
        m_graphics.ClearCalls();
    }

    // The sprite instance goes before the place does.
    ~PlaceCameraViewTest() override
    {
        // The queue is emptied while the sprite instance still exists.
        m_graphics.GetQuadBatch().Clear();
        // m_instance and m_sprite are destroyed before the base fixture's m_place, so the sprite
        // object has to let go of the instance now.
        m_pSprite->SetSpriteInstance(nullptr);
    }

    void RenderView(const CVector2& size, const CVector2& offset)
    {
        m_place.File().RenderObjectInView(*m_pCamera->GetInstance(), size, offset, 1.0f);
    }

    // Compares for equality without tolerance, so the view must put back the saved values, not
    // ones worked out again.
    void ExpectRestored()
    {
        EXPECT_EQ(m_graphics.GetTransform(), m_view);
        EXPECT_EQ(m_graphics.GetProjectionMatrix(), m_projection);
        EXPECT_EQ(m_graphics.GetViewMatrix(), m_viewMatrix);
    }

    Engine::Graphics::SprFile::CAnimSprite m_sprite;
    Engine::Graphics::CSpriteInstance m_instance;
    CPlaceSpriteObject* m_pSprite = nullptr;
    CPlaceCameraObject* m_pCamera = nullptr;
    CMatrix23 m_view;
    Engine::Geometry::CMatrix44 m_projection;
    CMatrix m_viewMatrix;
};

TEST_F(PlaceCameraViewTest, AnOrthographicViewFitsTheCameraToTheAreaAndRestoresTheView)
{
    RenderView({400.0f, 200.0f}, {10.0f, 20.0f});
    std::vector<TestSupport::SDrawnQuad> quads = m_graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The offset is the area's top left corner. The scale is 400 / 200 = 2, so the sprite ends at
    // 10 + 200 x 2 = 410 and 20 + 100 x 2 = 220; the transform set before the view has no part in
    // it.
    EXPECT_NEAR(quads[0].left, 10.0f, 0.01f);
    EXPECT_NEAR(quads[0].top, 20.0f, 0.01f);
    EXPECT_NEAR(quads[0].right, 410.0f, 0.01f);
    EXPECT_NEAR(quads[0].bottom, 220.0f, 0.01f);
    ExpectRestored();
    EXPECT_EQ(m_graphics.Count("SetPerspective"), 0);

    // A wider area than the camera: the camera's height fills it and its centre stays in the middle.
    m_graphics.ClearCalls();
    RenderView({400.0f, 100.0f}, {0.0f, 0.0f});
    quads = m_graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The smaller ratio wins: 100 / 100 = 1 against 400 / 200 = 2. The camera's 200 units sit in
    // the middle of 400, leaving (400 - 200) / 2 = 100 on either side.
    EXPECT_NEAR(quads[0].left, 100.0f, 0.01f);
    EXPECT_NEAR(quads[0].right, 300.0f, 0.01f);
    EXPECT_NEAR(quads[0].bottom, 100.0f, 0.01f);
    ExpectRestored();
}

TEST_F(PlaceCameraViewTest, APerspectiveViewTurnsDepthTestingOnForItsLayersOnly)
{
    m_pCamera->m_nCameraFlags = CPlaceCameraObject::CAMERA_PERSPECTIVE | CPlaceCameraObject::CAMERA_DEPTH_TEST;
    m_graphics.ClearCalls();
    RenderView({400.0f, 200.0f}, {0.0f, 0.0f});

    const std::vector<std::string> names = m_graphics.CallNames();
    const auto depthOn = std::find(names.begin(), names.end(), "gSwitch");
    ASSERT_NE(depthOn, names.end());
    const std::vector<TestSupport::SGraphicsCall> switches = m_graphics.CallsNamed("gSwitch");
    std::vector<std::vector<double>> depthSwitches;
    for (const TestSupport::SGraphicsCall& call : switches)
        if (call.args[0] == static_cast<double>(Engine::Graphics::SWITCH_DEPTH_TEST))
            depthSwitches.push_back(call.args);
    // The first value is the switch and the second its state: turned on once, then off once.
    EXPECT_EQ(depthSwitches, (std::vector<std::vector<double>>{{1.0, 1.0}, {1.0, 0.0}}));
    const std::vector<TestSupport::SGraphicsCall> clears = m_graphics.CallsNamed("gClear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[0], 2.0);
    // The quads are drawn between depth on and depth off, and the projection comes back after them.
    const auto firstDraw = std::find(names.begin(), names.end(), "gDrawPrimitive");
    const auto lastProjection = std::find(names.rbegin(), names.rend(), "SetProjectionMatrix");
    ASSERT_NE(firstDraw, names.end());
    ASSERT_NE(lastProjection, names.rend());
    EXPECT_LT(depthOn - names.begin(), firstDraw - names.begin());
    // Turns the reverse iterator into a forward index: with five names, a match on the last gives
    // 5 - 0 - 1 = 4. Searching from the end finds the final projection change, which is the
    // restoring one.
    EXPECT_GT(names.rend() - lastProjection - 1, firstDraw - names.begin());
    ExpectRestored();

    // Without the flag the depth test stays as it was.
    m_pCamera->m_nCameraFlags = CPlaceCameraObject::CAMERA_PERSPECTIVE;
    m_graphics.ClearCalls();
    RenderView({400.0f, 200.0f}, {0.0f, 0.0f});
    EXPECT_EQ(m_graphics.Count("gClear"), 0);
    // Still a perspective view, so the missing clear comes from the missing flag.
    EXPECT_EQ(m_graphics.Count("SetPerspective"), 1);
    ExpectRestored();
}

TEST_F(PlaceCameraViewTest, APerspectiveViewShowsTheCameraRectangleAcrossTheFrustum)
{
    m_pCamera->m_nCameraFlags = CPlaceCameraObject::CAMERA_PERSPECTIVE;
    // A mesh in the shown layer reports the view matrix the view set.
    m_pMesh->SetFlag(CPlaceObject::FLAG_HIDDEN, false);
    m_graphics.ClearCalls();
    RenderView({400.0f, 200.0f}, {0.0f, 0.0f});
    ASSERT_FALSE(m_graphics.m_meshDraws.empty());
    // ClearCalls() does not empty m_meshDraws, but nothing indexed was drawn earlier in this test,
    // so the first entry belongs to this view.
    const CMatrix view = m_graphics.m_meshDraws[0].view;
    const std::vector<TestSupport::SGraphicsCall> frustum = m_graphics.CallsNamed("SetPerspective");
    ASSERT_EQ(frustum.size(), 1u);
    // The recorded arguments are the frustum's full width and height at the near plane, followed
    // by the near and far distances.
    const double fHalfWidth = frustum[0].args[0] / 2.0;
    const double fHalfHeight = frustum[0].args[1] / 2.0;
    EXPECT_EQ(frustum[0].args[2], 1.0);
    EXPECT_EQ(frustum[0].args[3], 10000.0);

    // The camera's corners land on the frustum's edges (y up), at near-plane units.
    const auto project = [&](float x, float y) {
        const CVector3 eye = view.TransformPoint({x, y, 0.0f});
        // The eye looks along negative z, so a value below -1 lies beyond the near plane and is
        // not cut off.
        EXPECT_LT(eye.z, -1.0f);
        // Dividing by -z carries the point onto the plane one unit ahead, which is the near plane;
        // dividing by the half size then gives -1 to 1 across the view.
        return std::make_pair(eye.x / -eye.z / fHalfWidth, eye.y / -eye.z / fHalfHeight);
    };
    // Camera and area are both twice as wide as high, so the rectangle reaches the frustum's edges
    // on both axes. The place's y runs down and the eye's runs up, so the top left corner gives
    // (-1, 1).
    const auto topLeft = project(100.0f, 50.0f);
    EXPECT_NEAR(topLeft.first, -1.0, 1e-4);
    EXPECT_NEAR(topLeft.second, 1.0, 1e-4);
    const auto bottomRight = project(300.0f, 150.0f);
    EXPECT_NEAR(bottomRight.first, 1.0, 1e-4);
    EXPECT_NEAR(bottomRight.second, -1.0, 1e-4);
    ExpectRestored();
}

}  // namespace
