#pragma once
// The top-level window of the controls: keyboard navigation among its children (tab stops, arrow keys, default
// and cancel buttons), a background drawn from the sprite of its place object, and a hook called once all of its
// controls exist. The navigation operations work on the children of any parent control.

#include "engine/controls/BaseControl.h"

#include <cstdint>

namespace Engine::Controls {

// The score of a candidate's window rectangle seen from the focus's (parent coordinates, through their centres):
// 0 when the candidate is on the wrong side, else lower is nearer.
using FDirectionScorer = int64_t (*)(const Geometry::CIntRect& from, const Geometry::CIntRect& candidate);

int64_t ScoreLeft(const Geometry::CIntRect& from, const Geometry::CIntRect& candidate);
int64_t ScoreRight(const Geometry::CIntRect& from, const Geometry::CIntRect& candidate);
int64_t ScoreUp(const Geometry::CIntRect& from, const Geometry::CIntRect& candidate);
int64_t ScoreDown(const Geometry::CIntRect& from, const Geometry::CIntRect& candidate);

// The child after pChild (the first one for none, a dead child or a stranger); after the last, the first when
// wrapping and none otherwise.
CRefPtr<CBaseControl> GetNextChild(CBaseControl* pParent, CBaseControl* pChild, bool bWrap);
// The mirror of GetNextChild.
CRefPtr<CBaseControl> GetPrevChild(CBaseControl* pParent, CBaseControl* pChild, bool bWrap);
// The first tab stop after pStart. A wrapping walk that comes back to a real start returns the start; one that
// started from none and found no tab stop returns none.
CRefPtr<CBaseControl> GetNextTabStop(CBaseControl* pParent, CBaseControl* pStart, bool bWrap);
// The mirror of GetNextTabStop.
CRefPtr<CBaseControl> GetPrevTabStop(CBaseControl* pParent, CBaseControl* pStart, bool bWrap);
// The first tab stop whose dialog code has the value 1 set; none when there is none.
CRefPtr<CBaseControl> FindDefaultButton(CBaseControl* pParent);
// The first tab stop whose dialog code has the value 2 set; none when there is none.
CRefPtr<CBaseControl> FindCancelButton(CBaseControl* pParent);
// The tab stop with the smallest score above 0 against pFrom (the first on a tie); none when all score 0.
CRefPtr<CBaseControl> FindNearestTabStop(CBaseControl* pParent, CBaseControl* pFrom, FDirectionScorer scorer);
// The first sibling of the child's group: backwards from the child itself to one with the group style, else the
// first child.
CRefPtr<CBaseControl> GetGroupFirst(CBaseControl* pChild);
// The last sibling before the next one with the group style, or the last child.
CRefPtr<CBaseControl> GetGroupLast(CBaseControl* pChild);
// Checks the button and clears the checked style of every other control of its group.
void CheckRadioButton(CBaseControl* pButton);

class CDialog : public CBaseControl {
public:
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // The background sprite of the place object, following the dialog as it moves, then the children.
    void Draw(CPaintContext& context) override;
    // Tab stops, arrow keys, default and cancel buttons, and the first tab stop taking the focus as it is added.
    bool HandleMessage(CControlMessage& message) override;
    // Called once the builder has created every control of the dialog's layer.
    virtual void OnControlsCreated() {}

    // Focuses the next (previous) tab stop after the focused child, wrapping; the first (last) one when the focus
    // is outside the dialog, clearing the focus when the dialog has none.
    void FocusNextTabStop();
    void FocusPrevTabStop();

private:
    // The focus when it is a direct child of the dialog; null otherwise.
    CBaseControl* FocusedChild() const;
    void FocusTabStop(bool bNext);
    // Focuses the button and hands it the key, as if pressed on it; nothing for a disabled or blocked button.
    void PressButton(CBaseControl* pButton, CControlMessage& message);
};

}  // namespace Engine::Controls
