/*
 * Checks the mirror puzzle, whose scattered pieces are carried by the pointer and snap in near
 * their places. OpenMirror builds the scene, sprites, effect file, settings and a start block,
 * then starts the game with a fixed scatter seed; the tests that play fade it in, then move and
 * press in scene units and step it along. A piece's m_position and m_target are top-left corners
 * in whole units, while the pointer is aimed at centres, hence the half sizes added along the way.
 */
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/tests/OutlineGameFixture.h"

#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/particles/host/GlimParticleFile.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/LogicBuilder.h"
#include "tools/content/GlimBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using Engine::Geometry::CPoint;

// The mirror's scene: a play rectangle (100, 50)-(800, 550) with the appear rectangle (200, 100)-(700, 500) inside
// it, three pieces of 40 x 40 centred on (500, 300), (560, 300) and (620, 300) (two of two frames, the first with an
// outline, the middle one of one frame), strokes for the first two, and the "mirror" over the whole 924 x 600 scene
// whose control points lie at (300.4, 200), (650, 450) and (100, 50). The scene fits the screen, so each of its
// points is one the pointer reaches.
struct SMirrorScene {
    // The error cases fill these fields by position: {true, true, true, 3, 2} keeps three pieces
    // but gives two control points, and {true, false} drops the pieces layer.
    bool bAppearRect = true;
    bool bPiecesLayer = true;
    bool bRect = true;
    int nPieces = 3;
    int nControlPoints = 3;
    std::string glimSetting = "1";
    std::string insertSound = "mirror_insert";
};

class CMirrorWorld : public COutlineGameWorld<CMiniGameMirror> {
public:
    CMiniGameMirror& OpenMirror(const SMirrorScene& scene = SMirrorScene(), uint32_t nSeed = 5)
    {
        using Content::SPlaceObject;
        const std::string spr = "spr/chapter2/minigame_mirror.spr";
        std::vector<SPlaceObject> background = {{"bg", 0, 0, 924, 600, "", ""}, {"clip", 0, 0, 924, 600, "", ""}};
        if (scene.bRect)
            background.push_back({"rect", 100, 50, 700, 500, "", ""});
        if (scene.bAppearRect)
            background.push_back({"appear_rect", 200, 100, 500, 400, "", ""});
        SPlaceObject mirror{"mirror", 0, 0, 924, 600, "", ""};
        mirror.mask = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Control points are fractions of the object's size. The mirror starts at (0, 0) and is
        // 924 x 600, so 300.4 / 924 comes back as x = 300.4, which the game rounds to 300.
        const std::vector<std::tuple<std::string, float, float>> points = {{"point1", 300.4f / 924, 200.0f / 600},
                                                                           {"point2", 650.0f / 924, 450.0f / 600},
                                                                           {"point3", 100.0f / 924, 50.0f / 600}};
        // The count must not go above 3, the number of points listed, or the range would run past
        // the end of the vector.
        mirror.controlPoints.assign(points.begin(), points.begin() + scene.nControlPoints);
        std::vector<SPlaceObject> pieces;
        std::vector<SPlaceObject> strokes;
        for (int i = 0; i < scene.nPieces; ++i) {
            const auto x = static_cast<float>(500 + 60 * i);
            // The middle piece has a single frame, so its frame number stays 0 when it attaches,
            // while the other two go to frame 1.
            SPlaceObject piece{"piece" + std::to_string(i), x, 300, 40, 40, spr, i == 1 ? "one_frame" : "two_frames"};
            // The pivot in the middle makes (x, 300) the centre of the piece: piece0 at (500, 300)
            // has its corner, and so its m_target, at (480, 280).
            piece.pivotX = piece.pivotY = 0.5f;
            // A diamond through the middles of the four sides: the centre, where the tests press,
            // lies inside it and the corners do not.
            if (i == 0)
                piece.mask = {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}};
            pieces.push_back(piece);
            if (i < 2) {
                SPlaceObject stroke{"stroke" + std::to_string(i), x, 300, 40, 40, spr, "outline"};
                stroke.pivotX = stroke.pivotY = 0.5f;
                strokes.push_back(stroke);
            }
        }
        std::vector<Content::SPlaceLayer> layers = {{"background", background}, {"masks", {mirror}}};
        if (scene.bPiecesLayer)
            layers.push_back({"pieces", pieces});
        layers.push_back({"stroke", strokes});

        Content::SGlimFile glim;
        Content::SGlimEmitter emitter;
        emitter.name = "peace_insert";
        glim.emitters.push_back(emitter);

        Content::SMiniGameData data;
        data.className = "CMiniGameMirror";
        data.placeFile = "place/chapter2/minigame_mirror.place";
        data.ownSounds = {"mirror_insert"};
        data.settings = {{"minigame_paper_attach_distance", "30.0"},
                         {"place_chapter2_minigame_mirror_glim", scene.glimSetting},
                         {"minigame_mirror_insert_hightlight_amp", "0.75"}};
        OpenOutlineContent(
            data, layers, {},
            {{spr, Content::SpriteFileBytes({{"two_frames", {Content::SImage(40, 40), Content::SImage(40, 40)}},
                                             {"one_frame", {Content::SImage(40, 40)}},
                                             {"outline", {Content::SImage(40, 40)}}})},
             {"glim/chapter2/minigame-mirror.glim", Content::Text(Content::CGlimBuilder::Build(glim))}});

        // The start block is finished before the game starts on it, because the insert sound is a
        // property of that block. An empty name leaves the property off, which makes the
        // attachment silent.
        m_pLayer = TestSupport::AddLayer(m_logic);
        m_pStartBlock =
            TestSupport::AddBlock(m_logic, m_pLayer, m_logic.CreateActionObjectBlock(), "mirror_start");
        if (!scene.insertSound.empty())
            TestSupport::SetString(m_pStartBlock->m_properties, "InsertSoundFX", scene.insertSound.c_str());
        // The callback is handed the game so that the seed can be set as part of the start. The
        // scatter test relies on it: two starts with seed 1234 must place the pieces alike.
        return StartOutlineGame(m_pStartBlock, [nSeed](CMiniGameMirror& game) { game.SetScatterSeed(nSeed); });
    }

    CMiniGameMirror::CPiece& Piece(const char* pName) const
    {
        // The piece is looked up by name because picking one up moves it to the back of the list,
        // so an index would not keep. The returned reference outlasts that move, since the list
        // holds pointers. An unknown name throws.
        for (const auto& pPiece : OutlineGame().GetPieces())
            if (pPiece->m_pObject->GetObject().GetName().Equals(pName))
                return *pPiece;
        throw std::runtime_error(pName);
    }
    static CPoint Centre(const CMiniGameMirror::CPiece& piece)
    {
        return {piece.m_position.x + piece.m_nWidth / 2, piece.m_position.y + piece.m_nHeight / 2};
    }
    // Picks the piece up at its centre and lets the button go (the piece stays carried).
    void PickUp(const CMiniGameMirror::CPiece& piece)
    {
        const CPoint centre = Centre(piece);
        ClickInGame(static_cast<float>(centre.x), static_cast<float>(centre.y));
        StepOutline();
    }
    // Carries the piece so that it lies (dx, dy) from its place and puts it down there.
    void PutDownAt(CMiniGameMirror::CPiece& piece, int32_t dx, int32_t dy)
    {
        PickUp(piece);
        // The cursor has to be at the centre of the shifted place, because a piece taken at its
        // centre keeps its corner half a size from the cursor. For piece0 with dx 12 and dy 15
        // that is 480 + 12 + 20 = 512 and 280 + 15 + 20 = 315.
        const auto x = static_cast<float>(piece.m_target.x + dx + piece.m_nWidth / 2);
        const auto y = static_cast<float>(piece.m_target.y + dy + piece.m_nHeight / 2);
        MouseInGame(x, y, false, false);
        StepOutline();
        ClickInGame(x, y);
    }
    int32_t Frame(const CMiniGameMirror::CPiece& piece) const
    {
        auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&piece.m_pObject->GetObject());
        return pSprite->GetSpriteInstance()->m_Item.m_nFrame;
    }
    int32_t Effects() const { return OutlineGame().GetEffectFile()->GetEmitterCount(); }

    LogicSDK::CLogicDocument m_logic;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    LogicSDK::CLogicBlock* m_pStartBlock = nullptr;
};

class MiniGameMirror : public ::testing::Test, public CMirrorWorld {};

TEST(MiniGameMirrorScatter, TheSeedGivesTheSameScatterOverEveryAnchorOnceInsideTheAppearRectangle)
{
    // Centres: (300.4, 200) rounds to (300, 200); (100, 50) is pushed inside by half a piece.
    const struct {
        bool bAppearRect;
        // A set, because the seed decides which piece goes to which anchor. Three different
        // centres from three pieces show that no anchor is used twice.
        std::set<std::pair<int32_t, int32_t>> centres;
    } cases[] = {{true, {{300, 200}, {650, 450}, {220, 120}}}, {false, {{300, 200}, {650, 450}, {120, 70}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bAppearRect);
        std::vector<std::vector<std::pair<int32_t, int32_t>>> loads;
        for (int nLoad = 0; nLoad < 2; ++nLoad) {
            CMirrorWorld world;
            SMirrorScene scene;
            // Without an appear rectangle the play rectangle bounds the scatter, so the third
            // centre becomes (100 + 20, 50 + 20) instead of (200 + 20, 100 + 20).
            scene.bAppearRect = c.bAppearRect;
            CMiniGameMirror& game = world.OpenMirror(scene, 1234);
            std::vector<std::pair<int32_t, int32_t>> positions;
            std::set<std::pair<int32_t, int32_t>> centres;
            for (const auto& pPiece : game.GetPieces()) {
                positions.emplace_back(pPiece->m_position.x, pPiece->m_position.y);
                const CPoint centre = CMirrorWorld::Centre(*pPiece);
                centres.emplace(centre.x, centre.y);
            }
            EXPECT_EQ(centres, c.centres);
            loads.push_back(positions);
        }
        // The positions are compared in list order, so equal seeds must give the same piece the
        // same anchor, not merely the same set of centres.
        EXPECT_EQ(loads[0], loads[1]);
    }

    // The anchor is the control point through the object's world matrix, rounded.
    CMirrorWorld world;
    CMiniGameMirror& game = world.OpenMirror();
    const PlaceSDK::CPlaceObject& mirror = game.GetPlace()->GetLayer("masks")->GetObject("mirror")->GetObject();
    EXPECT_EQ(CMiniGameMirror::GetAnchorPoint(mirror, 0), (CPoint{300, 200}));
    EXPECT_EQ(CMiniGameMirror::GetAnchorPoint(mirror, 2), (CPoint{100, 50}));
    // The three points are numbered 0 to 2, so 3 asks for one that is not there and throws.
    EXPECT_EQ(TestSupport::ErrorOf([&] { CMiniGameMirror::GetAnchorPoint(mirror, 3); }),
              "Can't find setting named ''");
}

TEST(MiniGameMirrorScatter, ContentErrorsAndAnEmptyLayer)
{
    // Three pieces with two control points fail because the scatter wants an anchor for each
    // piece.
    const struct {
        const char* pWhat;
        SMirrorScene scene;
        std::string error;
    } cases[] = {
        {"too few control points", {true, true, true, 3, 2}, "Can't find setting named ''"},
        {"no pieces layer", {true, false},
         "Can't find layer 'pieces' in place file 'place/chapter2/minigame_mirror.place'"},
        {"no play rectangle", {true, true, false},
         "Can't find object 'rect' in place layer 'background' in place file 'place/chapter2/minigame_mirror.place'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhat);
        CMirrorWorld world;
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.OpenMirror(c.scene); }), c.error);
    }

    // No pieces: won while loading, and done once the base's countdown has run.
    CMirrorWorld world;
    SMirrorScene scene;
    scene.nPieces = 0;
    CMiniGameMirror& game = world.OpenMirror(scene);
    EXPECT_TRUE(game.IsWon());
    world.FadeInOutline();
    world.StepOutline(2);
    EXPECT_TRUE(game.IsDone());
}

TEST_F(MiniGameMirror, APressCarriesTheTopPieceInsideThePlayRectangleUntilTheNextPress)
{
    CMiniGameMirror& game = OpenMirror();
    FadeInOutline();
    CMiniGameMirror::CPiece& piece = Piece("piece2");
    const CPoint start = piece.m_position;
    PickUp(piece);
    ASSERT_TRUE(game.IsCarrying());
    EXPECT_EQ(game.GetCarried(), &piece);
    // The carried piece is drawn last and hit first.
    EXPECT_EQ(game.GetPieces().back().Get(), &piece);
    EXPECT_EQ(piece.m_position, start);

    // It follows the cursor, its corner kept inside the play rectangle; the release did nothing.
    const struct {
        float x, y;
        CPoint position;
    } moves[] = {{400, 300, {380, 280}}, {0, 0, {100, 50}}, {900, 590, {760, 510}}, {401, 299, {381, 279}}};
    // For a piece of 40 units in the rectangle (100, 50)-(800, 550) the corner can go from (100,
    // 50) to (760, 510). The cursor at (400, 300) gives (380, 280), while (0, 0) and (900, 590)
    // stop at the two limits.
    for (const auto& move : moves) {
        MouseInGame(move.x, move.y, false, false);
        StepOutline();
        EXPECT_EQ(piece.m_position, move.position) << move.x << ", " << move.y;
        EXPECT_TRUE(piece.m_bHovered);
    }
    // A press far from every piece puts it down there.
    ClickInGame(401, 299);
    EXPECT_FALSE(game.IsCarrying());
    EXPECT_FALSE(piece.m_bAttached);
    MouseInGame(600, 100, false, false);
    StepOutline();
    EXPECT_EQ(piece.m_position, (CPoint{381, 279}));

    // Over two overlapping pieces the press takes the one drawn last.
    CMiniGameMirror::CPiece& other = Piece("piece0");
    PutDownAt(other, 200, 200);
    ClickInGame(401, 299);
    EXPECT_EQ(game.GetCarried(), &piece);
}

// A drag is let go where the button comes up: taken with a press and carried with the button held more than four
// units, the piece is put down as the button comes up, and snaps in at its place. Held without going that far, the
// press and its release are a click: the piece stays on the pointer until the next press.
TEST_F(MiniGameMirror, ADragPutsThePieceDownWhereTheButtonComesUp)
{
    CMiniGameMirror& game = OpenMirror();
    FadeInOutline();
    CMiniGameMirror::CPiece& piece = Piece("piece1");
    // bNow and bBefore are the button in this step and in the one before: true, false is the
    // press, true, true a hold and false, true the release.
    const auto hold = [&](float x, float y, bool bNow, bool bBefore) {
        MouseInGame(x, y, bNow, bBefore);
        StepOutline();
    };
    const CPoint from = Centre(piece);
    const auto fx = static_cast<float>(from.x);
    const auto fy = static_cast<float>(from.y);
    hold(fx, fy, true, false);
    // The pointer moves by (3, 2), about 3.6 units, which is under the four that make a drag.
    hold(fx + 3.0f, fy + 2.0f, true, true);
    hold(fx + 3.0f, fy + 2.0f, false, true);
    hold(fx + 40.0f, fy, false, false);
    EXPECT_TRUE(game.IsCarrying()) << "a click's wobble let the piece go";
    ClickInGame(fx + 40.0f, fy);
    ASSERT_FALSE(game.IsCarrying());

    const CPoint start = Centre(piece);
    // The offset (6, -5) is about 7.8 units from home, well within the snap distance, so letting
    // go there must attach the piece.
    const auto tx = static_cast<float>(piece.m_target.x + piece.m_nWidth / 2 + 6);
    const auto ty = static_cast<float>(piece.m_target.y + piece.m_nHeight / 2 - 5);
    hold(static_cast<float>(start.x), static_cast<float>(start.y), true, false);
    hold((static_cast<float>(start.x) + tx) / 2.0f, (static_cast<float>(start.y) + ty) / 2.0f, true, true);
    hold(tx, ty, true, true);
    EXPECT_TRUE(game.IsCarrying());
    hold(tx, ty, false, true);
    EXPECT_FALSE(game.IsCarrying());
    EXPECT_TRUE(piece.m_bAttached);
    EXPECT_EQ(piece.m_position, piece.m_target);
}

TEST(MiniGameMirrorAttach, APieceAttachesCloserThanTwentyFromItsPlace)
{
    // The limit is strict: 12 * 12 + 15 * 15 = 369 is under 20 * 20 = 400 and snaps in, while 12
    // and 16 give exactly 400 and do not.
    const struct {
        const char* pPiece;
        int32_t dx, dy;
        const char* pGlim;
        bool bAttached;
        int32_t nFrame;
        int32_t nEffects;
    } cases[] = {{"piece0", 12, 15, "1", true, 1, 1},  {"piece0", 12, 16, "1", false, 0, 0},
                 {"piece1", 12, 15, "1", true, 0, 1},  {"piece2", -15, -12, "0", true, 1, 0},
                 {"piece2", 0, -20, "1", false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pPiece) + " " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        CMirrorWorld world;
        SMirrorScene scene;
        scene.glimSetting = c.pGlim;
        world.OpenMirror(scene);
        world.FadeInOutline();
        CMiniGameMirror::CPiece& piece = world.Piece(c.pPiece);
        world.PutDownAt(piece, c.dx, c.dy);
        EXPECT_EQ(piece.m_bAttached, c.bAttached);
        EXPECT_EQ(world.Frame(piece), c.nFrame);
        EXPECT_EQ(world.Effects(), c.nEffects);
        // The sound follows the attachment and not the effect setting: piece2 with "0" has no
        // effect but still one play.
        EXPECT_EQ(world.Plays("CMiniGameMirror", "mirror_insert"), c.bAttached ? 1 : 0);
        if (c.bAttached) {
            EXPECT_EQ(piece.m_position, piece.m_target);
            // This is set for piece2 as well, though it has no stroke to flash.
            EXPECT_TRUE(piece.m_bHighlighting);
        } else {
            EXPECT_EQ(piece.m_position, (CPoint{piece.m_target.x + c.dx, piece.m_target.y + c.dy}));
        }
    }
}

TEST_F(MiniGameMirror, TheStrokeFlashesAndTheLastPieceWins)
{
    CMiniGameMirror& game = OpenMirror();
    FadeInOutline();
    CMiniGameMirror::CPiece& first = Piece("piece0");
    PutDownAt(first, 0, 0);
    ASSERT_TRUE(first.m_bAttached);
    // An attached piece is never picked up again.
    ClickInGame(static_cast<float>(first.m_target.x + 20), static_cast<float>(first.m_target.y + 20));
    EXPECT_FALSE(game.IsCarrying());

    // 0.5 s in, 0.5 s out.
    std::vector<float> flash;
    for (int i = 0; i < 24; ++i) {
        StepOutline();
        flash.push_back(first.m_fFlash);
    }
    const auto peak = std::max_element(flash.begin(), flash.end());
    EXPECT_FLOAT_EQ(*peak, 1.0f);
    // The index of the peak times the step length gives its time. Samples come once a step, so the
    // check leaves 0.2 s either way.
    EXPECT_NEAR(static_cast<double>(peak - flash.begin()) * kStep, 0.5, 0.2);
    EXPECT_FLOAT_EQ(flash.back(), 0.0f);
    EXPECT_FALSE(first.m_pFlashTween);
    EXPECT_FALSE(first.m_bHighlighting);
    EXPECT_FALSE(game.IsWon());

    PutDownAt(Piece("piece1"), 3, 4);
    PutDownAt(Piece("piece2"), -5, 0);
    EXPECT_FALSE(game.IsWon());
    // The drop attaches the last piece, but the win is found by the step that follows.
    StepOutline();
    EXPECT_TRUE(game.IsWon());
    EXPECT_STREQ(game.GetCompleteText().CStr(), "Puzzle complete!");
    EXPECT_EQ(Plays("CMiniGameMirror", "mirror_insert"), 3);
}

TEST_F(MiniGameMirror, ASkipGlidesEveryPieceHomeWithinASecond)
{
    CMiniGameMirror& game = OpenMirror();
    FadeInOutline();
    // The frame's skip asks first; its yes leaves the frame disabled while the game ends.
    ChargeSkip();
    ClickFrame(CMiniGame::kSkipButton);
    ASSERT_TRUE(game.GetSkipConfirm());
    // A counted reference keeps the dialog usable in the loop even if the game lets go of it.
    const Engine::CRefPtr<CPuzzleDlg> pConfirm = game.GetSkipConfirm();
    // The button is clicked once the fade is over, and the cap of 200 steps keeps a fade that does
    // not end from hanging the test.
    for (int i = 0; i < 200 && pConfirm->IsFading(); ++i)
        StepOutline();
    StepOutline();
    ClickControl(*pConfirm->GetChildByID(CMiniGame::kCloseButton));
    for (int i = 0; i < 200 && !game.IsSkipped(); ++i)
        StepOutline();
    ASSERT_TRUE(game.IsSkipped() && game.IsBusy());
    StepOutline(15);
    for (const auto& pPiece : game.GetPieces()) {
        EXPECT_EQ(pPiece->m_position, pPiece->m_target);
        // The glide does not go through the attach path: the pieces are home with m_bAttached
        // false, so there is no highlight, effect or insert sound, yet the game counts as won.
        EXPECT_FALSE(pPiece->m_bAttached || pPiece->m_bHighlighting);
    }
    EXPECT_TRUE(game.IsWon());
    EXPECT_EQ(Effects(), 0);
    EXPECT_EQ(Plays("CMiniGameMirror", "mirror_insert"), 0);
}

TEST(MiniGameMirrorAttach, AnUnknownInsertSoundFailsAfterThePieceIsIn)
{
    // One world at a time: each sets the sound manager's driver.
    {
        CMirrorWorld world;
        SMirrorScene scene;
        scene.insertSound = "no_such_sound";
        world.OpenMirror(scene);
        world.FadeInOutline();
        CMiniGameMirror::CPiece& piece = world.Piece("piece0");
        // The error comes out of the click that puts the piece down. The piece is attached by
        // then, so the flag is set before the sound is looked up.
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.PutDownAt(piece, 0, 0); }), "Sound FX not found : no_such_sound");
        EXPECT_TRUE(piece.m_bAttached);
    }
    // Without the property the attachment is silent.
    CMirrorWorld world;
    SMirrorScene scene;
    scene.insertSound.clear();
    world.OpenMirror(scene);
    world.FadeInOutline();
    CMiniGameMirror::CPiece& piece = world.Piece("piece0");
    world.PutDownAt(piece, 0, 0);
    EXPECT_TRUE(piece.m_bAttached);
    EXPECT_EQ(world.Plays("CMiniGameMirror", "mirror_insert"), 0);
}

}  // namespace
