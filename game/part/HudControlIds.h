#pragma once
// The control ids of the game part's two HUD dialogs: the "menu" layer (the HUD bar with its buttons) and the
// "menubutton" layer (the pause buttons and the coin counter by the inventory). Ids are per dialog: the book button
// of the bar and the bar-mode pause button of the menu-button dialog share a number.

#include <cstdint>

namespace HudIds {

// The "menu" dialog.
constexpr int32_t kMapButton = 1003;
constexpr int32_t kHintButton = 1004;
constexpr int32_t kBookButton = 1005;
constexpr int32_t kMessageText = 1006;
constexpr int32_t kBackButton = 1007;
constexpr int32_t kMessageBar = 1008;
constexpr int32_t kPageBack = 1009;
constexpr int32_t kPageOn = 1010;
constexpr int32_t kGuideButton = 1011;
constexpr int32_t kCombineButton = 1012;
constexpr int32_t kTrophyButton = 1013;

// The "menubutton" dialog: the pause button beside the inventory, the coin counter, and the pause button of the bar
// layout (hidden on the small touch devices). Both pause buttons open the pause dialog.
constexpr int32_t kPauseButton = 1001;
constexpr int32_t kCoinCounter = 1003;
constexpr int32_t kBarPauseButton = 1005;

}  // namespace HudIds
