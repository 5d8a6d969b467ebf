/*
 * Steps emitters through time and checks the particles themselves: how many are made, where they
 * start, how long they live and how they move. Move takes a time, a step, a position and an emit
 * flag, and makes and ages particles; Simulate is called on its own where a test needs one
 * movement step of existing ones. A life is given in ticks, 50 to a second. Particles are read
 * newest first, through Particles or by following m_pNext from m_pNewest.
 */
#include "sdk/particles/GlimParticle.h"
#include "sdk/particles/tests/GlimEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace GlimParticles;
using namespace TestSupport;
using namespace GlimTest;

TEST(GlimEmission, RateCarriesFractionsFromStepToStep)
{
    // Ten a second at steps of 0.05 s is half a particle per step, so dropping the fraction each
    // time would leave the count at 0. A life of 1000 ticks is 20 s, so none dies during the test.
    SEffect effect(OneLayer({{"Number", GlimConstant(10.0f)}, {"Life", GlimConstant(1000.0f)}}));
    std::vector<int32_t> counts;
    for (int step = 1; step <= 20; ++step) {
        effect.live->Move(0.05f * static_cast<float>(step), 0.05f, 0, 0, 0, 1);
        counts.push_back(effect.live->GetParticleCount());
    }
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[19], 10);
    EXPECT_TRUE(effect.live->HasParticles());
    effect.live->ClearParticles();
    EXPECT_FALSE(effect.live->HasParticles());
    EXPECT_EQ(effect.live->GetParticleCount(), 0);
}

TEST(GlimEmission, BurstEmitsOncePerPointUntilCleared)
{
    // The burst applies at each of the 3 points, giving 5 × 3 = 15. ClearParticles arms it again,
    // so the third Move makes another 15 instead of leaving 0.
    SGlimEmitter emitter = BurstOf(5);
    emitter.shapeType = 1;
    emitter.uniformPoints = true;
    emitter.pointsX = 3;
    SEffect effect(emitter);
    effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
    EXPECT_EQ(effect.live->GetParticleCount(), 15);
    effect.live->Move(0.05f, 0.05f, 0, 0, 0, 1);
    EXPECT_EQ(effect.live->GetParticleCount(), 15);
    effect.live->ClearParticles();
    effect.live->Move(0.1f, 0.05f, 0, 0, 0, 1);
    EXPECT_EQ(effect.live->GetParticleCount(), 15);
}

TEST(GlimEmission, AFirstMoveWithEmitOffSpendsTheBurst)
{
    SEffect effect(BurstOf(5));
    effect.live->Move(0.0f, 0.05f, 0, 0, 0, 0);
    // Had the Move above merely put the burst off, this step would be the one to show it.
    effect.live->Update(0.05f, 0.05f);
    EXPECT_EQ(effect.live->GetParticleCount(), 0);
}

TEST(GlimEmission, NoLifetimeMeansNoParticles)
{
    SEffect effect(OneLayer({{"Life", GlimConstant(0.0f)}, {"Number", GlimConstant(100.0f)}}));
    effect.live->Move(0.0f, 1.0f, 0, 0, 0, 1);
    EXPECT_EQ(effect.live->GetParticleCount(), 0);
}

TEST(GlimEmission, ASpawnCallbackDecidesWhereTheParticleStarts)
{
    SEffect effect(BurstOf(1));
    int nCalls = 0;
    effect.live->SetSpawnCallback(
        [](CGlimSpawnInfo* pInfo, void* pUser) {
            ++*static_cast<int*>(pUser);
            pInfo->m_fX = 7.0f;
            pInfo->m_fDirectionY = 1.0f;
            pInfo->m_fDirectionX = 0.0f;
            pInfo->m_fAngle = 2.0f;
            pInfo->m_fEmitterX = 3.0f;
        },
        &nCalls);
    effect.live->Move(0.0f, 0.05f, 1.0f, 0, 0, 1);
    ASSERT_EQ(nCalls, 1);
    const CGlimParticle& p = *effect.Particles().at(0);
    EXPECT_EQ(p.m_aPosition[0], 7.0f);
    // The offset is 7 − 1, measured from the x given to Move. The 3 written by the callback
    // reaches m_aEmitterPosition and leaves the offset alone.
    EXPECT_EQ(p.m_aOffset[0], 6.0f);  // from the emitter's own position
    EXPECT_EQ(p.m_aEmitterPosition[0], 3.0f);
    EXPECT_EQ(p.m_aDirection[1], 1.0f);
    EXPECT_EQ(p.m_fAngle, 2.0f);
}

TEST(GlimEmission, SpawnShapesPlaceAndAimParticles)
{
    struct SCase {
        const char* what;
        uint32_t shapeType, pointsX, pointsY;
        bool twoSided;
        uint32_t angleMode;
        int32_t angle;
        // Per particle, oldest first: x and y offsets, direction angle, quad angle.
        std::vector<std::array<float, 4>> expected;
    };
    // Slightly less than π/2 (1.570796). EXPECT_FLOAT_EQ allows just 4 units in the last place, so
    // an exact quarter turn would not match the quad angle.
    const float q = 1.57075f;
    // Points spread from edge to edge: 3 over a width of 100 stand at −50, 0 and 50, and a single
    // one stands at the left edge. A rectangle runs through x before y. Two sides emit twice per
    // point, 2 × 2 = 4 particles, turning the direction round but not the quad angle. Mode 0 adds
    // the layer's angle, in degrees, to the shape's.
    const SCase cases[] = {
        {"line of 3", 1, 3, 1, false, 0, 0, {{-50, 0, q, q}, {0, 0, q, q}, {50, 0, q, q}}},
        {"rectangle 2 x 2", 4, 2, 2, false, 0, 0, {{-5, -5, q, q}, {5, -5, q, q}, {-5, 5, q, q}, {5, 5, q, q}}},
        {"two-sided line", 1, 2, 1, true, 0, 0, {{-50, 0, q, q}, {-50, 0, -q, q}, {50, 0, q, q}, {50, 0, -q, q}}},
        {"fixed angle", 0, 1, 1, false, 2, 90, {{0, 0, 0, 90 * 0.0174533f}}},
        {"angle added", 1, 1, 1, false, 0, 90, {{-50, 0, q, q + 90 * 0.0174533f}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimEmitter emitter = BurstOf(1);
        emitter.shapeType = c.shapeType;
        emitter.uniformPoints = true;
        emitter.pointsX = c.pointsX;
        emitter.pointsY = c.pointsY;
        emitter.twoSided1 = c.twoSided;
        emitter.curves["ShapeWidth"] = GlimConstant(c.shapeType == 4 ? 10.0f : 100.0f);
        emitter.curves["ShapeHeight"] = GlimConstant(10.0f);
        emitter.layers[0].angleMode = c.angleMode;
        emitter.layers[0].angle = c.angle;
        SEffect effect(emitter);
        effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
        std::vector<CGlimParticle*> particles = effect.Particles();
        ASSERT_EQ(particles.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // The table lists the oldest first, so the index runs from the back: with 4 particles,
            // row 0 reads index 3.
            const CGlimParticle& p = *particles[particles.size() - 1 - i];
            // A negative third value stands for −(cos q, sin q), not for the angle −q. As q is not
            // quite π/2, cos q is about 0.00005, and the two readings of x differ by more than the
            // tolerance.
            const std::array<float, 4>& e = c.expected[i];
            EXPECT_NEAR(p.m_aOffset[0], e[0], 1e-3f) << i;
            EXPECT_NEAR(p.m_aOffset[1], e[1], 1e-3f) << i;
            // A flipped direction points the other way: compare the vector.
            EXPECT_NEAR(p.m_aDirection[0], e[2] < 0 ? -std::cos(-e[2]) : std::cos(e[2]), 1e-5f) << i;
            EXPECT_NEAR(p.m_aDirection[1], e[2] < 0 ? -std::sin(-e[2]) : std::sin(e[2]), 1e-5f) << i;
            EXPECT_FLOAT_EQ(p.m_fAngle, e[3]) << i;
        }
    }
}

// A burst times the emission points times the sub-emitters' bursts multiplies; a crafted file asking for more than
// any real effect makes gets the per-step cap, sub-emitters' particles counted with their root's.
TEST(GlimEmission, ParticlesMadePerStepStayWithinTheCap)
{
    struct SCase {
        const char* what;
        uint32_t burst;
        uint32_t points;
        // The burst of a sub-emitter started by every particle; 0 for none.
        uint32_t subBurst;
    };
    // The first case asks for 300 × 300 = 90000 particles from the root alone. The second asks for
    // 200 × 200 = 40000, whose sub-emitters want 80000 more.
    const SCase cases[] = {
        {"burst times points", 300, 300, 0},
        {"sub-emitters fill what the root left", 200, 200, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimEmitter emitter = BurstOf(c.burst, {{"Life", GlimConstant(1000.0f)}});
        emitter.shapeType = 1;
        emitter.uniformPoints = true;
        emitter.pointsX = c.points;
        if (c.subBurst != 0) {
            SGlimEmitter child = BurstOf(c.subBurst, {{"Life", GlimConstant(1000.0f)}});
            child.name = "Child";
            emitter.layers[0].subEmitters = {child};
        }
        SEffect effect(emitter);
        for (int step = 0; step < 2; ++step) {
            effect.live->Move(0.05f * static_cast<float>(step), 0.05f, 0, 0, 0, 1);
            // Sub-emitters' particles included; the bursts are spent in the first step, whole or cut at the cap.
            EXPECT_EQ(effect.live->GetParticleCount(), CGlimEmitter::kMaxParticlesPerStep) << "after step " << step;
            int32_t nBySubEmitters = 0;
            for (CGlimParticle* p = effect.Layer().m_pNewest; p; p = p->m_pNext)
                for (int32_t i = 0; i < p->m_nSubEmitterCount; ++i)
                    nBySubEmitters += p->m_pSubEmitters[i].m_pEmitter->GetParticleCount();
            // The root's burst is served first and the sub-emitters get exactly the rest, which is
            // 0 when the root alone reaches the cap.
            const int32_t nByRoot = static_cast<int32_t>(
                std::min<uint32_t>(c.burst * c.points, CGlimEmitter::kMaxParticlesPerStep));
            EXPECT_EQ(nBySubEmitters, CGlimEmitter::kMaxParticlesPerStep - nByRoot);
        }
    }
}

TEST(GlimLife, ImmortalParticlesKeepTheirLifeCurvesButAgeTheirColour)
{
    SGlimEmitter emitter = BurstOf(1, {{"Life", GlimConstant(10.0f)}, {"SizeOverLife", {{{0, 1}, {1, 3}}, false, std::nullopt}}});
    emitter.layers[0].flags |= kImmortal;
    emitter.layers[0].color.keys = {{0, 1, 1, 1, 1}, {1, 0, 0, 0, 1}};
    SEffect effect(emitter);
    // The size curve runs from 1 to 3, so following it to half the life would give a width of 2.
    // The immortal particle stays at 1 while its colour reaches 0.5.
    effect.live->Move(0.0f, 0.1f, 0, 0, 0, 1);
    effect.live->Move(0.1f, 0.1f, 0, 0, 0, 1);  // 5 ticks of 10
    const CGlimParticle& p = *effect.Particles().at(0);
    EXPECT_FLOAT_EQ(p.m_fWidth, 1.0f);
    EXPECT_FLOAT_EQ(p.m_aColor[0], 0.5f);
    effect.live->Move(10.0f, 0.1f, 0, 0, 0, 1);
    // Asserted before p is read again, because the reference is usable only while the particle
    // exists.
    ASSERT_EQ(effect.live->GetParticleCount(), 1);
    EXPECT_FLOAT_EQ(p.m_fWidth, 1.0f);
    EXPECT_TRUE(p.m_bFirstDeath);
    EXPECT_FLOAT_EQ(p.m_aColor[0], 0.0f);
}

TEST(GlimLife, ALifetimeOfZeroCountsAsOver)
{
    // A variation down to nothing: the lifetime is 0 or less.
    SGlimEmitter emitter = BurstOf(1, {{"Life", GlimConstant(0.0f)}, {"LifeVariation", GlimConstant(1.0f)}});
    // Red falls from 1 to 0 over the life, so 0 right after birth shows that the life counts as
    // complete, with no division by a zero lifetime. The particle still exists in that step and
    // goes with the next Move.
    emitter.layers[0].color.keys = {{0, 1, 1, 1, 1}, {1, 0, 0, 0, 1}};
    SEffect effect(emitter);
    effect.live->Move(0.0f, 0.1f, 0, 0, 0, 1);
    const CGlimParticle& p = *effect.Particles().at(0);
    EXPECT_FALSE(p.m_bFirstDeath);
    EXPECT_FLOAT_EQ(p.m_aColor[0], 0.0f);
    effect.live->Move(0.1f, 0.1f, 0, 0, 0, 1);
    EXPECT_EQ(effect.live->GetParticleCount(), 0);
}

TEST(GlimLife, DeadParticlesWaitForTheirSubEmitters)
{
    struct SCase {
        const char* what;
        uint32_t spawnAt;
        // Whether the sub-emitter emits one long-lived particle.
        bool childEmits;
        // Particles of the parent layer after Moves at 0, 0.12, 0.16 and 0.3 s.
        std::array<int32_t, 4> counts;
    };
    const SCase cases[] = {
        // Dead at 0.12; the empty sub-emitter started at birth is old enough at 0.16.
        {"empty, from birth", 0, false, {1, 1, 0, 0}},
        // Started at the death (0.12), it holds the particle until 0.22.
        {"empty, from death", 1, false, {1, 1, 1, 0}},
        {"emitting, from birth", 0, true, {1, 1, 1, 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimEmitter child = BurstOf(1, {{"Life", GlimConstant(c.childEmits ? 1000.0f : 0.0f)}});
        child.name = "Child";
        child.spawnAt = c.spawnAt;
        SGlimEmitter emitter = BurstOf(1, {{"Life", GlimConstant(5.0f)}});
        emitter.layers[0].subEmitters = {child};
        SEffect effect(emitter);
        // A life of 5 ticks ends at 0.1 s, before the second Move. An empty sub-emitter is waited
        // for until it is 0.1 s old, so one started at 0.12 still holds its particle at 0.16 but
        // not at 0.3.
        const float times[] = {0.0f, 0.12f, 0.16f, 0.3f};
        for (size_t i = 0; i < 4; ++i) {
            // Age follows the time, not the step: going from 0 to 0.12 adds 6 ticks although the
            // step is 0.04 s.
            effect.live->Move(times[i], 0.04f, 0, 0, 0, 1);
            EXPECT_EQ(effect.Layer().m_nParticleCount, c.counts[i]) << "at " << times[i];
            if (i == 1 && effect.Layer().m_pNewest) {
                EXPECT_EQ(effect.Layer().m_pNewest->m_nSubEmitterCount, 1);
            }
        }
    }
}

TEST(GlimMotion, SpeedZoomAndGravityMoveTheParticle)
{
    struct SCase {
        const char* what;
        float velocity, weight, zoom;
        std::array<float, 2> expected;
    };
    // One step of 0.1 s at speed 50 covers 5 units, and the zoom multiplies that distance. Weight
    // moves nothing without speed, so the third row stays put.
    const SCase cases[] = {
        {"speed 50 along +x", 50, 0, 1, {5, 0}},
        {"zoom 2 doubles the way", 50, 0, 2, {10, 0}},
        {"no speed, no fall", 0, 1, 1, {0, 0}},
        // Gravity turns the direction down: 25 × 5 ticks × weight 0.01 = 1.25 before the step moves.
        {"speed 10 falls", 10, 0.01f, 1, {1, 1.25f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimEmitter emitter =
            BurstOf(1, {{"Velocity", GlimConstant(c.velocity)}, {"Weight", GlimConstant(c.weight)}});
        emitter.curves["Zoom"] = GlimConstant(c.zoom);
        SEffect effect(emitter);
        effect.live->Move(0.0f, 0.1f, 0, 0, 0, 1);
        // Move leaves the new particle at its birth point, so the expected places come from this
        // single step.
        effect.live->Simulate(0.0f, 0.1f);
        const CGlimParticle& p = *effect.Particles().at(0);
        EXPECT_NEAR(p.m_aPosition[0], c.expected[0], 1e-4f);
        EXPECT_NEAR(p.m_aPosition[1], c.expected[1], 1e-4f);
    }
}

TEST(GlimMotion, AttractionAndOrbitWorkAroundTheBirthPoint)
{
    for (uint32_t nMode : {1u, 0u}) {
        SGlimEmitter emitter = BurstOf(1);
        emitter.layers[0].orientationMode = nMode;
        SEffect effect(emitter);
        effect.live->Move(0.0f, 0.5f, 2, 3, 0, 1);
        CGlimParticle& p = *effect.Particles().at(0);
        p.m_aPosition[0] = 12.0f;
        p.m_fAttraction = 1.0f;
        // The particle stands 10 to the right of its birth point (2, 3). Attraction 1 over 0.5 s
        // takes away half of that: 12 − 10 × 0.5 = 7.
        effect.live->Simulate(0.0f, 0.5f);
        EXPECT_FLOAT_EQ(p.m_aPosition[0], 7.0f);
        EXPECT_FLOAT_EQ(p.m_aPosition[1], 3.0f);

        // Attraction goes off so that the orbit acts alone. It turns the offset (5, 0) into (0,
        // 5), which is (2, 8) around the birth point.
        p.m_fAttraction = 0.0f;
        p.m_fOrbit = 3.14159265f;
        const float fAngle = p.m_fAngle;
        effect.live->Simulate(0.0f, 0.5f);  // a quarter turn counter-clockwise
        EXPECT_NEAR(p.m_aPosition[0], 2.0f, 1e-4f);
        EXPECT_NEAR(p.m_aPosition[1], 8.0f, 1e-4f);
        // Mode 1 keeps the quad's angle while it circles; mode 0 turns the quad by the same π/2.
        EXPECT_FLOAT_EQ(p.m_fAngle, nMode == 1 ? fAngle : fAngle + 3.14159265f * 0.5f) << nMode;
    }
}

TEST(GlimMotion, DeflectorsTakeTheEarliestHitAndGiveUpAfter32)
{
    SEffect effect(BurstOf(1, {{"Velocity", GlimConstant(10.0f)}}));
    effect.live->Move(0.0f, 0.1f, 0, 0, 0, 1);
    CGlimParticle& p = *effect.Particles().at(0);

    CScriptedGlimDeflector first;
    CScriptedGlimDeflector second;
    effect.live->AddDeflector(&first);
    effect.live->AddDeflector(&second);
    // Both always hit at once: the first wins the tie, then they alternate until the step is given up.
    first.newPosition = {1, 0, 0};
    second.newPosition = {2, 0, 0};
    effect.live->Simulate(0.0f, 0.1f);
    // The counts fit 32 impacts. Both deflectors are asked for the first one, then just the one
    // not hit last: 2 + 31 = 33 calls. The second is asked at impacts 1, 2, 4 and so on to 32,
    // which is 17, and it also gives the last position.
    EXPECT_EQ(first.calls + second.calls, 33);
    EXPECT_EQ(second.calls, 17);
    EXPECT_EQ(p.m_aPosition[0], 2.0f);

    struct SCase {
        const char* what;
        float firstTime, secondTime, expectedX;
    };
    const SCase cases[] = {{"earliest wins", 0.05f, 0.02f, 2.0f}, {"first wins a tie", 0.02f, 0.02f, 1.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning in place clears the counts but keeps the addresses the emitter was given, so
        // the deflectors need not be added again.
        first = {};
        second = {};
        first.hitsLeft = second.hitsLeft = 1;
        first.impactTime = c.firstTime;
        second.impactTime = c.secondTime;
        first.newPosition = {1, 0, 0};
        second.newPosition = {2, 0, 0};
        effect.live->Simulate(0.0f, 0.1f);
        // The impact leaves no velocity, so the rest of the step does not move it.
        EXPECT_EQ(p.m_aPosition[0], c.expectedX);
        EXPECT_EQ(first.indices.at(0), 0);
    }
}
