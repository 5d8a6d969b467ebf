#pragma once
// What the application needs of the subsystems above it (graphics driver, controls desktop and builder, sound,
// particle files), as interfaces those subsystems implement, and the table through which they hand the
// application their factories from static initialisers. The application never names their classes.

#include "engine/app/VideoMode.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <memory>

class CXMLElement;

namespace Engine {

class CGameApplication;
class CInput;
class CLocaleManager;
class IGameGraphics;
class IScreensaverGraphics;
class ISoundSystem;

// The graphics driver as the application drives it; Engine::Graphics::CGraphics implements it.
class CGraphicsDriver {
public:
    virtual ~CGraphicsDriver() = default;

    // Makes the window and the device for the requested mode; false when the driver cannot run here.
    virtual bool Create(const CString& title, const Graphics::CVideoMode& request) = 0;
    // Releases the device and destroys the window.
    virtual void Destroy() = 0;
    // Dispatches waiting window messages; true once the quit message came or the quit flag is set.
    virtual bool ProcessMessages(bool bWait, int32_t nValue) = 0;
    // Starts a frame; false while the device cannot draw.
    virtual bool BeginFrame() = 0;
    // Ends the frame started by BeginFrame.
    virtual void EndFrame() = 0;
    // Shows the finished frame.
    virtual void Present() = 0;
    // Fills the screen outside the viewport.
    virtual void ClearViewport() = 0;
    // Switches to the mode; the previous mode stays on failure.
    virtual bool ChangeVideoMode(const Graphics::CVideoMode& mode) = 0;
    // Shows or hides the pointer by the application's cursor state.
    virtual void UpdateCursor() = 0;
    // The 2D projection over width x height logical units.
    virtual void SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) = 0;
    // The triangle cull mode (0: none).
    virtual void SetCullMode(int32_t nMode) = 0;
    // A logical point in window-client pixels.
    virtual void LogicalToScreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const = 0;
    // The window client area in pixels.
    virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
    // Moves the system pointer to a window-client point.
    virtual void MoveSystemCursor(int32_t x, int32_t y) = 0;
    // A new bitmap in the default pixel format, for frame captures.
    virtual CRefPtr<CReferenced> CreateBitmap() = 0;
    // Copies the back buffer into a bitmap made by CreateBitmap; throws when the driver cannot.
    virtual void GetBackBufferBitmap(CReferenced* pBitmap) = 0;
    // Writes such a bitmap as a BMP file; false when it cannot be written.
    virtual bool SaveBitmap(CReferenced* pBitmap, const CString& path) = 0;
    // The bitmap itself when it is width x height, else a copy box-filtered to that size; null when it is no bitmap,
    // holds no pixels or the copy cannot be made.
    virtual CRefPtr<CReferenced> FitBitmap(CReferenced* pBitmap, int32_t nWidth, int32_t nHeight) = 0;
    // A new, empty sprite-file holder bound to the driver's sprite-file manager.
    virtual CRefPtr<CReferenced> CreateSprFileHolder() = 0;
    // Makes the draw queue's quad batch buffers; false when they cannot be made.
    virtual bool CreateQuadBatch() = 0;
    // Makes the line and primitive batch's buffer of the given vertex count; false when it cannot be made.
    virtual bool CreateLineBatch(int32_t nVertices) = 0;
    // Releases both batches' buffers.
    virtual void ReleaseBatches() = 0;
    // Makes sure the shared mesh buffers hold at least these many vertices (of the given size) and 16-bit indices.
    virtual void EnsureSharedMeshBuffers(int32_t nVertices, int32_t nVertexSize, int32_t nIndices) = 0;
    // The number of device objects the driver holds.
    virtual int32_t GetDeviceObjectCount() const = 0;
    // The resource report's blocks of the driver's place, sprite and map files, each while its manager exists.
    virtual void ReportFiles() = 0;
    // A new 256 x 256 render target to draw into off screen; null when the driver cannot make one.
    virtual CRefPtr<CReferenced> CreateSharedRenderTarget() = 0;

    // Set by closing the window and by the application's exception guard; ends the message pump.
    bool m_bQuit = false;
    // Set while a frame begun by the application is open.
    bool m_bInFrame = false;
    // Set by the application before Create: check the video memory against the required amount.
    bool m_bCheckVideoMemory = false;
    // Where the driver reports the video memory it found (second value); not owned.
    int32_t* m_pVideoMemoryReport = nullptr;
    int32_t m_nRequiredVideoMemory = 0;
    // The current mode: its width and height are the logical resolution.
    Graphics::CVideoMode m_videoMode;
    // Reset by the application when it begins a frame.
    int32_t m_nDrawCount = 0;
    // Quarter turns of the display.
    int32_t m_nOrientation = 0;
    // Draw-state values the application's view reset clears, and two render-state values it sets.
    int32_t m_drawState[5] = {};
    int32_t m_renderState[2] = {};
    // Given by the application before Create: the key table of the input layer and the sound system the window
    // pauses while it is moved (null without sound).
    int (*m_pVirtualKeyToScanCode)(int nVirtualKey) = nullptr;
    ISoundSystem* m_pSound = nullptr;
};

// The controls desktop as the application drives it; Engine::Controls::CDesktopManager implements it.
class IControlsDesktop {
public:
    virtual ~IControlsDesktop() = default;
    // Makes the root window over the driver's logical screen; false when the controls cannot be used.
    virtual bool Create() = 0;
    // One update step (seconds).
    virtual void Tick(double fTime, double fStep) = 0;
    // Turns the application's keyboard and mouse into the control messages of one input update; mouse positions
    // pass through the transform. The key event list is used up.
    virtual void RouteInput(const Geometry::CMatrix23& transform) = 0;
    // The transform the application hands RouteInput.
    virtual const Geometry::CMatrix23& GetInputTransform() const = 0;
    // Delivers the messages queued for the next delivery.
    virtual void ProcessPostedMessages() = 0;
    // The pointer left the window.
    virtual void OnPointerLeft() = 0;
    // Destroys the content control while it is alive; the first step of taking the desktop down.
    virtual void DestroyContent() = 0;
    // The cursor id the controls under the pointer ask for (1: the arrow).
    virtual int32_t GetCursorId() const { return 1; }
    // The map from the application's mouse coordinates to the desktop's (the identity after creation).
    virtual void SetViewTransform(const Geometry::CMatrix23& transform) = 0;
    // The characters text entry accepts, as UTF-8; empty accepts every character.
    virtual void SetAllowedChars(const CString& sUtf8) = 0;
};

// The controls builder; the application only owns it.
class IControlsBuilder {
public:
    virtual ~IControlsBuilder() = default;
    // The locale manager the built controls take their texts and fonts from.
    virtual void SetLocaleManager(CLocaleManager* /*pLocale*/) {}
};

// The sound system as the application drives it; the sound manager implements it.
class ISoundSystem {
public:
    virtual ~ISoundSystem() = default;
    // Builds the driver list and makes the driver the "sound" settings name (null: defaults); false when none.
    virtual bool CreateDriver(const CXMLElement* pSettings) = 0;
    // Drops the initialized marker and the samples, shuts the driver down and deletes it.
    virtual void Shutdown() = 0;
    // Whether a group (0 effects, 1 music) is paused.
    virtual bool IsGroupPaused(int32_t nGroup) const = 0;
    // Pauses a group's playing sounds.
    virtual void PauseGroup(int32_t nGroup) = 0;
    // Resumes a paused group.
    virtual void ResumeGroup(int32_t nGroup) = 0;
    // A group's stored volume.
    virtual float GetGroupVolume(int32_t nGroup) const = 0;
    // Stores a group's volume.
    virtual void SetGroupVolume(int32_t nGroup, float fVolume) = 0;
    // Applies the group's stored settings to its playing sounds.
    virtual void ReapplyGroupSettings(int32_t nGroup) = 0;
    // The resource report's block of the sample files.
    virtual void ReportFiles() = 0;
};

// The particle file manager kept beside the graphics driver.
class IParticleFileManager {
public:
    virtual ~IParticleFileManager() = default;
    // Invalidates the device objects and shuts the particle library down; the manager is deleted afterwards.
    virtual void Shutdown() = 0;
    // Releases the device objects of every loaded file; they are made again by the next preparation.
    virtual void InvalidateDeviceObjects() = 0;
    // The resource report's block of the particle files with their memory and its totals.
    virtual void ReportFiles() = 0;
};

// The factories the subsystems above hand to the application, filled from their static initialisers.
class CApplicationDrivers {
public:
    enum EGraphicsKind : int32_t { GRAPHICS_OPENGL = 0, GRAPHICS_D3D9 = 3 };

    using GraphicsFactory = CGraphicsDriver* (*)(CInput* pInput);
    using DesktopFactory = IControlsDesktop* (*)(CGraphicsDriver* pGraphics);
    using BuilderFactory = IControlsBuilder* (*)(IControlsDesktop* pDesktop);
    // Makes the manager and initializes its particle library; null when that fails.
    using ParticleFactory = IParticleFileManager* (*)(CGraphicsDriver* pGraphics);
    // Makes the game's drawing services over the driver (owned by the caller); null for a driver it cannot serve.
    using GameGraphicsFactory = IGameGraphics* (*)(CGraphicsDriver* pGraphics, CGameApplication* pApp);
    // Makes the screensaver's drawing services over the driver (owned by the caller); null for a driver it cannot
    // serve.
    using ScreensaverGraphicsFactory = IScreensaverGraphics* (*)(CGraphicsDriver* pGraphics);

    static void SetGraphicsFactory(int32_t nKind, GraphicsFactory factory);
    static GraphicsFactory GetGraphicsFactory(int32_t nKind);
    static void SetDesktopFactory(DesktopFactory factory);
    static DesktopFactory GetDesktopFactory();
    static void SetBuilderFactory(BuilderFactory factory);
    static BuilderFactory GetBuilderFactory();
    static void SetParticleFactory(ParticleFactory factory);
    static ParticleFactory GetParticleFactory();
    static void SetGameGraphicsFactory(GameGraphicsFactory factory);
    static GameGraphicsFactory GetGameGraphicsFactory();
    static void SetScreensaverGraphicsFactory(ScreensaverGraphicsFactory factory);
    static ScreensaverGraphicsFactory GetScreensaverGraphicsFactory();
    // The process's sound system (not owned); null without one.
    static void SetSoundSystem(ISoundSystem* pSound);
    static ISoundSystem* GetSoundSystem();
};

// Set from the start-up setting "scenecodegen": scenes and place files look up generated scene code.
extern bool g_bSceneCodeGeneration;

}  // namespace Engine
