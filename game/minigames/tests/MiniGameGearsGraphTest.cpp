// The gear graph of the gears and belts mini-game on placed gears without links: each gear's first speed comes from
// its "Dir" property, power and fixed power from the drive of the main gear, and the links are made as the load and
// the belts make them. Covered: the speed rule, the drive from the main gear (trees, shared gears and cycles), belts
// linking and unlinking, the power search and the jam.

#include "game/minigames/MiniGameGears.h"
#include "game/minigames/tests/MiniGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GearsGraphGear = CMiniGameGears::CGear;
using GearsGraphBelt = CMiniGameGears::CBelt;

constexpr const char* kGearsGraphPlace = "place/chapter4/minigame_gears.place";
constexpr const char* kGearsGraphSprites = "spr/chapter4/minigame_gears.spr";

// A gears game loaded from a written place of loose gears, one per speed ("gear_0", "gear_1", ...), with its belts
// made by hand. A gear's speed is its negated "Dir" (a gear at 0 has none). The main gear is the gear of the index,
// else an extra gear "power" after them that nothing reaches; the load's drive powers it and fixes its power.
class SGearsGraphNet : public CMiniGameHarness {
public:
    static constexpr int kExtraMain = -1;

    explicit SGearsGraphNet(const std::vector<float>& speeds, int nMain = kExtraMain)
    {
        using Content::SPlaceObject;
        std::vector<SPlaceObject> gears;
        for (size_t n = 0; n <= speeds.size(); ++n) {
            if (n == speeds.size() && nMain != kExtraMain)
                break;
            const std::string name = n < speeds.size() ? "gear_" + std::to_string(n) : "power";
            SPlaceObject gear(name, 50.0f * static_cast<float>(n), 100.0f, 40.0f, 40.0f, kGearsGraphSprites, "gear");
            if (n < speeds.size() && speeds[n] != 0.0f)
                gear.floats = {{"Dir", -speeds[n]}};
            if (static_cast<int>(n) == nMain || n == speeds.size())
                gear.bools = {{"Main", true}};
            gears.push_back(gear);
        }
        const std::vector<Content::SPlaceLayer> layers = {
            {"bg", {{"clip", 0.0f, 0.0f, 924.0f, 556.0f, "", ""}}}, {"objects", gears}, {"strapping", {}}};
        Content::SMiniGameData data;
        data.className = "CMiniGameGears";
        data.placeFile = kGearsGraphPlace;
        OpenContent(data);
        Content::WriteContentFile(m_dir.File("data"), kGearsGraphPlace, Content::PlaceFileBytes(layers));
        Content::WriteContentFile(m_dir.File("data"), kGearsGraphSprites,
                                  Content::SpriteFileBytes({{"gear", {Content::SImage(20, 20)}}}));
        m_pGame = Engine::CRefPtr<CMiniGameGears>(new CMiniGameGears(&m_app));
        LoadGame(m_pGame, GameParams("CMiniGameGears", kGearsGraphPlace));
    }
    ~SGearsGraphNet()
    {
        belts.clear();
        m_pGame->CloseDialogs();
        m_pGame = nullptr;
    }

    // The placed gear of the index.
    GearsGraphGear& operator[](size_t n) const { return *m_pGame->GetGears().at(n); }
    GearsGraphGear& Main() const { return *m_pGame->GetMainGear(); }
    // The main gear links to the gear as a belt does at play, driving it with the main gear's power: it is powered
    // and its neighbours take their speeds from it.
    void Power(GearsGraphGear& gear) const { Main().Link(&gear, false); }
    // A one-way neighbour link, as a belt half or a bare link gives.
    static void Neighbour(GearsGraphGear& from, GearsGraphGear& to) { from.Link(&to, true); }
    // Toothed contact, as the load makes it from a link property: a quiet link and the meshed entry.
    static void Mesh(GearsGraphGear& from, GearsGraphGear& to)
    {
        from.Link(&to, true);
        from.AddMeshed(&to);
    }
    GearsGraphBelt& Belt(GearsGraphGear& first, GearsGraphGear& second)
    {
        belts.emplace_back(new GearsGraphBelt());
        belts.back()->Attach(&first);
        belts.back()->Attach(&second);
        return *belts.back();
    }

    std::vector<Engine::CRefPtr<GearsGraphBelt>> belts;

private:
    Engine::CRefPtr<CMiniGameGears> m_pGame;
};

TEST(MiniGameGearsGraph, TheSpeedRuleTakesTheBeltPartnerElseTurnsAgainstTheDriver)
{
    // Partner speed NaN: no belt.
    const struct {
        const char* pCase;
        float fDriver;
        float fPartner;
        bool bPartnerPowered;
        float fExpected;
    } cases[] = {
        {"meshed neighbour turns opposite", 2.0f, -1.0f, false, -2.0f},
        {"a driver at 0 counts as 1", 0.0f, -1.0f, false, -1.0f},
        {"a powered belt partner gives its speed", 2.0f, 3.0f, true, 3.0f},
        {"a partner's speed is truncated toward zero", 2.0f, -3.75f, true, -3.0f},
        {"a partner at 0.5 gives nothing, the contact rule applies", 2.0f, 0.5f, true, -2.0f},
        {"an unpowered partner gives nothing", -4.0f, 3.0f, false, 4.0f},
    };
    for (const auto& c : cases) {
        SGearsGraphNet net({c.fDriver, 7.0f, c.fPartner});
        GearsGraphGear& driver = net[0];
        GearsGraphGear& gear = net[1];
        GearsGraphGear& partner = net[2];
        if (c.bPartnerPowered)
            net.Power(partner);
        ASSERT_EQ(partner.IsPowered(), c.bPartnerPowered) << c.pCase;
        net.Belt(partner, gear);
        gear.TakeSpeedFrom(driver);
        EXPECT_EQ(gear.GetSpeed(), c.fExpected) << c.pCase;
    }
    // The second gear of a belt reads its first, too; SetSpeedFrom keeps or negates a speed without a partner.
    SGearsGraphNet net({5.0f, -2.0f, 0.0f});
    GearsGraphGear& first = net[0];
    GearsGraphGear& second = net[1];
    GearsGraphGear& loose = net[2];
    net.Power(first);
    net.Belt(first, second);
    EXPECT_EQ(second.BeltSpeed(), 5.0f);
    EXPECT_EQ(first.BeltSpeed(), 0.0f);
    net.Power(second);
    ASSERT_TRUE(second.IsPowered());
    ASSERT_EQ(second.GetSpeed(), -2.0f);
    EXPECT_EQ(first.BeltSpeed(), -2.0f);
    loose.SetSpeedFrom(0.0f, true);
    EXPECT_EQ(loose.GetSpeed(), -1.0f);
    loose.SetSpeedFrom(3.0f, false);
    EXPECT_EQ(loose.GetSpeed(), 3.0f);
}

TEST(MiniGameGearsGraph, TheDriveFromTheMainGearPowersAndFixesWhatItReaches)
{
    // A chain: each gear turns against the one before it, and a neighbour's own neighbours take their speeds from
    // the neighbour's speed before it was set.
    {
        SGearsGraphNet net({-1.0f, 5.0f, 0.0f, 3.0f}, 0);
        GearsGraphGear& main = net[0];
        GearsGraphGear& a = net[1];
        GearsGraphGear& b = net[2];
        GearsGraphGear& apart = net[3];
        SGearsGraphNet::Mesh(main, a);
        SGearsGraphNet::Mesh(a, b);
        main.DriveFromMain(true, nullptr);
        EXPECT_EQ(a.GetSpeed(), 1.0f);
        EXPECT_EQ(b.GetSpeed(), -5.0f);
        for (const GearsGraphGear* pGear : {&main, &a, &b})
            EXPECT_TRUE(pGear->IsPowered() && pGear->HasFixedPower());
        EXPECT_FALSE(apart.IsPowered() || apart.HasFixedPower());
        EXPECT_EQ(apart.GetSpeed(), 3.0f);
        // A later drive cannot take the power of fixed gears.
        main.Drive(false);
        EXPECT_TRUE(a.IsPowered() && b.IsPowered());
    }
    // A gear shared by two branches is reached by both; the last one sets its speed.
    {
        SGearsGraphNet net({-1.0f, 0.0f, 3.0f, 0.0f}, 0);
        GearsGraphGear& main = net[0];
        GearsGraphGear& a = net[1];
        GearsGraphGear& b = net[2];
        GearsGraphGear& shared = net[3];
        SGearsGraphNet::Mesh(main, a);
        SGearsGraphNet::Mesh(main, b);
        SGearsGraphNet::Mesh(a, shared);
        SGearsGraphNet::Mesh(b, shared);
        main.DriveFromMain(true, nullptr);
        EXPECT_EQ(shared.GetSpeed(), -3.0f);
        EXPECT_EQ(a.GetSpeed(), 1.0f);
        EXPECT_EQ(b.GetSpeed(), 1.0f);
    }
    // Cycles end where the walk meets a gear it is already inside of: a one-way ring of three and a two-way pair.
    {
        SGearsGraphNet net({-1.0f, 0.0f, 0.0f, 0.0f}, 0);
        GearsGraphGear& main = net[0];
        GearsGraphGear& a = net[1];
        GearsGraphGear& b = net[2];
        GearsGraphGear& c = net[3];
        SGearsGraphNet::Mesh(main, a);
        SGearsGraphNet::Mesh(a, b);
        SGearsGraphNet::Mesh(b, c);
        SGearsGraphNet::Mesh(c, a);
        SGearsGraphNet::Mesh(c, main);
        main.DriveFromMain(true, nullptr);
        for (const GearsGraphGear* pGear : {&a, &b, &c})
            EXPECT_TRUE(pGear->IsPowered() && pGear->HasFixedPower());
        // c from b and b from a before they were set (0 counts as 1), a from the main gear.
        EXPECT_EQ(c.GetSpeed(), -1.0f);
        EXPECT_EQ(b.GetSpeed(), -1.0f);
        EXPECT_EQ(a.GetSpeed(), 1.0f);
        // The later drives keep a visited list of their own.
        main.Drive(true);
        EXPECT_EQ(a.GetSpeed(), 1.0f);
        EXPECT_EQ(b.GetSpeed(), -1.0f);
        EXPECT_EQ(c.GetSpeed(), 1.0f);
    }
}

TEST(MiniGameGearsGraph, LinksDriveTheNewNeighbourAndMeshedLinksStay)
{
    SGearsGraphNet net({-1.0f, 0.0f, 0.0f, 0.0f}, 0);
    GearsGraphGear& main = net[0];
    GearsGraphGear& a = net[1];
    GearsGraphGear& b = net[2];
    GearsGraphGear& c = net[3];
    ASSERT_TRUE(main.IsPowered());
    SGearsGraphNet::Neighbour(a, b);
    // A loud link drives the new neighbour with this gear's power first.
    main.Link(&a, false);
    EXPECT_TRUE(a.IsPowered() && b.IsPowered());
    EXPECT_EQ(b.GetSpeed(), -1.0f);
    main.Link(&a, false);
    EXPECT_EQ(main.GetNeighbours().size(), 1u);
    // Meshed directly or through a chain of meshed links; links are one-way.
    SGearsGraphNet::Mesh(a, b);
    SGearsGraphNet::Mesh(b, c);
    EXPECT_TRUE(a.IsMeshedWith(&b));
    EXPECT_TRUE(a.IsMeshedWith(&c));
    EXPECT_FALSE(c.IsMeshedWith(&a));
    EXPECT_FALSE(main.IsMeshedWith(&a));
    a.Unlink(&b);
    EXPECT_TRUE(a.HasNeighbour(&b));
    main.Unlink(&a);
    EXPECT_FALSE(main.HasNeighbour(&a));
}

TEST(MiniGameGearsGraph, TheSearchForFixedPowerEndsOnLoopsOfBelts)
{
    SGearsGraphNet net({0.0f, 0.0f, 0.0f, 0.0f}, 3);
    GearsGraphGear& a = net[0];
    GearsGraphGear& b = net[1];
    GearsGraphGear& c = net[2];
    GearsGraphGear& fixed = net[3];
    ASSERT_TRUE(fixed.HasFixedPower());
    net.Belt(a, b);
    net.Belt(b, c);
    net.Belt(c, a);
    EXPECT_FALSE(a.ReachesFixedPower());
    SGearsGraphNet::Neighbour(c, fixed);
    EXPECT_TRUE(a.ReachesFixedPower());
    EXPECT_FALSE(fixed.ReachesFixedPower());
}

TEST(MiniGameGearsGraph, BeltsLinkBothWaysCopyTheSpeedFromThePoweredSideAndUnlinkOnlyTheirOwn)
{
    // The side that reaches fixed power gives its speed, unnegated, whichever end it is.
    for (const bool bFirstPowered : {true, false}) {
        SGearsGraphNet net({0.0f, bFirstPowered ? 4.0f : 0.0f, bFirstPowered ? 0.0f : -6.0f}, 0);
        GearsGraphGear& source = net[0];
        ASSERT_TRUE(source.HasFixedPower());
        GearsGraphGear& first = net[1];
        GearsGraphGear& second = net[2];
        SGearsGraphNet::Neighbour(bFirstPowered ? first : second, source);
        GearsGraphBelt& belt = net.Belt(first, second);
        EXPECT_TRUE(first.HasNeighbour(&second) && second.HasNeighbour(&first));
        EXPECT_EQ(belt.GetGear(0), &first);
        EXPECT_EQ(belt.GetGear(1), &second);
        EXPECT_EQ(belt.GetGear(2), nullptr);
        if (bFirstPowered)
            EXPECT_EQ(second.GetSpeed(), 4.0f);
        else
            EXPECT_EQ(first.GetSpeed(), -6.0f);
    }
    SGearsGraphNet net({0.0f, 0.0f, 0.0f, 0.0f});
    GearsGraphGear& a = net[0];
    GearsGraphGear& b = net[1];
    GearsGraphGear& c = net[2];
    GearsGraphGear& d = net[3];
    GearsGraphBelt& one = net.Belt(a, b);
    GearsGraphBelt& two = net.Belt(b, a);
    EXPECT_TRUE(a.IsBeltLinked(&b) && b.IsBeltLinked(&a));
    // A pair also joined by another belt keeps its link.
    one.Detach();
    EXPECT_TRUE(a.HasNeighbour(&b) && b.HasNeighbour(&a));
    EXPECT_EQ(one.GetGear(0), nullptr);
    two.Reset();
    EXPECT_FALSE(a.HasNeighbour(&b) || b.HasNeighbour(&a));
    EXPECT_TRUE(a.GetBelts().empty() && b.GetBelts().empty());
    // Meshed links survive the belt.
    SGearsGraphNet::Mesh(c, d);
    GearsGraphBelt& three = net.Belt(c, d);
    three.Detach();
    EXPECT_TRUE(c.HasNeighbour(&d));
    EXPECT_FALSE(d.HasNeighbour(&c));
    // A belt taken off its only gear leaves it, so the gear does not count the belt's next gears as partners.
    GearsGraphBelt& half = *net.belts.emplace_back(new GearsGraphBelt());
    half.Attach(&a);
    half.Reset();
    EXPECT_TRUE(a.GetBelts().empty());
    half.Attach(&b);
    half.Attach(&c);
    EXPECT_FALSE(a.IsBeltLinked(&b));
}

TEST(MiniGameGearsGraph, ATrainJamsOnMeshedGearsTurningAlikeOrBeltedGearsTurningApart)
{
    enum EKind { MESHED, BELTED, BARE };
    const struct {
        const char* pCase;
        EKind kind;
        float fSpeed;
        float fNeighbour;
        bool bJammed;
    } cases[] = {
        {"meshed, the same way", MESHED, -1.0f, -1.0f, true},
        {"meshed, opposite ways", MESHED, -1.0f, 1.0f, false},
        {"belted, opposite ways", BELTED, -1.0f, 1.0f, true},
        {"belted, the same way", BELTED, 2.0f, 2.0f, false},
        {"a bare link, the same way", BARE, 1.0f, 1.0f, false},
    };
    for (const auto& c : cases) {
        // The pair sits one gear down the train, so the search has to walk to it. The main gear turns against its
        // own neighbour, so that only the pair can jam.
        SGearsGraphNet net({-c.fSpeed, c.fSpeed, c.fNeighbour});
        GearsGraphGear& main = net[0];
        GearsGraphGear& gear = net[1];
        GearsGraphGear& neighbour = net[2];
        SGearsGraphNet::Mesh(main, gear);
        if (c.kind == MESHED)
            SGearsGraphNet::Mesh(gear, neighbour);
        else if (c.kind == BELTED)
            net.Belt(gear, neighbour);
        else
            SGearsGraphNet::Neighbour(gear, neighbour);
        ASSERT_EQ(main.GetSpeed(), -c.fSpeed) << c.pCase;
        ASSERT_EQ(gear.GetSpeed(), c.fSpeed) << c.pCase;
        ASSERT_EQ(neighbour.GetSpeed(), c.fNeighbour) << c.pCase;
        EXPECT_EQ(main.IsJammed(), c.bJammed) << c.pCase;
        EXPECT_EQ(gear.IsJammed(), c.bJammed) << c.pCase;
    }
    // A ring of belts turning alike ends the search without a jam; one gear turning otherwise jams it.
    for (const float fLast : {2.0f, -2.0f}) {
        SGearsGraphNet net({2.0f, 2.0f, fLast});
        GearsGraphGear& a = net[0];
        GearsGraphGear& b = net[1];
        GearsGraphGear& c = net[2];
        net.Belt(a, b);
        net.Belt(b, c);
        net.Belt(c, a);
        ASSERT_EQ(c.GetSpeed(), fLast);
        EXPECT_EQ(a.IsJammed(), fLast != 2.0f) << fLast;
    }
}

}  // namespace
