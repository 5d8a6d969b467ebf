#pragma once
// The game part's marks for guiding the player: where the tutorial's balloon points (screen pixels; -1, -1 for no
// point), where the tutorial's hint window points while its step names a map location, and whether the map had a
// location taken.

#include "engine/core/Point.h"

#include <cstdint>

class CPartGuidance {
public:
    void SetTutorialBalloonPos(int32_t x, int32_t y) { m_tutorialBalloonPos = {x, y}; }
    void ClearTutorialBalloonPos() { m_tutorialBalloonPos = {-1, -1}; }
    const Engine::Geometry::CPoint& GetTutorialBalloonPos() const { return m_tutorialBalloonPos; }

    void SetHintAnchor(int32_t x, int32_t y) { m_hintAnchor = {x, y}; }
    const Engine::Geometry::CPoint& GetHintAnchor() const { return m_hintAnchor; }

    void MarkMapClicked() { m_bMapClicked = true; }
    bool WasMapClicked() const { return m_bMapClicked; }

private:
    Engine::Geometry::CPoint m_tutorialBalloonPos{-1, -1};
    Engine::Geometry::CPoint m_hintAnchor{-1, -1};
    bool m_bMapClicked = false;
};
