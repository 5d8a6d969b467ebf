// The gear graph of the gears and belts mini-game on gears built by hand, without a place: the speed rule, the drive
// from the main gear (trees, shared gears and cycles), belts linking and unlinking, the power search and the jam.

#include "game/minigames/MiniGameGears.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GearsGraphGear = CMiniGameGears::CGear;
using GearsGraphBelt = CMiniGameGears::CBelt;

// A set of hand-built gears that keeps them alive; links are made on the gears directly.
struct SGearsGraphNet {
    std::vector<Engine::CRefPtr<GearsGraphGear>> gears;
    std::vector<Engine::CRefPtr<GearsGraphBelt>> belts;

    GearsGraphGear& Add(float fSpeed = 0.0f)
    {
        gears.emplace_back(new GearsGraphGear());
        gears.back()->m_fSpeed = fSpeed;
        return *gears.back();
    }
    // A one-way neighbour link, as a belt half or a bare link gives.
    static void Neighbour(GearsGraphGear& from, GearsGraphGear& to) { from.m_neighbours.emplace_back(&to); }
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
        SGearsGraphNet net;
        GearsGraphGear& driver = net.Add(c.fDriver);
        GearsGraphGear& gear = net.Add(7.0f);
        GearsGraphGear& partner = net.Add(c.fPartner);
        partner.m_bPowered = c.bPartnerPowered;
        net.Belt(partner, gear);
        gear.TakeSpeedFrom(driver);
        EXPECT_EQ(gear.m_fSpeed, c.fExpected) << c.pCase;
    }
    // The second gear of a belt reads its first, too; SetSpeedFrom keeps or negates a speed without a partner.
    SGearsGraphNet net;
    GearsGraphGear& first = net.Add(5.0f);
    GearsGraphGear& second = net.Add();
    first.m_bPowered = true;
    GearsGraphGear& loose = net.Add();
    net.Belt(first, second);
    EXPECT_EQ(second.BeltSpeed(), 5.0f);
    EXPECT_EQ(first.BeltSpeed(), 0.0f);
    second.m_bPowered = true;
    second.m_fSpeed = -2.0f;
    EXPECT_EQ(first.BeltSpeed(), -2.0f);
    loose.SetSpeedFrom(0.0f, true);
    EXPECT_EQ(loose.m_fSpeed, -1.0f);
    loose.SetSpeedFrom(3.0f, false);
    EXPECT_EQ(loose.m_fSpeed, 3.0f);
}

TEST(MiniGameGearsGraph, TheDriveFromTheMainGearPowersAndFixesWhatItReaches)
{
    // A chain: each gear turns against the one before it, and a neighbour's own neighbours take their speeds from
    // the neighbour's speed before it was set.
    {
        SGearsGraphNet net;
        GearsGraphGear& main = net.Add(-1.0f);
        GearsGraphGear& a = net.Add(5.0f);
        GearsGraphGear& b = net.Add();
        GearsGraphGear& apart = net.Add(3.0f);
        SGearsGraphNet::Mesh(main, a);
        SGearsGraphNet::Mesh(a, b);
        main.DriveFromMain(true, nullptr);
        EXPECT_EQ(a.m_fSpeed, 1.0f);
        EXPECT_EQ(b.m_fSpeed, -5.0f);
        for (const GearsGraphGear* pGear : {&main, &a, &b})
            EXPECT_TRUE(pGear->m_bPowered && pGear->m_bFixedPower);
        EXPECT_FALSE(apart.m_bPowered || apart.m_bFixedPower);
        EXPECT_EQ(apart.m_fSpeed, 3.0f);
        // A later drive cannot take the power of fixed gears.
        main.Drive(false);
        EXPECT_TRUE(a.m_bPowered && b.m_bPowered);
    }
    // A gear shared by two branches is reached by both; the last one sets its speed.
    {
        SGearsGraphNet net;
        GearsGraphGear& main = net.Add(-1.0f);
        GearsGraphGear& a = net.Add();
        GearsGraphGear& b = net.Add(3.0f);
        GearsGraphGear& shared = net.Add();
        SGearsGraphNet::Mesh(main, a);
        SGearsGraphNet::Mesh(main, b);
        SGearsGraphNet::Mesh(a, shared);
        SGearsGraphNet::Mesh(b, shared);
        main.DriveFromMain(true, nullptr);
        EXPECT_EQ(shared.m_fSpeed, -3.0f);
        EXPECT_EQ(a.m_fSpeed, 1.0f);
        EXPECT_EQ(b.m_fSpeed, 1.0f);
    }
    // Cycles end where the walk meets a gear it is already inside of: a one-way ring of three and a two-way pair.
    {
        SGearsGraphNet net;
        GearsGraphGear& main = net.Add(-1.0f);
        GearsGraphGear& a = net.Add();
        GearsGraphGear& b = net.Add();
        GearsGraphGear& c = net.Add();
        SGearsGraphNet::Mesh(main, a);
        SGearsGraphNet::Mesh(a, b);
        SGearsGraphNet::Mesh(b, c);
        SGearsGraphNet::Mesh(c, a);
        SGearsGraphNet::Mesh(c, main);
        main.DriveFromMain(true, nullptr);
        for (const GearsGraphGear* pGear : {&a, &b, &c})
            EXPECT_TRUE(pGear->m_bPowered && pGear->m_bFixedPower);
        // c from b and b from a before they were set (0 counts as 1), a from the main gear.
        EXPECT_EQ(c.m_fSpeed, -1.0f);
        EXPECT_EQ(b.m_fSpeed, -1.0f);
        EXPECT_EQ(a.m_fSpeed, 1.0f);
        // The later drives keep a visited list of their own.
        main.Drive(true);
        EXPECT_EQ(a.m_fSpeed, 1.0f);
        EXPECT_EQ(b.m_fSpeed, -1.0f);
        EXPECT_EQ(c.m_fSpeed, 1.0f);
    }
}

TEST(MiniGameGearsGraph, LinksDriveTheNewNeighbourAndMeshedLinksStay)
{
    SGearsGraphNet net;
    GearsGraphGear& main = net.Add(-1.0f);
    GearsGraphGear& a = net.Add();
    GearsGraphGear& b = net.Add();
    GearsGraphGear& c = net.Add();
    main.m_bPowered = true;
    SGearsGraphNet::Neighbour(a, b);
    // A loud link drives the new neighbour with this gear's power first.
    main.Link(&a, false);
    EXPECT_TRUE(a.m_bPowered && b.m_bPowered);
    EXPECT_EQ(b.m_fSpeed, -1.0f);
    main.Link(&a, false);
    EXPECT_EQ(main.m_neighbours.size(), 1u);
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
    SGearsGraphNet net;
    GearsGraphGear& a = net.Add();
    GearsGraphGear& b = net.Add();
    GearsGraphGear& c = net.Add();
    GearsGraphGear& fixed = net.Add();
    fixed.m_bFixedPower = true;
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
        SGearsGraphNet net;
        GearsGraphGear& source = net.Add();
        source.m_bFixedPower = true;
        GearsGraphGear& first = net.Add(bFirstPowered ? 4.0f : 0.0f);
        GearsGraphGear& second = net.Add(bFirstPowered ? 0.0f : -6.0f);
        SGearsGraphNet::Neighbour(bFirstPowered ? first : second, source);
        GearsGraphBelt& belt = net.Belt(first, second);
        EXPECT_TRUE(first.HasNeighbour(&second) && second.HasNeighbour(&first));
        EXPECT_EQ(belt.GetGear(0), &first);
        EXPECT_EQ(belt.GetGear(1), &second);
        EXPECT_EQ(belt.GetGear(2), nullptr);
        if (bFirstPowered)
            EXPECT_EQ(second.m_fSpeed, 4.0f);
        else
            EXPECT_EQ(first.m_fSpeed, -6.0f);
    }
    SGearsGraphNet net;
    GearsGraphGear& a = net.Add();
    GearsGraphGear& b = net.Add();
    GearsGraphGear& c = net.Add();
    GearsGraphGear& d = net.Add();
    GearsGraphBelt& one = net.Belt(a, b);
    GearsGraphBelt& two = net.Belt(b, a);
    EXPECT_TRUE(a.IsBeltLinked(&b) && b.IsBeltLinked(&a));
    // A pair also joined by another belt keeps its link.
    one.Detach();
    EXPECT_TRUE(a.HasNeighbour(&b) && b.HasNeighbour(&a));
    EXPECT_EQ(one.GetGear(0), nullptr);
    two.Reset();
    EXPECT_FALSE(a.HasNeighbour(&b) || b.HasNeighbour(&a));
    EXPECT_TRUE(a.m_belts.empty() && b.m_belts.empty());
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
    EXPECT_TRUE(a.m_belts.empty());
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
        // The pair sits one gear down the train, so the search has to walk to it.
        SGearsGraphNet net;
        GearsGraphGear& main = net.Add(1.0f);
        GearsGraphGear& gear = net.Add(c.fSpeed);
        GearsGraphGear& neighbour = net.Add(c.fNeighbour);
        SGearsGraphNet::Mesh(main, gear);
        if (c.kind == MESHED)
            SGearsGraphNet::Mesh(gear, neighbour);
        else if (c.kind == BELTED)
            net.Belt(gear, neighbour);
        else
            SGearsGraphNet::Neighbour(gear, neighbour);
        // The main gear turns against its own neighbour, so that only the pair can jam.
        main.m_fSpeed = -c.fSpeed;
        gear.m_fSpeed = c.fSpeed;
        neighbour.m_fSpeed = c.fNeighbour;
        EXPECT_EQ(main.IsJammed(), c.bJammed) << c.pCase;
        EXPECT_EQ(gear.IsJammed(), c.bJammed) << c.pCase;
    }
    // A ring of belts turning alike ends the search without a jam; one gear turning otherwise jams it.
    SGearsGraphNet net;
    GearsGraphGear& a = net.Add(2.0f);
    GearsGraphGear& b = net.Add(2.0f);
    GearsGraphGear& c = net.Add(2.0f);
    net.Belt(a, b);
    net.Belt(b, c);
    net.Belt(c, a);
    EXPECT_FALSE(a.IsJammed());
    c.m_fSpeed = -2.0f;
    EXPECT_TRUE(a.IsJammed());
}

}  // namespace
