#pragma once
// The game part's 2D spaces: the view (the current location's place to the screen), the window (the screen to the
// location's place, the view's inverse while a location is fitted) and the HUD's (the inventory bar's design to the
// screen) with its inverse.

#include "engine/core/Matrix23.h"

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

private:
    Engine::Geometry::CMatrix23 m_view;
    Engine::Geometry::CMatrix23 m_window;
    Engine::Geometry::CMatrix23 m_hud;
    Engine::Geometry::CMatrix23 m_hudInverse;
};
