#pragma once
// What the game part keeps of the inventory panel's selection: the item the pointer carries, how a second selected
// item acts, how long the selection was held, a deselection that waits for the next cancel, the items' scale on the
// panel and in flight, the combine button's forced press and its tip, and whether a dialog covers the panel.

#include <cstdint>
#include <utility>

class CQuestObject;

class CPartSelection {
public:
    // --- The selected item ---
    // The item the pointer carries, handed over by the panel's selection; null when none.
    void AttachCursorItem(CQuestObject* pObject) { m_pCursorItem = pObject; }
    CQuestObject* GetCursorItem() const { return m_pCursorItem; }
    // A second selected item swaps cells with the first or combines with it.
    bool IsSwapOnSelect() const { return m_bSwapOnSelect; }
    // The time the selection was held; 0 again on every change of selection.
    double GetHeldItemTime() const { return m_fHeldItemTime; }
    void ResetHeldItemTime() { m_fHeldItemTime = 0.0; }
    // A drag that already ended lets its item go back into its cell, without a flight, at the next cancel.
    void DeferDeselection() { m_bPendingDeselection = true; }
    bool IsDeselectionPending() const { return m_bPendingDeselection; }
    // Whether a deselection waited; it no longer does.
    bool TakePendingDeselection() { return std::exchange(m_bPendingDeselection, false); }

    // --- The items' scale on the panel and in flight ("inventory_item_scale") ---
    float GetItemScale() const { return m_fItemScale; }
    void SetItemScale(float fScale) { m_fItemScale = fScale; }

    // --- Combining ---
    // The next HUD command is the combine button's.
    void ForceCombine() { m_bForceCombine = true; }
    // Whether the combine was forced; it no longer is.
    bool TakeForceCombine() { return std::exchange(m_bForceCombine, false); }
    // The combine tip waits for the combine panel to show.
    void SetCombineTipWanted(bool bWanted) { m_bCombineTipWanted = bWanted; }
    bool IsCombineTipWanted() const { return m_bCombineTipWanted; }

    // --- The panel under the dialogs ---
    // A dialog lies over the inventory panel: the locations leave the panel's fade where it is.
    void SetDialogOverPanel(bool bOver) { m_bDialogOverPanel = bOver; }
    bool IsDialogOverPanel() const { return m_bDialogOverPanel; }

private:
    CQuestObject* m_pCursorItem = nullptr;
    bool m_bSwapOnSelect = true;
    double m_fHeldItemTime = 0.0;
    bool m_bPendingDeselection = false;
    float m_fItemScale = 1.0f;
    bool m_bForceCombine = false;
    bool m_bCombineTipWanted = false;
    bool m_bDialogOverPanel = false;
};
