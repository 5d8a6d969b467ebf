#pragma once
// The debug view's switches, toggled by the cheat keys: the debug overlay (always on with touch input), the object
// labels, the workspace bars and the labels' filter.

class CPartDebugAids {
public:
    bool IsOverlayShown() const { return m_bOverlay; }
    void ToggleOverlay() { m_bOverlay = !m_bOverlay; }
    // Touch input shows the overlay's frame rate on every frame.
    void ShowOverlay() { m_bOverlay = true; }
    bool AreObjectLabelsShown() const { return m_bObjectLabels; }
    void ToggleObjectLabels() { m_bObjectLabels = !m_bObjectLabels; }
    bool AreWorkspaceBarsShown() const { return m_bWorkspaceBars; }
    void ToggleWorkspaceBars() { m_bWorkspaceBars = !m_bWorkspaceBars; }
    // With the filter on, the labels leave out inactive objects and, in a hidden-object scene with items to find,
    // the found ones.
    bool IsLabelFilterOn() const { return m_bLabelFilter; }
    void ToggleLabelFilter() { m_bLabelFilter = !m_bLabelFilter; }

private:
    bool m_bOverlay = false;
    bool m_bObjectLabels = false;
    bool m_bWorkspaceBars = false;
    bool m_bLabelFilter = false;
};
