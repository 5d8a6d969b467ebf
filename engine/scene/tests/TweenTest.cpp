#include "engine/scene/Tween.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::CTweenFloat;
using Engine::CTweenFloatAccelDecel;
using Engine::CTweenInterval;
using Engine::CTweenNode;

// A group that records what its children tell it.
class CTestTweenGroup : public CTweenNode {
    QV_CLASS_TYPE_NODE(CTestTweenGroup, CTweenNode)
public:
    using CTweenNode::CTweenNode;

    void OnChildAdded(CTweenNode* pChild) override { m_added.push_back(pChild); }
    void OnChildRemoved(CTweenNode* pChild) override { m_removed.push_back(pChild); }
    // The same child listed once more, as a caller that re-parents by hand might leave it.
    void ListAgain(CTweenNode* pChild) { m_Children.push_back(pChild); }

    std::vector<CTweenNode*> m_added;
    std::vector<CTweenNode*> m_removed;
};

// Linear easing, to see the blend itself.
class CLinearTween : public CTweenFloat {
public:
    using CTweenFloat::CTweenFloat;
    float Ease(double dProgress) override { return static_cast<float>(dProgress); }
};

template <class T, class... TArgs>
CRefPtr<T> New(TArgs&&... args)
{
    return CRefPtr<T>(new T(std::forward<TArgs>(args)...));
}

TEST(TweenTest, ANodeStartsOnItsParentsClock)
{
    CRefPtr<CTestTweenGroup> parent = New<CTestTweenGroup>(nullptr, 0.0);
    parent->Update(10, 0.5);
    CRefPtr<CTweenNode> child = New<CTweenNode>(parent, 2.0);
    EXPECT_EQ(child->m_dStartTime, 12.0);
    EXPECT_EQ(child->m_dCurrentTime, 10.0);
    EXPECT_EQ(child->m_dStep, 0.5);
    EXPECT_EQ(parent->GetChildren(), (std::vector<CTweenNode*>{child.Get()}));
    CRefPtr<CTweenNode> orphan = New<CTweenNode>(nullptr, 2.0);
    EXPECT_EQ(orphan->m_dStartTime, 2.0);
    EXPECT_EQ(orphan->m_dCurrentTime, 0.0);
    parent->Update(11, 1);
    EXPECT_EQ(child->m_dCurrentTime, 11.0);
}

TEST(TweenTest, ARelativeRootRunsItsOwnClock)
{
    CRefPtr<CTweenNode> root = New<CTweenNode>(nullptr, 0.0);
    root->m_bRelative = true;
    CRefPtr<CTweenNode> child = New<CTweenNode>(root, 0.0);
    root->Update(100, 0.25);
    root->Update(-7, 0.25);
    EXPECT_EQ(root->m_dCurrentTime, 0.5);
    EXPECT_EQ(root->m_dStep, 0.0);
    EXPECT_EQ(child->m_dCurrentTime, 0.5);
    EXPECT_EQ(child->m_dStep, 0.25);
}

TEST(TweenTest, ProgressAndValueOverTheInterval)
{
    CRefPtr<CTweenNode> root = New<CTweenNode>(nullptr, 0.0);
    CRefPtr<CLinearTween> tween = New<CLinearTween>(root, 2.0f, 6.0f, 4.0, 2.0);
    struct CCase {
        double dTime;
        double dProgress;
        float fValue;
        bool bRunning;
    };
    // Running from the start to the end, both included.
    const CCase cases[] = {{3, -0.5, 2, false},  {3.999, -0.0005, 2, false}, {4, 0, 2, true},
                           {5, 0.5, 4, true},    {6, 1, 6, true},            {6.001, 1.0005, 6, false},
                           {7, 1.5, 6, false}};
    for (const CCase& c : cases) {
        root->Update(c.dTime, 0);
        EXPECT_NEAR(tween->GetProgress(), c.dProgress, 1e-9) << c.dTime;
        EXPECT_EQ(tween->GetValue(), c.fValue) << c.dTime;
        EXPECT_EQ(tween->IsRunning(), c.bRunning) << c.dTime;
    }
    // No duration: progress 0, the eased start while the clock is at the start, the end value after it.
    CRefPtr<CLinearTween> instant = New<CLinearTween>(root, 2.0f, 6.0f, 1.0, 0.0);
    root->Update(8, 0);
    EXPECT_EQ(instant->m_dStartTime, 8.0);
    EXPECT_EQ(instant->GetProgress(), 0.0);
    EXPECT_EQ(instant->GetValue(), 2.0f);
    root->Update(8.5, 0);
    EXPECT_EQ(instant->GetProgress(), 0.0);
    EXPECT_EQ(instant->GetValue(), 6.0f);
}

TEST(TweenTest, AccelDecelEase)
{
    struct CCase {
        double t;
        double dAccel;
        double dDecel;
        double dExpected;
    };
    const CCase cases[] = {
        {0.25, 1, 1, 2 * 0.25 * 0.25}, {0.5, 1, 1, 0.5},  {0.75, 1, 1, 1 - 2 * 0.25 * 0.25},
        {0.3, 0, 0, 0.3},              {1, 0.3, 0, 1},     {0, 0.3, 0.2, 0},
        {1, 0.3, 0.2, 1},              {0.5, 0.3, 0.2, 0.7 / 1.5},
        {0.1, 0.3, 0.2, 0.01 / 1.5 / 0.3}, {0.9, 0.3, 0.2, 1 - 0.01 / 1.5 / 0.2}, {0.5, 3, 1, 0.25 / 0.75},
    };
    for (const CCase& c : cases)
        EXPECT_NEAR(Engine::AccelDecelEase(c.t, c.dAccel, c.dDecel), c.dExpected, 1e-12)
            << c.t << " " << c.dAccel << " " << c.dDecel;
    // The pieces meet without jumps.
    for (double a : {0.2, 0.5}) {
        const double d = 0.3;
        EXPECT_NEAR(Engine::AccelDecelEase(a - 1e-9, a, d), Engine::AccelDecelEase(a, a, d), 1e-8);
        EXPECT_NEAR(Engine::AccelDecelEase(1 - d - 1e-9, a, d), Engine::AccelDecelEase(1 - d, a, d), 1e-8);
    }
    CRefPtr<CTweenNode> root = New<CTweenNode>(nullptr, 0.0);
    CRefPtr<CTweenFloatAccelDecel> fade = New<CTweenFloatAccelDecel>(root, 0.0f, 1.0f, 0.0, 0.5, 1.0, 1.0);
    root->Update(0.125, 0);
    EXPECT_FLOAT_EQ(fade->GetValue(), 0.125f);
}

TEST(TweenTest, FloatTweensTellTheirParentAndChildrenLeaveOnDestruction)
{
    CRefPtr<CTestTweenGroup> group = New<CTestTweenGroup>(nullptr, 0.0);
    CRefPtr<CTweenNode> plain = New<CTweenNode>(group, 0.0);
    CRefPtr<CTweenInterval> interval = New<CTweenInterval>(group, 0.0, 1.0);
    EXPECT_TRUE(group->m_added.empty());
    CRefPtr<CLinearTween> tween = New<CLinearTween>(group, 0.0f, 1.0f, 0.0, 1.0);
    EXPECT_EQ(group->m_added, (std::vector<CTweenNode*>{tween.Get()}));

    CTweenNode* pTween = tween.Get();
    group->ListAgain(pTween);
    EXPECT_EQ(group->GetChildren().size(), 4u);
    tween = nullptr;
    EXPECT_EQ(group->m_removed, (std::vector<CTweenNode*>{pTween}));
    // Only the first entry goes; the stale second one stays as it was.
    EXPECT_EQ(group->GetChildren(), (std::vector<CTweenNode*>{plain.Get(), interval.Get(), pTween}));

    // A child keeps its parent alive.
    CTestTweenGroup* pGroup = group.Get();
    group = nullptr;
    EXPECT_EQ(plain->GetParent(), pGroup);
    EXPECT_EQ(pGroup->GetChildren().size(), 3u);
    interval = nullptr;
    EXPECT_EQ(pGroup->m_removed.size(), 2u);
    plain = nullptr;
}

}  // namespace
