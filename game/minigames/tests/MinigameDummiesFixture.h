#pragma once
// The wig dummies' tests: the mini-game harness with the game's own board (tools/content/MinigameDummiesContent.h),
// the game made directly (as the application would make it by name), stepped as the application steps it, and the
// pointer and the left button scripted per step in the game's own coordinates.

#include "game/minigames/MinigameDummies.h"
#include "game/minigames/tests/MiniGameFixture.h"
#include "tools/content/MinigameDummiesContent.h"

#include <cmath>
#include <string>

class CMinigameDummiesHarness : public CMiniGameHarness {
public:
    using CPart = CMinigameDummies::CPart;
    using CDummy = CMinigameDummies::CDummy;
    using CStripSlot = CMinigameDummies::CStripSlot;

    ~CMinigameDummiesHarness()
    {
        // The application closes the game (its dialogs first).
        m_app.CloseMiniGame(nullptr, m_fNow, 0.0);
        m_pWigs = nullptr;
    }

    // Writes the board and the shared files, makes the game and loads it; it is then fading in.
    void OpenWigs(const Content::SMinigameDummiesData& data = Content::SMinigameDummiesData())
    {
        Content::WriteMinigameDummiesData(m_dir.Path() + "/data/", data);
        OpenContent(Content::MinigameDummiesGame(data));
        m_pWigs = Engine::CRefPtr<CMinigameDummies>(new CMinigameDummies(&m_app));
        m_block.name = "@wigs";
        m_block.bFlag1 = true;
        m_block.bFlag2 = true;
        LoadGame(m_pWigs, GameParams("CMinigameDummies", data.placeFile));
    }
    // Loads and steps until the fade in has ended and the strip is laid out.
    void StartWigs(const Content::SMinigameDummiesData& data = Content::SMinigameDummiesData())
    {
        OpenWigs(data);
        for (int i = 0; i < 100 && Wigs().IsFadingIn(); ++i)
            StepWigs();
        StepWigs();
    }
    CMinigameDummies& Wigs() const { return *m_pWigs; }
    CMinigameDummies::CPartStrip& Strip() const { return *m_pWigs->GetStrip(); }

    void StepWigs(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += kStep;
            Desktop().Tick(m_fNow, kStep);
            Wigs().Update(m_fNow, kStep);
            Wigs().StepUpdate(m_fNow, kStep);
        }
    }
    // Until every flight, slide and scroll has ended.
    void SettleWigs() { StepWigs(24); }

    // The pointer at a point of the game.
    void PointAt(float x, float y)
    {
        const Engine::Geometry::CVector2 screen =
            Engine::Geometry::CMatrix23::Invert(Wigs().GetInputTransform()).TransformPoint({x, y});
        m_app.SetMouse(static_cast<int32_t>(std::lround(screen.x)), static_cast<int32_t>(std::lround(screen.y)));
    }
    // One step with the button going down there; it stays held.
    void PressAt(float x, float y)
    {
        PointAt(x, y);
        m_app.SetButton(0, true, false);
        StepWigs();
        m_app.SetButton(0, true, true);
    }
    // One step with the button coming up there; it stays up.
    void ReleaseAt(float x, float y)
    {
        PointAt(x, y);
        m_app.SetButton(0, false, true);
        StepWigs();
        m_app.SetButton(0, false, false);
    }
    void ClickAt(float x, float y)
    {
        PressAt(x, y);
        ReleaseAt(x, y);
    }
    void ClickAt(const Engine::Geometry::CVector2& p) { ClickAt(p.x, p.y); }

    CPart& Part(const char* pName) const
    {
        for (const Engine::CRefPtr<CPart>& pPart : Wigs().GetParts())
            if (pPart->GetIcon()->GetObject().GetName().Equals(pName))
                return *pPart;
        throw std::string("no part ") + pName;
    }
    CDummy& Dummy(const char* pName) const
    {
        for (const Engine::CRefPtr<CDummy>& pDummy : Wigs().GetDummies())
            if (pDummy->GetName().Equals(pName))
                return *pDummy;
        throw std::string("no dummy ") + pName;
    }
    static Engine::Geometry::CVector2 Centre(const Engine::Geometry::CRect& r)
    {
        return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
    }
    // The index of the part's slot, -1 without one.
    int SlotIndex(const char* pName) const
    {
        const auto& slots = Strip().GetSlots();
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]->GetPart().Get() == &Part(pName))
                return static_cast<int>(i);
        return -1;
    }
    CStripSlot& Slot(const char* pName) const { return *Strip().FindSlot(Part(pName)); }
    // Picks the part up from its slot (which must be in view) and drops it at the point.
    void Carry(const char* pName, const Engine::Geometry::CVector2& to)
    {
        ClickAt(Slot(pName).GetPosition());
        ClickAt(to);
    }
    // Carries the part onto its own dummy, where its scene object lies.
    void PlaceOwn(const char* pName) { Carry(pName, Centre(Part(pName).GetSceneRect())); }
    int WigSounds(const char* pId) { return Plays("CMinigameDummies", pId); }

    Engine::CRefPtr<CMinigameDummies> m_pWigs;
};

class CMinigameDummiesFixture : public ::testing::Test, public CMinigameDummiesHarness {};
