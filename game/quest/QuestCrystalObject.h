#pragma once
// The collectible coin of a location or a hidden-object scene. The game part makes it for blocks whose "Coin" is
// set; connectors show, hide, enable, disable or collect it, though outside hidden-object scenes only those allowed
// to ("CanShowHideCoin") change how it shows.

#include "game/quest/QuestObject.h"

class CQuestCrystalObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestCrystalObject, CQuestObject)
public:
    explicit CQuestCrystalObject(CPartGame* pPartGame) : CQuestObject(pPartGame) { m_bCoin = true; }

    // Marks the block visited; a connector into a coin applies its show, hide, enable and disable bits (in a
    // hidden-object scene, or when allowed) and collects the coin on 0x10.
    void Activate(const CLogicActivation& activation) override;
    // Coins wait, untouched, while the game part waits behind a mini-game.
    void UpdateInactive(double /*fTime*/, double /*fStep*/) override {}
    // Only where the current location has no classic hidden objects to find.
    bool ShowsHoverCursor() const override;
};
