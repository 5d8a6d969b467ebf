#pragma once
// The dialogs of the main menu and the screens around it (the trophy room, its buy and error boxes, the achievement
// dialogs, the extras and options panels): a dialog that fades in after an optional delay and out again, takes no
// input while it fades, pops or shrinks about its centre while it appears, and keeps the id of the child that
// answered.

#include <utility>

#include "engine/controls/Dialog.h"
#include "engine/core/Point.h"
#include "game/dialogs/menu/MenuControlExt.h"

class CMenuDialogHost;

class CMenuDialog : public Engine::Controls::CDialog, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuDialog, Engine::Controls::CDialog, CMenuControlExt)
public:
    CMenuDialog();
    ~CMenuDialog() override;

    // Visible and blocked, transparent; the fade in starts after the delay (seconds).
    void Show(double fDelay);
    // Blocked; fades out from fully shown, and hides at the end.
    void Close();
    // The library's words, then "position_center" and "position_vcenter".
    void ParseStyle() override;
    // Keeps the id of the child that answered.
    bool OnCommand(int32_t nID, int32_t nCode) override;
    // The delay, then the fade at m_fFadeSpeed per second; the input opens at the end of a fade in.
    void Update(double fNow, double fElapsed) override;
    // Through the appear transform and alpha when m_bAnimatedDraw is set.
    void Draw(Engine::Controls::CPaintContext& context) override;

    // progress p (0 hidden, 1 shown) → the alpha (bAlpha) or the scale of the appear kind.
    virtual float GetAppearFactor(float fProgress, bool bDirection, bool bAlpha);
    // The centre of the screen rectangle.
    virtual Engine::Geometry::CPoint GetCentre();

    int32_t GetItemCount() override { return GetChildCount(); }
    Engine::Controls::CBaseControl* GetItem(int32_t nIndex) override;
    float GetAppearAlpha(bool bDirection) override { return GetAppearFactor(GetAlpha(), bDirection, true); }
    // Scales the matrix about GetCentre by the appear scale.
    void ApplyAppearTransform(Engine::Geometry::CMatrix23& matrix, int32_t nViewWidth, int32_t nViewHeight,
                              bool bDirection) override;

    // Shown in its whole parent chain.
    bool IsShown() const { return IsShownInChain(true); }
    // A fade out runs.
    bool IsClosing() const { return IsFading() && !IsFadingIn(); }

    // 0 pop, 1 shrink, 2 fade only.
    void SetAppearKind(int32_t nKind) { m_nAppearKind = nKind; }
    int32_t GetAppearKind() const { return m_nAppearKind; }
    // The id of the control that answered; -1 while none.
    int32_t GetResult() const { return m_nResult; }
    // Answers as if the child nID had sent its command.
    void Answer(int32_t nID) { m_nResult = nID; }
    void ClearResult() { m_nResult = -1; }
    // The answer, cleared.
    int32_t TakeResult() { return std::exchange(m_nResult, -1); }
    // What is left of the delay before the fade starts.
    double GetFadeDelay() const { return m_dFadeDelay; }
    // Draws through the appear transform and alpha.
    void SetAnimatedDraw(bool bAnimated) { m_bAnimatedDraw = bAnimated; }
    bool IsAnimatedDraw() const { return m_bAnimatedDraw; }

    // Darkens the whole screen below the dialog.
    void SetDarken(bool bDarken) { m_bDarken = bDarken; }
    bool Darkens() const { return m_bDarken; }
    // The object the dialog reports to (the game part for the in-game trophy room); not counted.
    void SetOwner(Engine::CReferenced* pOwner) { m_pOwner = pOwner; }
    Engine::CReferenced* GetOwner() const { return m_pOwner; }
    // The room shows the world behind it.
    void SetSeeThrough(bool bSeeThrough) { m_bSeeThrough = bSeeThrough; }
    bool IsSeeThrough() const { return m_bSeeThrough; }

    // --- The main menu's dialog host ---
    // Keeps a counted reference to the host, replacing the previous one.
    void SetHost(CMenuDialogHost* pHost);
    CMenuDialogHost* GetHost() const;
    // A click the dialog does not take goes on to the dialog below it on the host's stack.
    void SetPassClicksDown(bool bPass) { m_bPassClicksDown = bPass; }
    bool PassesClicksDown() const { return m_bPassClicksDown; }

    // --- How the main menu places it ---
    // The dialog covers the whole screen; nAnchorMode 0 as laid out, the trophy room keeps 2.
    void CoverWholeScreen(int32_t nAnchorMode)
    {
        m_bWholeScreen = true;
        m_nAnchorMode = nAnchorMode;
    }
    bool IsWholeScreen() const { return m_bWholeScreen; }
    int32_t GetAnchorMode() const { return m_nAnchorMode; }

private:
    double m_dFadeDelay = 0.0;
    int32_t m_nAppearKind = 0;
    int32_t m_nResult = -1;
    bool m_bAnimatedDraw = false;
    bool m_bDarken = false;
    Engine::CReferenced* m_pOwner = nullptr;
    bool m_bSeeThrough = false;
    bool m_bPassClicksDown = false;
    bool m_bWholeScreen = false;
    int32_t m_nAnchorMode = 0;
    Engine::CRefPtr<CMenuDialogHost> m_pHost;
};

// The main menu's own panels and its back-button bar: they fade in and out without zooming, so their menu part
// draws them through the identity whatever transform it is handed.
class CMainMenuDialog : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CMainMenuDialog, CMenuDialog)
public:
    void ApplyAppearTransform(Engine::Geometry::CMatrix23& matrix, int32_t nViewWidth, int32_t nViewHeight,
                              bool bDirection) override;
};
class CBackButtonDialog : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CBackButtonDialog, CMenuDialog)
public:
    void ApplyAppearTransform(Engine::Geometry::CMatrix23& matrix, int32_t nViewWidth, int32_t nViewHeight,
                              bool bDirection) override;
};

// A dialog that appears about the place object's "matrix_center" (moved by an offset of the owner's) instead of its
// rectangle's centre.
class CMenuIntroDialog : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CMenuIntroDialog, CMenuDialog)
public:
    // Reads "matrix_center" through the object's transform; a missing setting throws.
    void OnControlsCreated() override;
    Engine::Geometry::CPoint GetCentre() override;

    // The place object's "matrix_center" once the controls are built.
    const Engine::Geometry::CPoint& GetMatrixCentre() const { return m_ptMatrixCenter; }

private:
    Engine::Geometry::CPoint m_ptMatrixCenter;
};
// The hint reminder appears the same way; it is a menu dialog of its own, not an intro dialog.
class CMenuHintReminderDialog : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CMenuHintReminderDialog, CMenuDialog)
public:
    void OnControlsCreated() override;
    Engine::Geometry::CPoint GetCentre() override;

    // The place object's "matrix_center" once the controls are built.
    const Engine::Geometry::CPoint& GetMatrixCentre() const { return m_ptMatrixCenter; }

private:
    Engine::Geometry::CPoint m_ptMatrixCenter;
};

// The achievements view.
class CQuestAchievDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestAchievDlg, CMenuDialog)
};
// The two post dialogs of the achievements and of the review request.
class CQuestAchievmentsPostDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestAchievmentsPostDlg, CMenuDialog)
};
class CQuestReviewPostDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestReviewPostDlg, CMenuDialog)
};
