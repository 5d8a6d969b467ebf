/*
 * Exercises the renderer's registry of device objects: counting, invalidating and restoring them,
 * talking to an optional restore host, and making textures through the driver. Journal objects and
 * the journal host append to one shared list of strings, so a single comparison checks both which
 * callbacks ran and in what order. The driver class needs no device; it records switch pushes and
 * hands out textures that are only a flag. Journal objects keep references to the journal and
 * register with the renderer, so the tests declare both before them. The last test reverses this
 * and ends the renderer while textures are still held.
 */
#include "engine/graphics/Graphics.h"

#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/DeviceObjectManager.h"
#include "engine/graphics/TextureManager.h"

#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using TestSupport::CLogCapture;
using TestSupport::ErrorOf;

namespace {

using Journal = std::vector<std::string>;

// A device object of the renderer's registry that writes what happens to it into a journal.
class CJournalObject : public CDeviceObject {
public:
    // Handing the renderer's registry to the base is what makes the object count there. The
    // restore pass is a base member, so it is assigned in the body and not in the initialiser
    // list.
    CJournalObject(CGraphics& graphics, Journal& journal, std::string name, uint8_t nPass)
        : CDeviceObject(&graphics, &graphics.GetDeviceObjectManager()), m_journal(journal), m_name(std::move(name))
    {
        m_nRestorePass = nPass;
    }
    // The suffix keeps the flag visible in the journal: true gives "a.lost", false gives
    // "a.invalidate".
    void Invalidate(bool bLost) override { m_journal.push_back(m_name + (bLost ? ".lost" : ".invalidate")); }
    void Restore() override { m_journal.push_back(m_name + ".restore"); }

    // Not owned: the journal has to outlive the object.
    Journal& m_journal;
    std::string m_name;
};

// A texture whose device texture is only a flag.
class CFlagTexture : public CHardwareTexture {
public:
    // Registers like any other device object, so a live flag texture shows up in the renderer's
    // object count.
    explicit CFlagTexture(CGraphics& graphics) : CHardwareTexture(&graphics, &graphics.GetDeviceObjectManager()) {}
    void Invalidate(bool) override { m_bCreated = false; }
    void Restore() override { m_bCreated = true; }
    void UpdateFromBitmap(const Geometry::CIntRect&, bool) override {}
    void ReleaseTexture() override { m_bCreated = false; }
    bool IsCreated() const override { return m_bCreated; }
    // Non-zero exactly while the flag is set, so the handle and IsCreated() cannot disagree.
    uintptr_t GetNativeHandle() const override { return m_bCreated ? 1 : 0; }

    // Only Restore() sets this to true, so a set flag after creation shows that the creation path
    // went through Restore().
    bool m_bCreated = false;
};

// A renderer without window or device; it records switch pushes and can make flag textures.
// The null driver with its state calls taken over, so that the test sees them in its own form.
class CDeviceGraphics : public TestSupport::CGraphics_Null {
public:
    CDeviceGraphics() : CGraphics_Null(nullptr) {}

    bool BeginFrame() override { return true; }
    void EndFrame() override {}
    void Present() override {}
    void ClearViewport() override {}
    // Kept as text such as "gSwitch(3,1)", so a whole sequence of pushes can be compared with a
    // Journal literal.
    void gSwitch(int32_t nSwitch, bool bOn) override
    {
        m_pushes.push_back("gSwitch(" + std::to_string(nSwitch) + "," + (bOn ? "1" : "0") + ")");
    }
    CRefPtr<CHardwareTexture> CreateHardwareTexture(const CHardwareTextureDesc& desc) override
    {
        // The qualified call skips virtual dispatch and the null driver's own version, and so
        // reaches the base renderer's behaviour.
        if (!m_bMakesTextures)
            return CGraphics::CreateHardwareTexture(desc);
        // The reference is taken before Create() runs, so the texture is owned from the start and
        // is freed if Create() throws.
        CRefPtr<CHardwareTexture> pTexture(new CFlagTexture(*this));
        pTexture->Create(desc);
        return pTexture;
    }

    bool m_bMakesTextures = true;
    Journal m_pushes;

protected:
    // Creating and resetting succeed without doing anything, so no device is needed for the
    // restore logic to run.
    bool CreateDevice(const CVideoMode&) override { return true; }
    void ReleaseDevice() override {}
    bool ResetDevice(const CVideoMode&) override { return true; }
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::Plain; }
};

// Writes into the same journal as the device objects, which shows where the host's callbacks fall
// between their restores. The journal is borrowed and must outlive the host.
class CJournalHost : public IDeviceRestoreHost {
public:
    explicit CJournalHost(Journal& journal) : m_journal(journal) {}
    void RestoreParticleObjects() override { m_journal.push_back("particles"); }
    // The one answer a test can vary; HasCurrentState() is fixed at true so that it never explains
    // a difference.
    bool IsInLoadingRun() const override { return m_bLoading; }
    void SetRestorePending() override { m_journal.push_back("pending"); }
    bool HasCurrentState() const override { return true; }
    void OnDeviceRestored() override { m_journal.push_back("hook"); }

    Journal& m_journal;
    bool m_bLoading = false;
};

CRefPtr<CBitmap> MakeBitmap()
{
    CRefPtr<CBitmap> pBitmap(new CBitmap);
    pBitmap->Create(4, 4);
    return pBitmap;
}

// Matches the text anywhere in a line, so whatever else the log puts around a message does not
// matter. One line counts once, even if it holds the text twice.
int CountLines(const CLogCapture& log, const std::string& text)
{
    const std::vector<std::string> lines = log.Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace

TEST(GraphicsDeviceObjectsTest, RendererCountsItsObjectsAndPassesTheLossFlagOn)
{
    CDeviceGraphics graphics;
    Journal journal;
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 0);
    {
        // The object with the later pass is made first, so restoring in plain creation order would
        // give "a.restore" first and fail the comparison below.
        CRefPtr<CJournalObject> a(new CJournalObject(graphics, journal, "a", CDeviceObject::kRestorePassContent));
        CRefPtr<CJournalObject> b(new CJournalObject(graphics, journal, "b", CDeviceObject::kRestorePassRenderer));
        EXPECT_EQ(graphics.GetDeviceObjectCount(), 2);

        graphics.InvalidateDeviceObjects(true);
        graphics.InvalidateDeviceObjects(false);
        // No application side: the renderer's objects first, then the content, with no hooks in between.
        graphics.RestoreDeviceObjects();
        EXPECT_EQ(journal, (Journal{"a.lost", "b.lost", "a.invalidate", "b.invalidate", "b.restore", "a.restore"}));
    }
    // The block above has dropped both references, and destroying the objects must take them out
    // of the registry.
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 0);
}

TEST(GraphicsDeviceObjectsTest, RestoreFollowsTheHostsLoadingState)
{
    struct SCase {
        bool bLoading;
        Journal expected;
    };
    // While loading, the content object "a" is not restored; "pending" is noted instead. Otherwise
    // the hook runs after the renderer's object and before the content.
    const SCase cases[] = {
        {true, {"particles", "b.restore", "pending"}},
        {false, {"particles", "b.restore", "hook", "a.restore"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.bLoading);
        CDeviceGraphics graphics;
        Journal journal;
        CJournalHost host(journal);
        host.m_bLoading = c.bLoading;
        graphics.SetRestoreHost(&host);
        CRefPtr<CJournalObject> a(new CJournalObject(graphics, journal, "a", CDeviceObject::kRestorePassContent));
        CRefPtr<CJournalObject> b(new CJournalObject(graphics, journal, "b", CDeviceObject::kRestorePassRenderer));
        graphics.RestoreDeviceObjects();
        EXPECT_EQ(journal, c.expected);
    }
}

TEST(GraphicsDeviceObjectsTest, RestoreMakesTheNextDrawPushEveryRequestedStateAgain)
{
    CDeviceGraphics graphics;
    graphics.m_requestedSwitch[SWITCH_BLEND] = 1;
    graphics.ApplyRenderState();
    graphics.ApplyRenderState();
    // Two applies but one push: the second finds the requested value already applied and sends
    // nothing.
    EXPECT_EQ(graphics.m_pushes, Journal{"gSwitch(3,1)"});
    // Restoring must forget what was applied while keeping what was requested, so the same switch
    // is sent a second time.
    graphics.RestoreDeviceObjects();
    graphics.ApplyRenderState();
    EXPECT_EQ(graphics.m_pushes, (Journal{"gSwitch(3,1)", "gSwitch(3,1)"}));
}

TEST(GraphicsDeviceObjectsTest, TextureManagerMakesTexturesThroughTheDriver)
{
    CDeviceGraphics graphics;
    CTextureManager* pManager = graphics.GetTextureManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetOwner(), &graphics);

    CRefPtr<CTexture> pTexture;
    pManager->Create(pTexture, MakeBitmap(), false, "a.png", true, -1, 1, 0, false);
    ASSERT_NE(pTexture.Get(), nullptr);
    // The cast succeeds only if the manager went through the driver's override, since nothing else
    // here makes a CFlagTexture.
    auto* pHardware = dynamic_cast<CFlagTexture*>(pTexture->GetHardwareTexture());
    ASSERT_NE(pHardware, nullptr);
    EXPECT_TRUE(pHardware->IsCreated());
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 1);
    // Releasing must destroy the hardware texture as well, which the object count dropping from 1
    // to 0 shows.
    pManager->Release(pTexture);
    EXPECT_EQ(pManager->GetEntryCount(), 0);
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 0);

    // The base renderer has no device: it makes no texture, and the manager says so.
    graphics.m_bMakesTextures = false;
    CRefPtr<CTexture> pNone;
    EXPECT_EQ(ErrorOf([&] { pManager->Create(pNone, MakeBitmap(), false, "b.png", true, -1, 1, 0, false); }),
              "CTextureManager::Create(...) : FAILED");
}

TEST(GraphicsDeviceObjectsTest, RendererDyingWithLiveTexturesReportsThemAndStaysSafe)
{
    CLogCapture log;
    CRefPtr<CTexture> pLeaked;
    CRefPtr<CHardwareTexture> pHeld;
    {
        // The renderer ends with this block while both outer pointers still hold references. The
        // log capture is declared earlier so that it catches the messages written during that
        // destruction.
        CDeviceGraphics graphics;
        // A null name is allowed; the report prints it as '<null>'.
        graphics.GetTextureManager()->Create(pLeaked, MakeBitmap(), false, nullptr, true, -1, 1, 0, false);
        pHeld = CRefPtr<CHardwareTexture>(pLeaked->GetHardwareTexture());
    }
    EXPECT_EQ(CountLines(log, "CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '<null>', "
                              "RefCount = 1"),
              1);
    EXPECT_EQ(CountLines(log, "Engine::Graphics::CDeviceObjectManager() : Undeleted device objects found!"), 1);
    // The dying registry must clear the back pointer of each object it leaves behind; a stale one
    // would be followed when the texture is released below.
    EXPECT_EQ(pHeld->GetRegistry(), nullptr);
    // Their later release must not reach the registry that went with the renderer.
    pLeaked = nullptr;
    pHeld = nullptr;
}
