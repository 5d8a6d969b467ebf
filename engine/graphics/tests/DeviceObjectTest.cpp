/*
 * Tests how the device object registry invalidates and restores its objects, and what hardware
 * textures, render targets and type nodes add to that. Objects enter the registry through their
 * base constructor and leave it on destruction. The fakes need no graphics device: some write each
 * call into a shared journal, so a test can compare the exact order of events, and others only
 * keep flags and sizes. The journal is held by reference, so it has to be declared before the
 * objects that write to it.
 */
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/DeviceObjectManager.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using TestSupport::CLogCapture;

namespace {

// A device object that writes what happens to it into a shared journal.
class CJournalObject : public CDeviceObject {
public:
    CJournalObject(CDeviceObjectManager& registry, std::vector<std::string>& journal, std::string name,
                   uint8_t nPass = kRestorePassContent)
        : CDeviceObject(nullptr, &registry), m_journal(journal), m_name(std::move(name))
    {
        // Set after the base constructor has registered the object, which is early enough because
        // the registry looks at it only when a restore pass runs.
        m_nRestorePass = nPass;
    }
    // Journals its own end, so tests can see exactly when the last reference went.
    ~CJournalObject() override { m_journal.push_back("~" + m_name); }

    void Invalidate(bool bLost) override
    {
        // Written before the callback runs, so that whatever the callback releases appears after
        // this entry.
        m_journal.push_back(m_name + (bLost ? ".lost" : ".invalidate"));
        if (m_onInvalidate)
            m_onInvalidate();
    }
    void Restore() override
    {
        // Written before the throw, so a failed attempt is still on record.
        m_journal.push_back(m_name + ".restore");
        if (m_bThrowOnRestore)
            throw std::runtime_error("restore failed");
    }

    std::vector<std::string>& m_journal;
    std::string m_name;
    std::function<void()> m_onInvalidate;
    bool m_bThrowOnRestore = false;
};

// A hardware texture with a device texture that is only a flag.
class CFakeTexture : public CHardwareTexture {
public:
    explicit CFakeTexture(CDeviceObjectManager& registry) : CHardwareTexture(nullptr, &registry) {}

    void Invalidate(bool) override { ReleaseTexture(); }
    // Needs a source bitmap in m_Desc, so Create must have come first. The memory is counted at 4
    // bytes per pixel: a 4 x 2 source gives 32.
    void Restore() override
    {
        m_bCreated = true;
        m_nVideoMemory = static_cast<uint32_t>(m_Desc.m_pSource->m_Width * m_Desc.m_pSource->m_Height * 4);
        ++m_nRestores;
    }
    void UpdateFromBitmap(const Geometry::CIntRect&, bool) override {}
    // Drops only the pretend texture; m_Desc stays, which is what lets a later Restore build it
    // again.
    void ReleaseTexture() override
    {
        m_bCreated = false;
        m_nVideoMemory = 0;
    }
    bool IsCreated() const override { return m_bCreated; }
    uintptr_t GetNativeHandle() const override { return m_bCreated ? 1 : 0; }

    bool m_bCreated = false;
    int m_nRestores = 0;
};

// Fills in the abstract calls only; what is tested is the base class with 6 indices of 32 bits.
class CFakeIndexBuffer : public CIndexBuffer {
public:
    explicit CFakeIndexBuffer(CDeviceObjectManager& registry) : CIndexBuffer(nullptr, &registry, 6, kIndex32, false) {}
    int32_t Lock(uint32_t, uint32_t, bool) override { return 0; }
    void Unlock() override {}
    void* GetData() override { return nullptr; }
};

// Sets the sizes the way a real target would, with a square texture whose side comes from
// TextureSideFor, but allocates nothing.
class CFakeRenderTarget : public CRenderTarget {
public:
    explicit CFakeRenderTarget(CDeviceObjectManager& registry) : CRenderTarget(nullptr, &registry) {}
    bool Create(int32_t nWidth, int32_t nHeight, CRefPtr<CReferenced>) override
    {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        m_nTextureWidth = m_nTextureHeight = TextureSideFor(nWidth, nHeight);
        return true;
    }
    void SaveImage() override {}
    void CopyFromBackBuffer() override {}
};

// The application around the restore step, journalling what it is asked.
class CJournalHost : public IDeviceRestoreHost {
public:
    explicit CJournalHost(std::vector<std::string>& journal) : m_journal(journal) {}
    void RestoreParticleObjects() override { m_journal.push_back("particles"); }
    // The two questions are answered from flags and leave no journal entry, so expected journals
    // list actions only.
    bool IsInLoadingRun() const override { return m_bLoading; }
    void SetRestorePending() override { m_journal.push_back("pending"); }
    bool HasCurrentState() const override { return m_bHasState; }
    void OnDeviceRestored() override { m_journal.push_back("hook"); }

    std::vector<std::string>& m_journal;
    bool m_bLoading = false;
    bool m_bHasState = true;
};

using Journal = std::vector<std::string>;

}  // namespace

// Invalidation reaches all objects in the order they were registered, whatever their pass, while
// RestoreAll skips those of the other pass. Running pass 1 first shows that the number decides and
// not the registration order.
TEST(DeviceObjectTest, PassesVisitRegisteredObjectsInOrderAndRestoreOnlyTheirPass)
{
    CDeviceObjectManager registry;
    Journal journal;
    CRefPtr<CJournalObject> a(new CJournalObject(registry, journal, "a"));
    CRefPtr<CJournalObject> b(new CJournalObject(registry, journal, "b", CDeviceObject::kRestorePassRenderer));
    CRefPtr<CJournalObject> c(new CJournalObject(registry, journal, "c"));
    ASSERT_EQ(registry.GetCount(), 3);

    registry.InvalidateAll(true);
    registry.InvalidateAll(false);
    registry.RestoreAll(1);
    registry.RestoreAll(0);
    EXPECT_EQ(journal, (Journal{"a.lost", "b.lost", "c.lost", "a.invalidate", "b.invalidate", "c.invalidate",
                                "b.restore", "a.restore", "c.restore"}));
    // The passes leave the counts as they found them.
    EXPECT_EQ(a->GetRefCount(), 1);
}

// Removal closes the gap and keeps the order: without b, c moves to index 1 and d to 2.
TEST(DeviceObjectTest, DestroyedObjectLeavesTheRegistryAndLaterObjectsAreVisitedOnce)
{
    CDeviceObjectManager registry;
    Journal journal;
    CRefPtr<CJournalObject> a(new CJournalObject(registry, journal, "a"));
    CRefPtr<CJournalObject> b(new CJournalObject(registry, journal, "b"));
    CRefPtr<CJournalObject> c(new CJournalObject(registry, journal, "c"));
    CRefPtr<CJournalObject> d(new CJournalObject(registry, journal, "d"));

    b = nullptr;
    ASSERT_EQ(registry.GetCount(), 3);
    EXPECT_EQ(registry.GetAt(1), c.Get());
    EXPECT_EQ(registry.GetAt(2), d.Get());
    // Removing something never registered changes nothing.
    CJournalObject* pStray = a.Get();
    // Takes the object out of the list without destroying it, as the pointer a still holds it; the
    // second call finds nothing to remove.
    registry.Remove(pStray);
    registry.Remove(pStray);
    EXPECT_EQ(registry.GetCount(), 2);
    // Added again at the end, so a is now visited after c and d.
    registry.Add(pStray);

    journal.clear();
    registry.RestoreAll(0);
    EXPECT_EQ(journal, (Journal{"c.restore", "d.restore", "a.restore"}));
}

// Releases objects from inside a running pass, the case where a plain loop over indices would go
// wrong.
TEST(DeviceObjectTest, ObjectsReleasedDuringAPassAreNeitherUsedAfterFreeNorVisitedTwice)
{
    CDeviceObjectManager registry;
    Journal journal;
    CRefPtr<CJournalObject> a(new CJournalObject(registry, journal, "a"));
    CRefPtr<CJournalObject> b(new CJournalObject(registry, journal, "b"));
    CRefPtr<CJournalObject> c(new CJournalObject(registry, journal, "c"));
    // a's owner lets go of a, and of the object after it, from inside a's own invalidate.
    a->m_onInvalidate = [&] {
        // The pass holds its own reference, so a survives this line and the callback stored in it
        // can finish. b has no such holder and dies at once. Once a is gone too, c has moved from
        // index 2 to 0, and a loop that simply went on to index 1 would miss it.
        a = nullptr;
        b = nullptr;
    };

    registry.InvalidateAll(false);
    // a lives until its call is over; b is gone before its turn; c moved down and is still visited once.
    EXPECT_EQ(journal, (Journal{"a.invalidate", "~b", "~a", "c.invalidate"}));
    EXPECT_EQ(registry.GetCount(), 1);
}

// An exception from Restore is passed on, and b is not tried. The count of 1 shows that the
// reference taken for the call is given back on this path as well.
TEST(DeviceObjectTest, RestoreFailureReachesTheCallerAndStopsThePass)
{
    CDeviceObjectManager registry;
    Journal journal;
    CRefPtr<CJournalObject> a(new CJournalObject(registry, journal, "a"));
    CRefPtr<CJournalObject> b(new CJournalObject(registry, journal, "b"));
    a->m_bThrowOnRestore = true;

    EXPECT_THROW(registry.RestoreAll(0), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"a.restore"}));
    EXPECT_EQ(a->GetRefCount(), 1);
}

// Particles and the renderer pass come first in each case; the two host flags decide what follows.
// While loading, the content is left out and only marked as pending; without a current state the
// hook is skipped but the content is still restored.
TEST(DeviceObjectTest, RestoreStepOrder)
{
    struct Case {
        const char* name;
        bool bLoading;
        bool bHasState;
        Journal expected;
    };
    const Case cases[] = {
        {"playing", false, true, {"particles", "renderer.restore", "hook", "content.restore"}},
        // The loading runner restores the content when its run ends.
        {"loading", true, true, {"particles", "renderer.restore", "pending"}},
        {"no state", false, false, {"particles", "renderer.restore", "content.restore"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CDeviceObjectManager registry;
        Journal journal;
        // Registered before the renderer on purpose, so that the renderer coming first in the
        // results is due to its pass.
        CRefPtr<CJournalObject> content(new CJournalObject(registry, journal, "content"));
        CRefPtr<CJournalObject> renderer(
            new CJournalObject(registry, journal, "renderer", CDeviceObject::kRestorePassRenderer));
        CJournalHost host(journal);
        host.m_bLoading = test.bLoading;
        host.m_bHasState = test.bHasState;

        registry.InvalidateAll(false);
        // Drops the invalidate entries, leaving only what the restore step does.
        journal.clear();
        RestoreDeviceObjectsInOrder(registry, host);
        EXPECT_EQ(journal, test.expected);
    }
}

// The registry does not own its objects. When it goes first, it must log one line however many are
// left, and clear their pointers back to it.
TEST(DeviceObjectTest, RegistryDestroyedWithObjectsLeftReportsOnceAndLeavesThemAlive)
{
    CLogCapture log;
    Journal journal;
    CRefPtr<CFakeTexture> texture;
    CRefPtr<CJournalObject> other;
    {
        CDeviceObjectManager registry;
        texture = CRefPtr<CFakeTexture>(new CFakeTexture(registry));
        other = CRefPtr<CJournalObject>(new CJournalObject(registry, journal, "other"));
    }
    std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Engine::Graphics::CDeviceObjectManager() : Undeleted device objects found!"),
              std::string::npos);
    // The other object was neither invalidated nor destroyed along with the registry.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(texture->GetRegistry(), nullptr);
    // Their later destruction must not reach the registry that is gone.
    texture = nullptr;
    other = nullptr;
    EXPECT_EQ(journal, (Journal{"~other"}));
}

// Create keeps the descriptor with its source bitmap, so the texture can be rebuilt after a loss
// without help from its owner.
TEST(DeviceObjectTest, HardwareTextureCreateKeepsTheDescriptorAndSurvivesADeviceLoss)
{
    CHardwareTextureDesc defaults;
    EXPECT_TRUE(defaults.m_bFreePixels);
    EXPECT_FALSE(defaults.m_bMipmaps);
    EXPECT_FALSE(defaults.m_bDynamic);
    EXPECT_EQ(defaults.m_nColorDither, 1);
    EXPECT_EQ(defaults.m_nAlphaDither, 0);
    EXPECT_EQ(defaults.GetAlphaBits(), 8);
    defaults.m_nFormatRequest = 1;
    EXPECT_EQ(defaults.GetAlphaBits(), 1);

    CDeviceObjectManager registry;
    CRefPtr<CFakeTexture> texture(new CFakeTexture(registry));
    CRefPtr<CBitmap> bitmap(new CBitmap);
    ASSERT_TRUE(bitmap->Create(4, 2));
    CHardwareTextureDesc desc;
    desc.m_pSource = bitmap;
    desc.m_bMipmaps = true;

    ASSERT_TRUE(texture->Create(desc));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_TRUE(texture->m_Desc.m_bMipmaps);
    EXPECT_EQ(texture->m_Desc.m_pSource.Get(), bitmap.Get());
    EXPECT_EQ(texture->m_nVideoMemory, 32u);
    int32_t nPitch = 0;
    // The fake does not override Lock, so this is the base class answer: no pixels to write to.
    EXPECT_EQ(texture->Lock(nPitch, nullptr, false), nullptr);

    registry.InvalidateAll(false);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->m_nVideoMemory, 0u);
    registry.RestoreAll(0);
    EXPECT_TRUE(texture->IsCreated());
    // One restore came from Create itself and the other from the registry's pass.
    EXPECT_EQ(texture->m_nRestores, 2);
}

TEST(DeviceObjectTest, RenderTargetTextureRect)
{
    CDeviceObjectManager registry;
    CRefPtr<CFakeRenderTarget> target(new CFakeRenderTarget(registry));
    // Before its texture exists a target covers nothing (no division by a zero side).
    EXPECT_EQ(target->GetTextureRect(), (Geometry::CRect{0.0f, 0.0f, 0.0f, 0.0f}));

    ASSERT_TRUE(target->Create(300, 200, nullptr));
    EXPECT_EQ(target->m_nTextureWidth, 512);
    // The used part of the texture as a fraction of its side: 300 / 512 = 0.5859375 and 200 / 512
    // = 0.390625.
    EXPECT_EQ(target->GetTextureRect(), (Geometry::CRect{0.0f, 0.0f, 0.5859375f, 0.390625f}));

    // The side is the smallest power of two that holds the larger dimension: 512 fits exactly, 513
    // needs 1024, and an empty target still gets 1.
    EXPECT_EQ(CRenderTarget::TextureSideFor(512, 1), 512);
    EXPECT_EQ(CRenderTarget::TextureSideFor(1, 513), 1024);
    EXPECT_EQ(CRenderTarget::TextureSideFor(0, 0), 1);
}

// Checks the chain of base nodes from concrete types up to CReferenced. A fake adds no node of its
// own, so it reports that of the nearest base that has one.
TEST(DeviceObjectTest, TypeNodesLeadThroughTheDeviceObjectNode)
{
    CDeviceObjectManager registry;
    CRefPtr<CFakeTexture> texture(new CFakeTexture(registry));
    CRefPtr<CFakeIndexBuffer> indices(new CFakeIndexBuffer(registry));

    EXPECT_EQ(texture->GetType(), CHardwareTexture::GetStaticType());
    EXPECT_EQ(CHardwareTexture::GetStaticType()->m_pPrimaryBase, CDeviceObject::GetStaticType());
    EXPECT_EQ(CDeviceObject::GetStaticType()->m_pPrimaryBase, CReferenced::GetStaticType());
    for (ClassTypeNode* pNode : {CVertexBuffer::GetStaticType(), CRenderTarget::GetStaticType(),
                                 CHardwareVideoTexture::GetStaticType()})
        EXPECT_EQ(pNode->m_pPrimaryBase, CDeviceObject::GetStaticType());
    // An index buffer reports the general device object node, unlike the vertex buffer, which has
    // its own.
    EXPECT_EQ(indices->GetType(), CDeviceObject::GetStaticType());
    EXPECT_EQ(indices->GetIndexBytes(), 4);
}
