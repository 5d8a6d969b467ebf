#pragma once
// The chapter's windows and services: the inventory panel, the notebook, the tutorial, the hint list, the strategy
// guide, the chapter map, the game part's own scene player and, in touch input, the pan/zoom view. The load makes
// them (a chapter that is not loaded has none); a set puts a window of the caller's making in the chapter's place.

#include "engine/app/PanZoomView.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/logic/QuestHintList.h"
#include "game/quest/InventoryPanel.h"

#include <memory>
#include <utility>

class CPartWindows {
public:
    template <class T>
    using Ref = Engine::CRefPtr<T>;

    const Ref<CInventoryPanel>& GetInventory() const { return m_pInventory; }
    void SetInventory(Ref<CInventoryPanel> p) { m_pInventory = std::move(p); }
    const Ref<CNotebook>& GetNotebook() const { return m_pNotebook; }
    void SetNotebook(Ref<CNotebook> p) { m_pNotebook = std::move(p); }
    const Ref<CQuestTutorial>& GetTutorial() const { return m_pTutorial; }
    void SetTutorial(Ref<CQuestTutorial> p) { m_pTutorial = std::move(p); }
    // The hint search's list; the game part makes it on first use.
    const Ref<CQuestHintList>& GetHintList() const { return m_pHintList; }
    void SetHintList(Ref<CQuestHintList> p) { m_pHintList = std::move(p); }
    const Ref<CStrategyGuide>& GetStrategyGuide() const { return m_pStrategyGuide; }
    void SetStrategyGuide(Ref<CStrategyGuide> p) { m_pStrategyGuide = std::move(p); }
    const Ref<CChapterMap>& GetChapterMap() const { return m_pChapterMap; }
    void SetChapterMap(Ref<CChapterMap> p) { m_pChapterMap = std::move(p); }
    // Made with the place files; null without an application.
    const Ref<CScenePlayer>& GetScenePlayer() const { return m_pScenePlayer; }
    void SetScenePlayer(Ref<CScenePlayer> p) { m_pScenePlayer = std::move(p); }
    // Null without touch input.
    Engine::CPanZoomView* GetPanZoomView() const { return m_pPanZoomView.get(); }
    void SetPanZoomView(std::unique_ptr<Engine::CPanZoomView> p) { m_pPanZoomView = std::move(p); }

private:
    // Released in the reverse order: the notebook first, the strategy guide last.
    Ref<CStrategyGuide> m_pStrategyGuide;
    Ref<CChapterMap> m_pChapterMap;
    Ref<CScenePlayer> m_pScenePlayer;
    Ref<CQuestTutorial> m_pTutorial;
    std::unique_ptr<Engine::CPanZoomView> m_pPanZoomView;
    Ref<CQuestHintList> m_pHintList;
    Ref<CInventoryPanel> m_pInventory;
    Ref<CNotebook> m_pNotebook;
};
