#pragma once
// One screen of the game (splash, video, credits, chapter introduction, main menu, the chapter being played) and
// the base of the mini-games that run over it. The game application holds the current state, drives it from its
// update and draw operations and switches states by their results.

#include "engine/core/Referenced.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CApplication;

// A state's music as the application reads it when it takes the music over; the sound bank's part handle
// implements it.
class IMusicProgress {
public:
    virtual ~IMusicProgress() = default;
    // The played fraction of the music (0 when nothing plays).
    virtual double GetProgress() const = 0;
};

class CGameState : public CReferenced {
public:
    // The class node of the state base; the state classes' nodes name it as their primary base.
    static ClassTypeNode* GetStaticTypeNode();
    // The same node under the name the reflection registry looks for, so state classes can name it as their base.
    using ReflectedSelf = CGameState;
    static ClassTypeNode* GetStaticType() { return GetStaticTypeNode(); }
    ClassTypeNode* GetType() const override;
    // Music channel first (unless the application took it over), then the timeline's entries, then the owned
    // objects, then the held object.
    ~CGameState() override;

    // The layout changed (fullscreen switched).
    virtual void Refresh() {}
    // Once a tick (seconds).
    virtual void Update(double fTime, double fElapsed) = 0;
    // Once per fixed update step (seconds).
    virtual void StepUpdate(double /*fTime*/, double /*fStep*/) {}
    // Once per drawn frame.
    virtual void Render() = 0;
    // Right after the state became current.
    virtual void Load() = 0;
    // A new counted reference to the held object; null when none was set.
    virtual CRefPtr<CReferenced> GetOwnerRef() const { return m_pHeld; }

    // Drops the music channel; an application that wants the music to go on takes its own reference first.
    void ReleaseMusic();
    // The button (0 left, 1 right, 2 middle) went down in the last poll.
    bool IsMouseButtonPressed(int32_t nButton) const;
    // The button came up in the last poll.
    bool IsMouseButtonReleased(int32_t nButton) const;

    CApplication* GetApplication() const { return m_pApp; }
    const CRefPtr<CReferenced>& GetMusicChannel() const { return m_pMusic; }
    void SetMusicChannel(const CRefPtr<CReferenced>& pMusic) { m_pMusic = pMusic; }
    // Keeps an object alive for as long as the state lives.
    void AddOwned(const CRefPtr<CReferenced>& pObject) { m_owned.push_back(pObject); }
    // The entries of the state's scene timeline, which the timeline's operations read and change.
    std::vector<CRefPtr<CReferenced>>& GetTimeline() { return m_Timeline; }
    const std::vector<CRefPtr<CReferenced>>& GetTimeline() const { return m_Timeline; }

protected:
    explicit CGameState(CApplication* pApp) : m_pApp(pApp) {}

    CRefPtr<CReferenced> m_pHeld;
    CApplication* m_pApp;
    float m_fValue = 0.0f;
    CRefPtr<CReferenced> m_pMusic;
    std::vector<CRefPtr<CReferenced>> m_owned;
    // The scene timeline's entries in the order they were added; counted, as the place code above the shell makes
    // them.
    std::vector<CRefPtr<CReferenced>> m_Timeline;

private:
    // The mouse buttons of the application's input record; false for a button out of range or no input record.
    bool ReadButton(int32_t nButton, bool& bNow, bool& bBefore) const;
};

}  // namespace Engine
