/*
 * Tests the texture manager's bookkeeping without a graphics device. A factory of stub textures
 * takes the renderer's place and keeps the descriptors it was given, so the tests can compare a
 * call to Create with the request that came out of it. The manager turns a request into an entry
 * with a use count, hands back a handle, and drops the entry once its uses are given back. Further
 * tests cover a failed creation, a handle given to the wrong manager, the report at shutdown, and
 * a texture set working on top of the manager.
 */
#include "engine/graphics/TextureManager.h"

#include "engine/core/Exception.h"
#include "engine/graphics/DeviceObjectManager.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using TestSupport::CLogCapture;

namespace {

// Overrides the device operations with empty bodies, so a texture counts as created with no driver
// memory behind it. It is built with the registry's address, so the registry has to outlive it.
class CStubTexture : public CHardwareTexture {
public:
    explicit CStubTexture(CDeviceObjectManager& registry) : CHardwareTexture(nullptr, &registry) {}
    void Invalidate(bool) override {}
    void Restore() override {}
    void UpdateFromBitmap(const Geometry::CIntRect&, bool) override {}
    void ReleaseTexture() override {}
    bool IsCreated() const override { return true; }
    uintptr_t GetNativeHandle() const override { return 0; }
};

// A renderer stand-in: makes stub textures and remembers every descriptor it was given.
struct CTextureFactory {
    CDeviceObjectManager registry;
    // A copied descriptor keeps a reference to its source bitmap, so a test that counts bitmap
    // references has to clear this list first.
    std::vector<CHardwareTextureDesc> requests;
    bool bFail = false;

    // The returned function captures this object by address. The object must stay where it is and
    // outlive the managers, so the tests declare it before them. A later change of bFail takes
    // effect at the next call.
    CTextureManager::HardwareTextureFactory Get()
    {
        return [this](const CHardwareTextureDesc& desc) {
            // Recorded before the failure check, so a refused request is kept too.
            requests.push_back(desc);
            if (bFail)
                return CRefPtr<CHardwareTexture>();
            CRefPtr<CHardwareTexture> pTexture(new CStubTexture(registry));
            pTexture->Create(desc);
            return pTexture;
        };
    }
};

CRefPtr<CBitmap> MakeBitmap()
{
    CRefPtr<CBitmap> pBitmap(new CBitmap);
    pBitmap->Create(2, 2);
    return pBitmap;
}

}  // namespace

TEST(TextureManagerTest, SameNameSharesOneEntryUntilEveryHandleIsGivenBack)
{
    CTextureFactory factory;
    CRefPtr<CTextureManager> manager(new CTextureManager(nullptr, factory.Get()));
    CRefPtr<CTexture> first, second;
    // The two calls pass different bitmaps under one name. The second is answered from the
    // existing entry: its bitmap does not reach the factory and the use count goes from 1 to 2.
    manager->Create(first, MakeBitmap(), false, "logo", true, -1, 1, 0, false);
    manager->Create(second, MakeBitmap(), false, "logo", true, -1, 1, 0, false);

    EXPECT_EQ(factory.requests.size(), 1u);
    ASSERT_EQ(manager->GetEntryCount(), 1);
    EXPECT_EQ(manager->GetEntry(0).m_nUseCount, 2);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first->GetHardwareTexture(), second->GetHardwareTexture());
    EXPECT_EQ(first->GetManager(), manager.Get());

    // An extra reference, taken before the handles are emptied. At the end it must be the only one
    // left, which shows that the manager and both handles let go of theirs.
    CRefPtr<CHardwareTexture> hardware(first->GetHardwareTexture());
    manager->Release(first);
    EXPECT_EQ(first->GetHardwareTexture(), nullptr);
    EXPECT_EQ(manager->GetEntry(0).m_nUseCount, 1);
    // A handle given back twice takes nothing more from the entry.
    manager->Release(first);
    EXPECT_EQ(manager->GetEntry(0).m_nUseCount, 1);

    manager->Release(second);
    EXPECT_EQ(manager->GetEntryCount(), 0);
    // The texture lives on while something else still holds it.
    EXPECT_EQ(hardware->GetRefCount(), 1);
}

TEST(TextureManagerTest, UnnamedTexturesAreAlwaysNewAndTakeTheRequestedValues)
{
    CTextureFactory factory;
    CRefPtr<CTextureManager> manager(new CTextureManager(nullptr, factory.Get()));
    CRefPtr<CBitmap> bitmap = MakeBitmap();
    CRefPtr<CTexture> a, b;
    // The numbers differ so that a mix-up would show: 4 is the format, 0 the colour dither, 2 the
    // alpha dither. Without a name nothing is shared, so the same bitmap passed twice gives two
    // entries.
    manager->Create(a, bitmap, true, nullptr, false, 4, 0, 2, true);
    manager->Create(b, bitmap, false, nullptr, true, -1, 1, 0, false);

    ASSERT_EQ(manager->GetEntryCount(), 2);
    EXPECT_TRUE(manager->GetEntry(0).m_Name.IsEmpty());
    EXPECT_NE(a->GetHardwareTexture(), b->GetHardwareTexture());
    // Refers into the vector, so no texture may be created while it is in use: another request
    // could move the elements.
    const CHardwareTextureDesc& desc = factory.requests[0];
    EXPECT_EQ(desc.m_pSource.Get(), bitmap.Get());
    EXPECT_TRUE(desc.m_bMipmaps);
    EXPECT_FALSE(desc.m_bFreePixels);
    EXPECT_EQ(desc.m_nFormatRequest, 4);
    EXPECT_EQ(desc.m_nColorDither, 0);
    EXPECT_EQ(desc.m_nAlphaDither, 2);
    EXPECT_TRUE(desc.m_bDynamic);
    manager->Release(a);
    manager->Release(b);
}

TEST(TextureManagerTest, TextureTheDriverCannotMakeThrowsAndChangesNothing)
{
    CTextureFactory factory;
    factory.bFail = true;
    CRefPtr<CTextureManager> manager(new CTextureManager(nullptr, factory.Get()));
    CRefPtr<CBitmap> bitmap = MakeBitmap();
    CRefPtr<CTexture> out;
    try {
        manager->Create(out, bitmap, false, "x", true, -1, 1, 0, false);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CTextureManager::Create(...) : FAILED");
    }
    EXPECT_EQ(manager->GetEntryCount(), 0);
    EXPECT_FALSE(out);
    // The recorded descriptor still refers to the bitmap. Once it is gone, a count of 1 means that
    // only the local pointer is left and the failed call kept nothing.
    factory.requests.clear();
    EXPECT_EQ(bitmap->GetRefCount(), 1);
}

TEST(TextureManagerTest, HandleOfAnotherManagerChangesNoEntry)
{
    CTextureFactory factory;
    CRefPtr<CTextureManager> mine(new CTextureManager(nullptr, factory.Get()));
    CRefPtr<CTextureManager> other(new CTextureManager(nullptr, factory.Get()));
    CRefPtr<CTexture> kept, foreign;
    mine->Create(kept, MakeBitmap(), false, nullptr, true, -1, 1, 0, false);
    other->Create(foreign, MakeBitmap(), false, nullptr, true, -1, 1, 0, false);

    // The handle is emptied although its entry belongs to the other manager, and that entry stays.
    mine->Release(foreign);
    EXPECT_EQ(mine->GetEntryCount(), 1);
    EXPECT_EQ(other->GetEntryCount(), 1);
    EXPECT_EQ(foreign->GetHardwareTexture(), nullptr);
    mine->Release(kept);
    // The emptied handle no longer leads to its entry, so the entry is given back through the
    // texture pointer it stores.
    other->ReleaseEntry(other->GetEntry(0).m_pTexture.Get());
}

TEST(TextureManagerTest, ShutdownReportsEveryTextureNeverGivenBack)
{
    CLogCapture log;
    CTextureFactory factory;
    {
        CRefPtr<CTextureManager> manager(new CTextureManager(nullptr, factory.Get()));
        // Declared after the manager, so the handles are destroyed first. Dropping a handle
        // without Release does not lower the use count, hence RefCount = 2 for the two that share
        // a name.
        CRefPtr<CTexture> a, b, c;
        manager->Create(a, MakeBitmap(), false, "title", true, -1, 1, 0, false);
        manager->Create(b, MakeBitmap(), false, "title", true, -1, 1, 0, false);
        manager->Create(c, MakeBitmap(), false, nullptr, true, -1, 1, 0, false);
        factory.requests.clear();
    }
    std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = 'title', RefCount = 2"),
              std::string::npos);
    EXPECT_NE(lines[1].find("CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '<null>', RefCount = 1"),
              std::string::npos);
    EXPECT_EQ(factory.registry.GetCount(), 0);
}

TEST(TextureManagerTest, TextureSetGivesBackWhatItMade)
{
    CTextureFactory factory;
    CRefPtr<CTextureManager> manager(new CTextureManager(nullptr, factory.Get()));
    CTextureSet set(manager.Get());
    set.ReleaseAll();

    CRefPtr<CTexture> a, b, stranger;
    // The set's argument order differs from the manager's: the dither modes must not swap.
    set.AddTexture(a, MakeBitmap(), true, nullptr, false, 3, 4, 0);
    set.AddTexture(b, MakeBitmap(), false, nullptr, true, 0, -1, 1);
    ASSERT_EQ(factory.requests.size(), 2u);
    EXPECT_EQ(factory.requests[0].m_nAlphaDither, 3);
    EXPECT_EQ(factory.requests[0].m_nFormatRequest, 4);
    EXPECT_EQ(factory.requests[0].m_nColorDither, 0);
    EXPECT_FALSE(factory.requests[0].m_bDynamic);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetAt(0), a.Get());

    // Made by the manager directly, so it is not in the set. Removing it through the set must
    // leave its handle and its entry alone.
    manager->Create(stranger, MakeBitmap(), false, nullptr, true, -1, 1, 0, false);
    set.RemoveTexture(stranger);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(manager->GetEntryCount(), 3);
    EXPECT_NE(stranger->GetHardwareTexture(), nullptr);

    // Removal also gives the texture back to the manager and closes the gap, so b moves from index
    // 1 to 0.
    set.RemoveTexture(a);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetAt(0), b.Get());
    EXPECT_EQ(a->GetHardwareTexture(), nullptr);
    EXPECT_EQ(manager->GetEntryCount(), 2);

    set.ReleaseAll();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(b->GetHardwareTexture(), nullptr);
    ASSERT_EQ(manager->GetEntryCount(), 1);
    EXPECT_EQ(manager->GetEntry(0).m_pTexture.Get(), stranger->GetHardwareTexture());
    manager->Release(stranger);
}
