#pragma once
// The controls desktop: the root of every control, the receiver of the frame's input and the clock of the
// controls. For now it keeps the root rectangle, the view transform, the characters text entry accepts and the
// frame's input; the controls themselves grow here.

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/Input.h"
#include "engine/core/String.h"

#include <cstdint>
#include <set>

namespace Engine::Controls {

class CDesktop : public IControlsDesktop {
public:
    // Control messages of key events.
    enum EKeyMessage : int32_t { MSG_KEY_DOWN = 31, MSG_KEY_UP = 32, MSG_CHAR = 33 };

    explicit CDesktop(CGraphicsDriver* pGraphics) : m_pGraphics(pGraphics) {}
    ~CDesktop() override;

    // The root control covers the logical screen of the driver's mode.
    bool Init(CGraphicsDriver* pGraphics) override;
    void Tick(double fTime, double fStep) override;
    // Copies the mouse state and hands the key events, in order, to the focused control; the list is emptied.
    void UpdateInput(CInput& input) override;
    void OnPointerLeft() override { m_bPointerInside = false; }
    void DestroyContent() override {}

    // The root control's rectangle.
    void MoveWindow(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void GetRootRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    // A 2x3 matrix of six floats; the identity after construction.
    void SetViewTransform(const float matrix[6]);
    const float* GetViewTransform() const { return m_viewTransform; }
    // Text entry accepts only these characters (UTF-8; emptied first).
    void SetAcceptedCharacters(const CString& characters);
    bool AcceptsCharacter(char16_t character) const { return m_accepted.count(character) != 0; }
    // The cursor id the controls ask for (1: the arrow).
    int32_t GetCursorId() const { return m_nCursorId; }
    const CMouseState* GetMouse() const { return m_pMouse; }
    bool IsPointerInside() const { return m_bPointerInside; }
    double GetTime() const { return m_fTime; }
    // The key events handed on so far, as (control message, value) pairs, for the focused control.
    int32_t GetDispatchedKeyCount() const { return m_nDispatchedKeys; }

    // The registered factory of the application's desktop.
    static IControlsDesktop* CreateForApplication(CGraphicsDriver* pGraphics);

protected:
    // A key event reaches the focused control (none yet).
    virtual void SendToFocus(int32_t nMessage, int32_t nValue);

private:
    CGraphicsDriver* m_pGraphics;
    int32_t m_rect[4] = {};
    float m_viewTransform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    std::set<char16_t> m_accepted;
    int32_t m_nCursorId = 1;
    const CMouseState* m_pMouse = nullptr;
    bool m_bPointerInside = true;
    double m_fTime = 0.0;
    int32_t m_nDispatchedKeys = 0;
};

}  // namespace Engine::Controls
