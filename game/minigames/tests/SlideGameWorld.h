#pragma once
// The shelf and grid mini-games' tests: the game class made directly (as the application makes it by name) over the
// base's harness, its scene place built in memory and written in place of the shared one, its own sound part, and
// the mouse scripted step by step in game coordinates through the window's messages, each step polling the input
// and the last of its frame unless a test says not.

#include "game/minigames/tests/MiniGameFixture.h"

#include "engine/app/Input.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/Holders.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The scene place of a game: layers of sprite objects with properties, positions by their top-left corner.
class CSlideGameScene {
public:
    CSlideGameScene() { m_place.Layer("bg").Object("workspace").Sprite(0).At(0, 0).Size(924, 600); }
    TestSupport::CPlaceBuilder& Place() { return m_place; }
    // A place-wide integer property.
    void PlaceInt(const char* pName, int32_t nValue)
    {
        m_place.Define(pName, PlaceSDK::PROPERTY_INT);
        Engine::Reflection::CValue value;
        m_place.Document().GetCustomProperties().SetValue(
            pName, PlaceSDK::GetPropertyTypeById(PlaceSDK::PROPERTY_INT), Engine::Reflection::Box(value, nValue));
    }
    std::string Bytes() const { return Content::Text(m_place.Bytes()); }

private:
    TestSupport::CPlaceBuilder m_place;
};

// One run of a game of the class over the shared mini-game files.
template <class TGame>
class CSlideGameWorld : public CMiniGameHarness {
public:
    CSlideGameWorld(const char* pClass, const char* pPlaceFile) : m_class(pClass), m_placeFile(pPlaceFile) {}
    ~CSlideGameWorld()
    {
        // The game and its place go before the sprites their objects point to.
        m_app.CloseMiniGame(nullptr, m_fNow, 0.0);
        m_pPuzzle = nullptr;
    }

    // Writes the content with the scene place's bytes and the game's sounds and settings; then makes and loads the game (false
    // and the message in m_error when the load throws).
    bool Open(const std::string& sceneBytes, const std::vector<std::string>& sounds,
              const std::vector<std::pair<std::string, std::string>>& settings = {})
    {
        Content::SMiniGameData data;
        data.className = m_class;
        data.placeFile = m_placeFile;
        data.ownSounds = sounds;
        data.settings = settings;
        data.omit = {m_placeFile};
        m_dir.Write("data/" + m_placeFile, sceneBytes);
        OpenContent(data);
        m_app.GetInput()->CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::MESSAGE_MOUSE, 1024, 768);
        m_pPuzzle = Engine::CRefPtr<TGame>(new TGame(&m_app));
        m_block.name = "@slide";
        m_block.bFlag1 = true;
        m_block.bFlag2 = true;
        m_error = TestSupport::ErrorOf([&] { LoadGame(m_pPuzzle, GameParams(m_class, m_placeFile)); });
        return m_error.empty();
    }
    TGame& Puzzle() const { return *m_pPuzzle; }

    // Steps as the application runs them, each after a poll of the input (the buttons of the poll before become the
    // previous ones).
    void Advance(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_app.GetInput()->Poll();
            m_fNow += kStep;
            Desktop().Tick(m_fNow, kStep);
            m_pPuzzle->Update(m_fNow, kStep);
            m_pPuzzle->StepUpdate(m_fNow, kStep);
        }
    }
    // Fades in; with bHold also waits out the game's first second.
    void Begin(bool bHold = true)
    {
        m_app.SetLast(true);
        for (int i = 0; i < 100 && m_pPuzzle->IsFadingIn(); ++i)
            Advance();
        if (bHold)
            Advance(17);
    }
    // The pointer moves over the point of the game's own coordinates; the next step's poll reads it.
    void PointAt(float x, float y)
    {
        const Engine::Geometry::CVector2 screen = Engine::Geometry::CMatrix23::Invert(m_pPuzzle->GetInputTransform())
                                                      .TransformPoint(Engine::Geometry::CVector2(x, y));
        m_app.MovePointer(static_cast<int32_t>(std::lround(screen.x)), static_cast<int32_t>(std::lround(screen.y)));
    }
    // The button (0 left, 1 right, 2 middle) goes down at the point for one step.
    void Press(float x, float y, int32_t nButton = 0)
    {
        PointAt(x, y);
        m_app.GetInput()->OnMouseDown(nButton);
        Advance();
    }
    // With the left button held.
    void MoveTo(float x, float y)
    {
        PointAt(x, y);
        Advance();
    }
    void Release(int32_t nButton = 0)
    {
        m_app.GetInput()->OnMouseUp(nButton);
        Advance();
    }
    // A left click: down and up in the next step.
    void Click(float x, float y)
    {
        Press(x, y);
        Release();
    }
    // Press, moves with the button down, release at the last point.
    void Drag(const std::vector<std::pair<float, float>>& path)
    {
        Press(path.front().first, path.front().second);
        for (size_t i = 1; i < path.size(); ++i)
            MoveTo(path[i].first, path[i].second);
        Release();
    }
    int OwnPlays(const char* pSound) { return Plays(m_class.c_str(), pSound); }
    // Gives the loaded object a drawable sprite of 10 x 10 pixels.
    void BindSprite(PlaceSDK::CPlaceObjectInstance* pObject)
    {
        auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pObject);
        ASSERT_NE(pSprite, nullptr);
        auto& bound = *m_sprites.emplace_back(std::make_unique<SSlideSprite>(&m_app.Graphics()));
        TestSupport::AddWholeFrame(bound.sprite, 10, 10);
        pSprite->m_pSpriteInstance = &bound.instance;
    }

    std::string m_error;

private:
    struct SSlideSprite {
        explicit SSlideSprite(Engine::Graphics::CGraphics* pGraphics)
            : sprite(nullptr), instance(nullptr, &sprite, pGraphics) {}
        Engine::Graphics::SprFile::CAnimSprite sprite;
        Engine::Graphics::CSpriteInstance instance;
    };

    std::string m_class;
    std::string m_placeFile;
    Engine::CRefPtr<TGame> m_pPuzzle;
    std::vector<std::unique_ptr<SSlideSprite>> m_sprites;
};
