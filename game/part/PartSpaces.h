#pragma once
// The game part's 2D spaces: the view (the current location's place to the screen), the window (the screen to the
// location's place, the view's inverse while a location is fitted) and the HUD's (the inventory bar's design to the
// screen) with its inverse; the location's fit (the view's offset and scale, the fit before the pan/zoom view in
// touch input, the background of a window location zoomed while the window fades) and the trophy room's fit.

#include "engine/core/Matrix23.h"
#include "engine/core/Vector.h"

class CPartSpaces {
public:
    const Engine::Geometry::CMatrix23& GetView() const { return m_view; }
    const Engine::Geometry::CMatrix23& GetWindow() const { return m_window; }
    void SetView(const Engine::Geometry::CMatrix23& view) { m_view = view; }
    void SetWindow(const Engine::Geometry::CMatrix23& window) { m_window = window; }

    const Engine::Geometry::CMatrix23& GetHud() const { return m_hud; }
    const Engine::Geometry::CMatrix23& GetHudInverse() const { return m_hudInverse; }
    void SetHud(const Engine::Geometry::CMatrix23& hud, const Engine::Geometry::CMatrix23& inverse)
    {
        m_hud = hud;
        m_hudInverse = inverse;
    }

    // --- The location's fit ---
    // The offset and scale the view maps the location's place with.
    const Engine::Geometry::CVector2& GetViewOffset() const { return m_viewOffset; }
    const Engine::Geometry::CVector2& GetViewScale() const { return m_viewScale; }
    void SetViewFit(const Engine::Geometry::CVector2& offset, const Engine::Geometry::CVector2& scale)
    {
        m_viewOffset = offset;
        m_viewScale = scale;
    }
    // Touch input: the fit before the pan/zoom view.
    const Engine::Geometry::CMatrix23& GetTouchBase() const { return m_touchBase; }
    void SetTouchBase(const Engine::Geometry::CMatrix23& base) { m_touchBase = base; }
    // The background a window location is opened over, as it is drawn while the window fades, and its inverse.
    const Engine::Geometry::CMatrix23& GetZoomedBackground() const { return m_zoomedBg; }
    const Engine::Geometry::CMatrix23& GetZoomedBackgroundInverse() const { return m_zoomedBgInverse; }
    void SetZoomedBackground(const Engine::Geometry::CMatrix23& matrix, const Engine::Geometry::CMatrix23& inverse)
    {
        m_zoomedBg = matrix;
        m_zoomedBgInverse = inverse;
    }

    // --- The trophy room's place on the screen, and its inverse ---
    const Engine::Geometry::CMatrix23& GetTrophyRoom() const { return m_trophyRoom; }
    const Engine::Geometry::CMatrix23& GetTrophyRoomInverse() const { return m_trophyRoomInverse; }
    void SetTrophyRoom(const Engine::Geometry::CMatrix23& matrix, const Engine::Geometry::CMatrix23& inverse)
    {
        m_trophyRoom = matrix;
        m_trophyRoomInverse = inverse;
    }

private:
    Engine::Geometry::CMatrix23 m_view;
    Engine::Geometry::CMatrix23 m_window;
    Engine::Geometry::CMatrix23 m_hud;
    Engine::Geometry::CMatrix23 m_hudInverse;
    Engine::Geometry::CVector2 m_viewOffset;
    Engine::Geometry::CVector2 m_viewScale;
    Engine::Geometry::CMatrix23 m_touchBase;
    Engine::Geometry::CMatrix23 m_zoomedBg;
    Engine::Geometry::CMatrix23 m_zoomedBgInverse;
    Engine::Geometry::CMatrix23 m_trophyRoom;
    Engine::Geometry::CMatrix23 m_trophyRoomInverse;
};
