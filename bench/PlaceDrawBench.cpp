// Drawing a place: 5,000 sprite objects in 10 layers (every other layer sorted by blending, as a layer with blending
// on is), each 80 x 40 over a 40 x 20 sprite frame. The engine draws the place through its own drawing path (layers
// in order, the hidden and kind checks, the object's rectangle, colour and flags, a commit per layer) into the draw
// queue of the null graphics driver; the reference pushes the same sprites with the same arguments straight into a
// draw context and commits each layer's run the same way. The place is built in memory, as the place tests build one.
// The chain pair draws n sprite objects on one layer, each the transform child of the one before (one chain n deep),
// against the same number each the child of one shared anchor (n chains one deep): every object's parent matrix is
// worked out on both sides, so the difference is what the depth of the chain costs.

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/SprWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Graphics::CDrawContext;

constexpr int kLayers = 10;
constexpr int kObjects = 5000;
constexpr float kWidth = 80.0f;
constexpr float kHeight = 40.0f;

struct SSprite {
    float x;
    float y;
};

// The fake application's graphics, one sprite of one 40 x 20 frame, and an empty place to draw it in.
class CPlaceFixture {
public:
    CPlaceFixture() : m_sprite(nullptr), m_instance(nullptr, &m_sprite, &m_app.Graphics())
    {
        TestSupport::AddWholeFrame(m_sprite, 40, 20);
        m_pPlace = new PlaceSDK::CPlaceFile(Engine::CString(), &m_app.Graphics());
    }
    ~CPlaceFixture() { m_app.Graphics().GetQuadBatch().Clear(); }

    // A new layer on top of the place's.
    PlaceSDK::CPlaceLayer* AddLayer()
    {
        PlaceSDK::CPlaceLayer* pLayer = m_pPlace->CreateLayer(m_pPlace->GetDocument());
        m_pPlace->AddLayer(m_pPlace->GetDocument(), pLayer, -1);
        m_layers.push_back(pLayer);
        return pLayer;
    }

    TestSupport::CFakeAppContext m_app;
    Engine::Graphics::SprFile::CAnimSprite m_sprite;
    Engine::Graphics::CSpriteInstance m_instance;
    CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    std::vector<PlaceSDK::CPlaceLayer*> m_layers;
};

// The place of kObjects sprites over kLayers layers, every other one blended.
class CDrawFixture : public CPlaceFixture {
public:
    CDrawFixture()
    {
        PlaceSDK::CPlaceDocument& document = m_pPlace->GetDocument();
        for (int nLayer = 0; nLayer < kLayers; ++nLayer) {
            PlaceSDK::CPlaceLayer* pLayer = AddLayer();
            pLayer->m_bBlend = nLayer % 2 == 1;
            std::vector<SSprite>& sprites = m_sprites.emplace_back();
            for (int i = 0; i < kObjects / kLayers; ++i) {
                const int n = nLayer * (kObjects / kLayers) + i;
                const SSprite sprite{static_cast<float>((n * 37) % 1280), static_cast<float>((n * 53) % 1024)};
                sprites.push_back(sprite);
                auto* pObject = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(
                    PlaceSDK::CPlaceDocument::CreateObjectByType(document, PlaceSDK::CPlaceObject::TYPE_SPRITE));
                pLayer->AddObject(pObject);
                PlaceSDK::CPlaceTransform& t = pObject->GetTransform();
                t.position = {sprite.x, sprite.y, 0.0f};
                t.size = {kWidth, kHeight, 0.0f};
                t.pivot = {0.0f, 0.0f, 0.0f};
                pObject->SetSpriteInstance(&m_instance);
            }
        }
    }

    // Each layer's sprite positions, for the reference.
    std::vector<std::vector<SSprite>> m_sprites;
};

void PlaceDraw_Engine(benchmark::State& state)
{
    CDrawFixture fixture;
    CDrawContext context(&fixture.m_app.Graphics());
    // An object queued on its own, without the layer's flush, shows the place's sprites reach the queue.
    fixture.m_pPlace->RenderObject(*fixture.m_layers[0]->GetObjects()[0]->GetInstance(), context, 0.0f, 0.0f, 1.0f);
    if (fixture.m_app.Graphics().GetQuadBatch().m_nItemCount != 1) {
        state.SkipWithError("the place queued no sprite");
        return;
    }
    fixture.m_app.Graphics().GetQuadBatch().Clear();
    for (auto _ : state)
        fixture.m_pPlace->RenderLayers(context, fixture.m_layers, 0.0f, 0.0f, 1.0f);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PlaceDraw_Engine)->Unit(benchmark::kMicrosecond);

void PlaceDraw_Reference(benchmark::State& state)
{
    CDrawFixture fixture;
    CDrawContext context(&fixture.m_app.Graphics());
    Engine::Graphics::CQuadBatch& batch = fixture.m_app.Graphics().GetQuadBatch();
    const float fFactorX = kWidth / 40.0f;
    const float fFactorY = kHeight / 20.0f;
    for (auto _ : state) {
        for (size_t nLayer = 0; nLayer < fixture.m_layers.size(); ++nLayer) {
            const bool bSort = fixture.m_layers[nLayer]->m_bBlend;
            context.m_bSort = bSort;
            for (const SSprite& sprite : fixture.m_sprites[nLayer]) {
                Engine::Graphics::DrawSpriteEx(context, fixture.m_instance,
                                               {sprite.x + kWidth * 0.5f, sprite.y + kHeight * 0.5f}, 0.0f, fFactorX,
                                               fFactorY, {-kWidth * 0.5f, -kHeight * 0.5f}, 0.0f, 0.0f, 40.0f, 20.0f,
                                               0xFFFFFFFFu, 0x40u);
            }
            context.CommitItems(bSort, batch.m_nFirstUncommitted);
            batch.Flush();
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PlaceDraw_Reference)->Unit(benchmark::kMicrosecond);

// One layer of sprite objects 8 x 8 over the 40 x 20 frame, under a point object in the middle of the screen: as a
// chain (each a step on and a little turned from the one before, a spiral around the anchor) or each under the
// anchor on a circle, turned as much.
class CChainFixture : public CPlaceFixture {
public:
    CChainFixture(int nObjects, bool bChain)
    {
        PlaceSDK::CPlaceDocument& document = m_pPlace->GetDocument();
        PlaceSDK::CPlaceLayer* pLayer = AddLayer();
        PlaceSDK::CPlaceObject* pAnchor =
            PlaceSDK::CPlaceDocument::CreateObjectByType(document, PlaceSDK::CPlaceObject::TYPE_POINT);
        pLayer->AddObject(pAnchor);
        pAnchor->GetTransform().position = {640.0f, 512.0f, 0.0f};
        PlaceSDK::CPlaceObject* pPrevious = pAnchor;
        for (int i = 0; i < nObjects; ++i) {
            auto* pObject = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(
                PlaceSDK::CPlaceDocument::CreateObjectByType(document, PlaceSDK::CPlaceObject::TYPE_SPRITE));
            pLayer->AddObject(pObject);
            PlaceSDK::CPlaceTransform& t = pObject->GetTransform();
            const float fTurn = static_cast<float>(i) * 0.0005f;
            t.position = bChain ? Engine::Geometry::CVector3{0.05f, 0.0f, 0.0f}
                                : Engine::Geometry::CVector3{100.0f * std::cos(fTurn), 100.0f * std::sin(fTurn), 0.0f};
            t.angle = bChain ? 0.0005f : fTurn;
            t.size = {8.0f, 8.0f, 0.0f};
            pObject->SetSpriteInstance(&m_instance);
            PlaceSDK::CPlaceObject::SetTransformParent(bChain ? pPrevious : pAnchor, pObject, false);
            pPrevious = pObject;
        }
    }
};

void DrawChainPlace(benchmark::State& state, bool bChain)
{
    const int nObjects = static_cast<int>(state.range(0));
    CChainFixture fixture(nObjects, bChain);
    CDrawContext context(&fixture.m_app.Graphics());
    for (auto _ : state)
        fixture.m_pPlace->RenderLayers(context, fixture.m_layers, 0.0f, 0.0f, 1.0f);
    state.SetItemsProcessed(state.iterations() * nObjects);
}

void PlaceChain_Engine(benchmark::State& state) { DrawChainPlace(state, true); }
BENCHMARK(PlaceChain_Engine)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void PlaceChain_Reference(benchmark::State& state) { DrawChainPlace(state, false); }
BENCHMARK(PlaceChain_Reference)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
