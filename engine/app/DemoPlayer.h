#pragma once
// The demo player: loads a demo file into commands and replays one recorded frame per tick in place of the
// application's own input, update and draw. It paces playback to the recorded clock, pauses on the space bar,
// fast-forwards while the right arrow key is held, draws the demo time over every frame and checks that the random
// generator stays in step with the recording.

#include "engine/app/DemoPassThrough.h"
#include "engine/core/BlockList.h"
#include "engine/core/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {
class IKeyMouseSource;
}

namespace Engine {

class CDemoCommand;
class CDemoInputSnapshot;

// The overlay's text, drawn by the graphics layer.
class IDemoOverlayFont {
public:
    virtual ~IDemoOverlayFont() = default;
    // Draws the text (lines split at '\n') at a logical point in a packed colour, alpha in the top byte.
    virtual void DrawText(const CString& text, int32_t x, int32_t y, uint32_t nColor) = 0;
};

// The overlay font the player asks the graphics layer for.
struct CDemoOverlayFontRequest {
    const char* m_pName = "info_font";
    const char* m_pFace = "Arial";
    int32_t m_nSize = 12;
    int32_t m_nFirstCharacter = 32;
    int32_t m_nLastCharacter = 127;
};

class CDemoPlayer : public CDemoObject {
public:
    // Makes the overlay font; the graphics layer installs it from a static initialiser. Null result: no overlay.
    using OverlayFontFactory =
        std::unique_ptr<IDemoOverlayFont> (*)(CGraphicsDriver* pGraphics, const CDemoOverlayFontRequest& request);
    using SleepFunction = std::function<void(uint32_t nMilliseconds)>;

    static constexpr size_t kArenaBlockSize = 32764;
    static constexpr int kPauseKey = 57;
    static constexpr int kFastForwardKey = 205;

    explicit CDemoPlayer(CApplication* pOwner);
    ~CDemoPlayer() override;

    // The class node of the player.
    virtual ClassTypeNode* GetType() const;
    // Replays the commands up to the next frame boundary, or redraws the frame while paused.
    virtual void PlayFrame();
    // Paces playback to the recorded clock at each frame update.
    virtual void SyncTime(double fTime);
    // Waits while the application is inactive, letting the driver process its messages.
    virtual void WaitActive();
    // Whether this draw command draws (only every 100th while fast-forwarding).
    virtual bool ShouldDraw();
    // Draws the demo time, and the fast-forward and pause marks.
    virtual void DrawOverlay();
    // Destroys the commands and lets go of the overlay font.
    virtual void Clear();

    static ClassTypeNode* GetStaticType();

    // Loads a demo file; false when it cannot be opened. A wrong magic or a newer version throws; a file cut short
    // or holding an unknown kind keeps the commands before the damage.
    bool Load(const CString& path);
    // One frame through the application with the overlay on top; the border fill only when asked.
    bool DrawFrameWithOverlay(bool bBorderFill = true);

    // Where the pause and fast-forward keys are read (the system keyboard unless set).
    void SetKeySource(std::shared_ptr<Platform::IKeyMouseSource> source) { m_keySource = std::move(source); }
    void SetSleepFunction(SleepFunction sleep) { m_sleep = std::move(sleep); }
    static void SetOverlayFontFactory(OverlayFontFactory factory);

    int32_t GetCommandCount() const { return static_cast<int32_t>(m_commands.size()); }
    CDemoCommand* GetCommand(int32_t nIndex) const { return m_commands[static_cast<size_t>(nIndex)]; }
    int32_t GetNextCommandIndex() const { return m_nNextCommand; }
    bool IsPaused() const { return m_bPaused; }
    bool IsFastForward() const { return m_bFastForward; }
    double GetDemoTime() const { return m_fDemoTime; }
    const CBlockList& GetArena() const { return m_arena; }

private:
    CDemoInputSnapshot& GetPreviousInput();
    void Sleep(uint32_t nMilliseconds);
    // The pause and fast-forward keys; false when they cannot be read.
    bool ReadKeys(uint8_t keys[256]);

    CBlockList m_arena;
    std::unique_ptr<IDemoOverlayFont> m_pFont;
    bool m_bFontTried = false;
    std::vector<CDemoCommand*> m_commands;
    int32_t m_nNextCommand = 0;
    int32_t m_nDrawCounter = 0;
    bool m_bFastForward = false;
    bool m_bPaused = false;
    bool m_bSpaceWasDown = false;
    double m_fDemoTime = 0.0;
    double m_fClockOffset = -1.0;
    double m_fLastDemoTime = -1.0;
    double m_fLastClockTime = -1.0;
    std::shared_ptr<Platform::IKeyMouseSource> m_keySource;
    bool m_bKeySourceOpen = false;
    SleepFunction m_sleep;
};

// Loads the demo file and, on success, makes the player the application's demo player; false (normal play) when
// the file cannot be opened. A wrong magic or version throws.
bool StartDemoPlayback(CApplication& app, const CString& path);

}  // namespace Engine
