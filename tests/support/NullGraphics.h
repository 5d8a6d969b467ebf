#pragma once
// CGraphics_Null: a graphics driver without window or device, for tests of everything that draws.
//
// Usage:
//   - With an application around it (the usual way): TestSupport::CFakeAppContext app; (FakeAppContext.h) then
//     app.Graphics() is a CGraphics_Null bound to the fake application, its display, orientation, hooks and restore
//     flags. Set the fake's fields first; app.CreateGraphics(mode) also runs Create the way the shell does.
//   - Alone: CGraphics_Null graphics(nullptr); there is no application, so no hooks and no display fitting.
//   - Through the shell: put CGraphics_Null::Factory into the application's driver records; Script() says what the
//     next drivers made do (fail creation, fail BeginFrame, quit after some pumps); Last() is the driver made last.
//   - Every state and draw call lands in Calls() as {name, args, object, vertices}: args hold the numeric arguments
//     in order (pointers are in object), gDrawPrimitive's args are {type, buffer serial, first, count} and its
//     vertices the bytes of the vertices it drew. Count(name) counts calls of a name; ClearCalls() forgets them.
//   - Vertex and index buffers, hardware textures and render targets live in memory and are real device objects:
//     they register with the driver's registry and take Invalidate and Restore. Stats() counts texture creations,
//     releases, restores and invalidations, and buffers and targets made; the counts outlive the driver.
//   - Messages: UseScriptedMessages() makes ProcessMessages read Messages(), a scripted queue that records whether
//     it was asked to wait; otherwise the platform queue is read without ever blocking.
//
// CNullGraphics is the older name of the same class.

#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// One call the driver received.
struct SGraphicsCall {
    std::string name;
    std::vector<double> args;
    // The buffer, texture or target the call was about, if any.
    const void* object = nullptr;
    // gDrawPrimitive: the bytes of the vertices drawn.
    std::vector<uint8_t> vertices;
};

// The vertices a gDrawPrimitive call drew, as quad vertices.
std::vector<Engine::Graphics::CQuadVertex> VerticesOf(const SGraphicsCall& draw);

// One quad drawn: its bounding box and the colour of its first vertex.
struct SDrawnQuad {
    float left, top, right, bottom;
    uint32_t color;
};

// Counts kept across the driver's lifetime; device objects share them, so they stay valid after the driver died.
struct SNullDeviceStats {
    int texturesCreated = 0;
    // Hardware textures destroyed.
    int texturesReleased = 0;
    int texturesRestored = 0;
    int texturesInvalidated = 0;
    int vertexBuffersCreated = 0;
    int indexBuffersCreated = 0;
    int renderTargetsCreated = 0;
    int buffersRestored = 0;
    int buffersInvalidated = 0;
};

// A queue of window messages that tests fill; it never blocks.
class CScriptedMessageSource : public Engine::Graphics::IWindowMessageSource {
public:
    bool Take(Platform::SWindowMessage& message, bool bWait) override;
    void Push(uint32_t msg, uint64_t wParam = 0, int64_t lParam = 0) { m_queue.push_back({msg, wParam, lParam}); }

    std::deque<Platform::SWindowMessage> m_queue;
    // The wait argument of every Take, in order.
    std::vector<bool> m_takes;
};

// A vertex buffer in memory. Dynamic buffers lose their contents on Invalidate, as device buffers of the default
// pool do.
class CNullVertexBuffer : public Engine::Graphics::CVertexBuffer {
public:
    struct SLock {
        uint32_t offset;
        uint32_t size;
        bool discard;
    };

    CNullVertexBuffer(Engine::Graphics::CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial,
                      int32_t nVertices, int32_t nVertexSize, uint32_t nFormat, bool bDynamic);

    int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) override;
    void Unlock() override
    {
        m_pLocked = nullptr;
        ++m_nUnlocks;
    }
    void* GetData() override { return m_pLocked; }
    void Invalidate(bool bLost) override;
    void Restore() override;

    int m_nSerial;
    std::vector<uint8_t> m_data;
    std::vector<SLock> m_locks;
    // Makes Lock fail (GetData then answers null).
    bool m_bFailLock = false;
    int m_nUnlocks = 0;

private:
    std::shared_ptr<SNullDeviceStats> m_pStats;
    uint8_t* m_pLocked = nullptr;
};

class CNullIndexBuffer : public Engine::Graphics::CIndexBuffer {
public:
    CNullIndexBuffer(Engine::Graphics::CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial,
                     int32_t nIndexSize, int32_t nIndices, bool bDynamic);

    int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) override;
    void Unlock() override { m_pLocked = nullptr; }
    void* GetData() override { return m_pLocked; }
    void Invalidate(bool bLost) override;
    void Restore() override;

    int m_nSerial;
    std::vector<uint8_t> m_data;

private:
    std::shared_ptr<SNullDeviceStats> m_pStats;
    uint8_t* m_pLocked = nullptr;
};

// A texture of the source bitmap's size; "created" between Restore and Invalidate or ReleaseTexture.
class CNullHardwareTexture : public Engine::Graphics::CHardwareTexture {
public:
    CNullHardwareTexture(Engine::Graphics::CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial);
    ~CNullHardwareTexture() override;

    bool Create(const Engine::Graphics::CHardwareTextureDesc& desc) override;
    void Invalidate(bool bLost) override;
    void Restore() override;
    void UpdateFromBitmap(const Engine::Geometry::CIntRect& rect, bool bDiscard) override;
    void ReleaseTexture() override { m_bCreated = false; }
    bool IsCreated() const override { return m_bCreated; }
    uintptr_t GetNativeHandle() const override { return m_bCreated ? static_cast<uintptr_t>(m_nSerial) : 0; }

    // Lock gives the pixels (m_nWidth x m_nHeight, 4 bytes each) when set, else null as drivers that cannot lock.
    void* Lock(int32_t& nPitch, const Engine::Geometry::CIntRect* pRect, bool bDiscard) override;
    void Unlock() override { ++m_nUnlocks; }

    int m_nSerial;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int m_nUpdates = 0;
    // Every rectangle given to UpdateFromBitmap, in order.
    std::vector<Engine::Geometry::CIntRect> m_updateRects;
    // Taken from the driver's m_bLockableTextures when made.
    bool m_bLockable = false;
    std::vector<uint8_t> m_pixels;
    int m_nLocks = 0;
    int m_nUnlocks = 0;

private:
    std::shared_ptr<SNullDeviceStats> m_pStats;
    bool m_bCreated = false;
};

// A YUV video texture in memory: a power-of-two square around the picture, its planes at the side's pitch.
class CNullHardwareVideoTexture : public Engine::Graphics::CHardwareVideoTexture {
public:
    CNullHardwareVideoTexture(Engine::Graphics::CGraphics* pOwner, int32_t nWidth, int32_t nHeight);

    void* Lock(const Engine::Geometry::CIntRect& rect, int32_t& nPitch) override;
    void Unlock() override { ++m_nUnlocks; }
    void Update(const Engine::Geometry::CIntRect& rect) override { m_updateRects.push_back(rect); }
    void Invalidate(bool bLost) override;

    // Pitch x side x 3 / 2 bytes, room for the planes at either height.
    std::vector<uint8_t> m_pixels;
    int m_nLocks = 0;
    int m_nUnlocks = 0;
    std::vector<Engine::Geometry::CIntRect> m_updateRects;
};

class CNullRenderTarget : public Engine::Graphics::CRenderTarget {
public:
    CNullRenderTarget(Engine::Graphics::CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial);

    bool Create(int32_t nWidth, int32_t nHeight, Engine::CRefPtr<Engine::CReferenced> pFormat) override;
    void SaveImage() override { ++m_nSaves; }
    void CopyFromBackBuffer() override { ++m_nCopies; }
    void Invalidate(bool bLost) override;
    void Restore() override;

    int m_nSerial;
    int m_nSaves = 0;
    int m_nCopies = 0;
    bool m_bCreated = false;

private:
    std::shared_ptr<SNullDeviceStats> m_pStats;
};

class CGraphics_Null : public Engine::Graphics::CGraphics {
public:
    // What the next drivers made by Factory do; tests set it before the application creates its driver.
    struct SScript {
        bool createFails = false;
        // BeginFrame fails this many times before it succeeds.
        int beginFrameFailures = 0;
        // ProcessMessages answers quit from this pump on (counted from 1); 0 never.
        int quitAtPump = 0;
        // The colour of captured back buffers, R8G8B8A8.
        uint32_t backBufferColour = 0xFF336699;
    };

    explicit CGraphics_Null(Engine::CInput* pInput);
    ~CGraphics_Null() override;

    // The factory to put into the application's driver records.
    static Engine::CGraphicsDriver* Factory(Engine::CInput* pInput);
    static SScript& Script();
    // The driver made last (null once it was deleted).
    static CGraphics_Null* Last();
    // Drivers made since the last ResetCounts.
    static int CreatedCount();
    static void ResetCounts();

    // Frame and pump.
    bool BeginFrame() override;
    void EndFrame() override;
    void Present() override { Record("Present"); }
    void ClearViewport() override {
        Record("ClearViewport");
        CGraphics::ClearViewport();
    }
    bool ProcessMessages(bool bWait, int32_t nValue) override;
    void GetBackBufferBitmap(Engine::CReferenced* pBitmap) override;

    // Device objects in memory.
    Engine::CRefPtr<Engine::Graphics::CVertexBuffer> CreateVertexBuffer(int32_t nVertices, int32_t nVertexSize,
                                                                        int32_t nFormat, bool bDynamic) override;
    Engine::CRefPtr<Engine::Graphics::CIndexBuffer> CreateIndexBuffer(int32_t nIndexSize, int32_t nIndices,
                                                                      bool bDynamic) override;
    Engine::CRefPtr<Engine::Graphics::CHardwareTexture> CreateHardwareTexture(
        const Engine::Graphics::CHardwareTextureDesc& desc) override;
    Engine::CRefPtr<Engine::Graphics::CRenderTarget> CreateRenderTarget(
        int32_t nWidth, int32_t nHeight, const Engine::Graphics::CPixelFormat& format) override;
    // A CNullHardwareVideoTexture while m_bVideoTextures is set; otherwise the base's refusal.
    Engine::CRefPtr<Engine::Graphics::CHardwareVideoTexture> CreateHardwareVideoTexture(
        Engine::CRefPtr<Engine::CReferenced> pFormat, int32_t nWidth, int32_t nHeight) override;
    Engine::CRefPtr<Engine::CReferenced> CreatePixelShader() override;
    Engine::CRefPtr<Engine::CReferenced> CreateVertexShader() override;
    void InvalidateDeviceObjects(bool bLost) override;
    void RestoreDeviceObjects() override;
    void SetRenderTarget(Engine::CRefPtr<Engine::Graphics::CRenderTarget> pTarget) override;
    Engine::CRefPtr<Engine::Graphics::CRenderTarget> GetDefaultRenderTarget() const override;

    // Drawing and state, recorded.
    void gDrawPrimitive(Engine::Graphics::CDrawPrimitive draw) override;
    void gClear(int32_t nFlags) override { Record("gClear", {double(nFlags)}); }
    void gSwitch(int32_t nSwitch, bool bOn) override { Record("gSwitch", {double(nSwitch), bOn ? 1.0 : 0.0}); }
    void gSetBlendFunc(int32_t nSource, int32_t nDest, int32_t nKeep) override {
        Record("gSetBlendFunc", {double(nSource), double(nDest), double(nKeep)});
    }
    void gSetTextureFilter(int32_t nStage, int32_t nMin, int32_t nMag, int32_t nMip, int32_t nKeep) override {
        Record("gSetTextureFilter", {double(nStage), double(nMin), double(nMag), double(nMip), double(nKeep)});
    }
    void gSetViewport(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) override {
        Record("gSetViewport", {double(x), double(y), double(nWidth), double(nHeight)});
    }
    void gSetScissorRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) override {
        Record("gSetScissorRect", {double(x), double(y), double(nWidth), double(nHeight)});
    }
    void gSetTexture(int32_t nStage, Engine::Graphics::CHardwareVideoTexture* pTexture) override {
        Record("gSetTexture", {double(nStage)}, pTexture);
    }
    void gSetTexture(int32_t nStage, Engine::Graphics::CRenderTarget* pTarget) override {
        Record("gSetTexture", {double(nStage)}, pTarget);
    }
    void gSetTexture(int32_t nStage, Engine::Graphics::CHardwareTexture* pTexture) override {
        Record("gSetTexture", {double(nStage)}, pTexture);
    }
    void gSetTextureAddress(int32_t nStage, int32_t nU, int32_t nV) override {
        Record("gSetTextureAddress", {double(nStage), double(nU), double(nV)});
    }
    void gSetCullMode(int32_t nMode) override { Record("gSetCullMode", {double(nMode)}); }
    void gSetFrontFace(int32_t nWinding) override { Record("gSetFrontFace", {double(nWinding)}); }
    void gSetDepthFunc(int32_t nCompare) override { Record("gSetDepthFunc", {double(nCompare)}); }
    void gSetColorWriteMask(bool r, bool g, bool b, bool a) override {
        Record("gSetColorWriteMask", {double(r), double(g), double(b), double(a)});
    }
    void gSetAlphaTest(int32_t nCompare, float fReference) override {
        Record("gSetAlphaTest", {double(nCompare), double(fReference)});
    }
    void gSetStencilWriteMask(uint32_t nMask) override { Record("gSetStencilWriteMask", {double(nMask)}); }
    void gSetStencilOp(int32_t nFail, int32_t nDepthFail, int32_t nPass) override {
        Record("gSetStencilOp", {double(nFail), double(nDepthFail), double(nPass)});
    }
    void gSetStencilFunc(int32_t nCompare, int32_t nReference, uint32_t nMask) override {
        Record("gSetStencilFunc", {double(nCompare), double(nReference), double(nMask)});
    }
    void gSetTextureMatrix(int32_t nStage, const Engine::Geometry::CMatrix& matrix) override;
    void gSetTextureStage(int32_t nStage, int32_t nOperation, int32_t nChannel, int32_t nSource1,
                          const float* pConstant1, int32_t nSource2, const float* pConstant2) override;
    Engine::Geometry::CMatrix44 GetProjectionMatrix() const override { return m_projection; }
    void SetProjectionMatrix(const Engine::Geometry::CMatrix44& projection) override;
    void SetViewMatrix(const Engine::Geometry::CMatrix& view) override;
    void SetWorldMatrix(const Engine::Geometry::CMatrix& world) override;
    void SetPerspective(float fWidth, float fHeight, float fNear, float fFar) override {
        Record("SetPerspective", {fWidth, fHeight, fNear, fFar});
    }
    void SetOrtho(float fWidth, float fHeight, float fNear, float fFar) override {
        Record("SetOrtho", {fWidth, fHeight, fNear, fFar});
    }
    void SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) override;
    bool IsSortingDisabled() const override { return m_bSortingDisabled; }

    // The record.
    const std::vector<SGraphicsCall>& Calls() const { return m_calls; }
    // Every quad of the gDrawPrimitive calls so far, in drawing order.
    std::vector<SDrawnQuad> DrawnQuads() const;
    // The calls of one name, in order.
    std::vector<SGraphicsCall> CallsNamed(const std::string& name) const;
    int Count(const std::string& name) const;
    void ClearCalls() { m_calls.clear(); }
    // Off: calls are not kept (long runs, and counts of the heap allocations of the code that draws).
    bool m_bRecording = true;
    int PumpCount() const { return m_nPumps; }
    const SNullDeviceStats& Stats() const { return *m_pStats; }
    std::shared_ptr<SNullDeviceStats> SharedStats() const { return m_pStats; }

    // Reads ProcessMessages' messages from Messages() instead of the platform queue.
    void UseScriptedMessages() { SetMessageSource(&m_messages); }
    CScriptedMessageSource& Messages() { return m_messages; }

    bool m_bSortingDisabled = false;
    // What hardware textures made from now on are like: lockable, and the pixel format they report.
    bool m_bLockableTextures = false;
    Engine::Graphics::CPixelFormat m_textureFormat = Engine::Graphics::CPixelFormat::R8G8B8A8;
    // Whether CreateHardwareVideoTexture makes video textures.
    bool m_bVideoTextures = false;

protected:
    bool CreateWindowFor(const Engine::CString& title, const Engine::Graphics::CVideoMode& mode) override;
    bool CreateDevice(const Engine::Graphics::CVideoMode& mode) override;
    void ReleaseDevice() override { Record("ReleaseDevice"); }
    bool ResetDevice(const Engine::Graphics::CVideoMode&) override { return true; }
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::Plain; }

    // Builds nothing while recording is off, so a call costs no heap allocation.
    void Record(const char* pName, std::initializer_list<double> args = {}, const void* pObject = nullptr);
    void Record(const char* pName, std::vector<double> args, const void* pObject = nullptr);


private:
    SScript m_script;
    std::vector<SGraphicsCall> m_calls;
    int m_nPumps = 0;
    int m_nSerial = 0;
    std::shared_ptr<SNullDeviceStats> m_pStats;
    CScriptedMessageSource m_messages;
    Engine::Geometry::CMatrix44 m_projection;
    Engine::CRefPtr<Engine::Graphics::CRenderTarget> m_pDefaultTarget;
};

using CNullGraphics = CGraphics_Null;

}  // namespace TestSupport
