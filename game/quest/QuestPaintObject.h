#pragma once
// The paint object and the erasing object: a place layer of a location becomes a canvas the player works on with
// an inventory tool held down over it. With another item selected a press shows the block's message. Once the
// canvas is complete and faded, the object tells the puzzle open in the location.

#include "game/quest/PaintCanvas.h"
#include "game/quest/QuestObject.h"

class CQuestPaintObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestPaintObject, CQuestObject)
public:
    // The brush cursor shows over it.
    explicit CQuestPaintObject(CPartGame* pPartGame);
    ~CQuestPaintObject() override;

    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    void OnClick(double /*fTime*/, double /*fStep*/) override {}
    void Render(float fAlpha) override;
    // Its block has no late properties.
    void ReadObjectBlock() override {}
    // Drawn by its canvas while its place object shows.
    bool HasCustomRender() const override { return !IsHidden(); }
    bool NeedsPreparation() const override { return true; }
    void PrepareForLocation() override;

    // Made at the first update; none before.
    const Engine::CRefPtr<CPaintCanvas>& GetCanvas() const { return m_pCanvas; }
    // The item that must be selected to work on the canvas; null when the block names none.
    CQuestObject* GetTool() const { return m_pTool; }

protected:
    Engine::CRefPtr<CPaintCanvas> m_pCanvas;
    // The item that must be selected to work on the canvas; null when the block names none.
    CQuestObject* m_pTool = nullptr;
    // The button was down in the previous played step.
    bool m_bPressed = false;

    // Makes the canvas of the block's "PlaceLayer" and "CompletePercent" when there is none alive, and finds the
    // tool; true when it made one.
    template <class TCanvas>
    bool MakeCanvas();
    // The text of "MessageTextID", as a wrong item shows it; none while a location change runs.
    void ShowWrongItemMessage();
    // Plays the effect from the chapter's bank unless it is already playing.
    void PlayUnlessPlaying(const char* pName);
};

class CQuestErasingObject : public CQuestPaintObject {
    QV_CLASS_TYPE_NODE(CQuestErasingObject, CQuestPaintObject)
public:
    explicit CQuestErasingObject(CPartGame* pPartGame) : CQuestPaintObject(pPartGame) {}
    ~CQuestErasingObject() override;

    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    void Render(float fAlpha) override;
    void PrepareForLocation() override;

    CEraseCanvas* GetEraseCanvas() const { return static_cast<CEraseCanvas*>(m_pCanvas.Get()); }
};
