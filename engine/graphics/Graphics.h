#pragma once
// The renderer: one object per run, made by a driver factory and owned by the application. This part is common to
// the drivers: the window and its message pump, the window procedure that turns window messages into calls on
// the application, the mapping between window pixels and the logical resolution, video-mode changes and frame
// captures. The drivers add the device.

#include "engine/app/ApplicationDrivers.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/SdlWindow.h"

#include <cstdint>
#include <set>

namespace Engine {
class CApplication;
}

namespace Engine::Graphics {

class CGraphics : public CGraphicsDriver {
public:
    // The driver works for the application that owns the input record.
    explicit CGraphics(CInput* pInput);
    ~CGraphics() override;

    bool Create(const CString& title, const CVideoMode& request) override;
    void Destroy() override;
    bool ProcessMessages(bool bWait, int32_t nValue) override;
    bool ChangeVideoMode(const CVideoMode& mode) override;
    void UpdateCursor() override;
    void SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) override;
    void SetCullMode(int32_t nMode) override { m_nCullMode = nMode; }
    void LogicalToScreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const override;
    void GetClientSize(int32_t& width, int32_t& height) const override;
    void MoveSystemCursor(int32_t x, int32_t y) override { m_window.WarpMouse(x, y); }
    CRefPtr<CReferenced> CreateBitmap() override;
    // Drivers that can read their back buffer override it; here it throws "Not implemented".
    void GetBackBufferBitmap(CReferenced* pBitmap) override;
    bool SaveBitmap(CReferenced* pBitmap, const CString& path) override;
    bool CreateQuadBatch() override;
    bool CreateLineBatch(int32_t nVertices) override;
    void ReleaseBatches() override;
    void EnsureSharedMeshBuffers(int32_t nVertices, int32_t nVertexSize, int32_t nIndices) override;
    int32_t GetDeviceObjectCount() const override { return 0; }

    // The window procedure common to the drivers; messages a driver does not handle itself end here.
    void WindowProc(const Platform::SWindowMessage& message);
    // A point in window-client pixels in the logical coordinates of the current mode.
    void ScreenToLogical(int32_t x, int32_t y, int32_t& lx, int32_t& ly) const;
    // Lets the application fit a mode to the screen before it is set.
    void AdjustVideoMode(CVideoMode& mode);

    CApplication* GetApplication() const { return m_pApp; }
    CInput* GetInput() const { return m_pInput; }
    const Platform::CSdlWindow& GetWindow() const { return m_window; }
    int32_t GetCullMode() const { return m_nCullMode; }
    float GetClearColor(int nIndex) const { return m_clearColor[nIndex & 3]; }
    // The sizes asked of the shared mesh buffers so far (vertices, vertex size, 16-bit indices).
    int32_t GetMeshVertexCapacity() const { return m_nMeshVertices; }
    int32_t GetMeshIndexCapacity() const { return m_nMeshIndices; }

protected:
    // Makes the window for the request; the plain or OpenGL kind the driver needs.
    virtual bool CreateWindowFor(const CString& title, const CVideoMode& mode);
    // Makes the device once the window exists; false when the driver cannot run here.
    virtual bool CreateDevice(const CVideoMode& mode) = 0;
    // Releases the device (the window still exists).
    virtual void ReleaseDevice() = 0;
    // Resizes the device for a new mode; false when it cannot.
    virtual bool ResetDevice(const CVideoMode& mode) = 0;
    // The kind of window the device draws into.
    virtual Platform::CSdlWindow::EKind GetWindowKind() const = 0;
    // The scan code of a virtual key by the application's key table; -1 for none.
    int32_t TranslateKey(int32_t nVirtualKey) const;
    // A driver's own messages come first; the common procedure handles the rest.
    virtual void DriverWindowProc(const Platform::SWindowMessage& message) { WindowProc(message); }

    CInput* m_pInput;
    CApplication* m_pApp;
    Platform::CSdlWindow m_window;
    int32_t m_nCullMode = 0;
    float m_ortho[4] = {};
    float m_clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Set while the pointer is outside the window.
    bool m_bMouseOutside = true;
    // Keys held through Alt+Enter: their events stay unreported until released.
    std::set<int32_t> m_swallowedKeys;
    // The game clock when a window move began, and which sound groups the move paused.
    int64_t m_nSizeMoveStart = 0;
    bool m_bSizeMovePaused[2] = {false, false};
    bool m_bQuadBatch = false;
    int32_t m_nLineBatchVertices = 0;
    int32_t m_nMeshVertices = 0;
    int32_t m_nMeshVertexSize = 0;
    int32_t m_nMeshIndices = 0;
};

}  // namespace Engine::Graphics
