// The network options as the menu's value page 4 holds them.
#include "shell/netui/dialog_model.h"
#include "shell/ui/menu_system.h"
#include "world/play/game_options.h"

namespace netui {

namespace {
constexpr std::int32_t kNetOptionsPage = 4;
}  // namespace

void LoadNetGameOptions() {
  for (int i = 0; i < kNetGameOptionCount && i < kMenuItems; ++i) {
    const MenuValue& v = MenuModule.Menu.pageValues[kNetOptionsPage][i];
    NetDialogs.DialogManager.NetGameOptions[i] = {v.value, v.limit};
  }
}

void StoreNetGameOptions() {
  for (int i = 0; i < kNetGameOptionCount && i < kMenuItems; ++i) {
    MenuValue& v = MenuModule.Menu.pageValues[kNetOptionsPage][i];
    v.value = NetDialogs.DialogManager.NetGameOptions[i].value;
    v.limit = NetDialogs.DialogManager.NetGameOptions[i].extra;
  }
  // The session's player limit and level field and the settings packet read the
  // options block: the page's items 1..6 go there too (the connection stays).
  GameOptionsBlock& o = WorldOptions.GameOptions;
  auto item = [](int i) { return static_cast<std::int32_t>(NetDialogs.DialogManager.NetGameOptions[i].value); };
  o.netRoundLength = item(kOptGameTime);
  o.netTargets = item(kOptChickens);
  o.netSpeed = item(kOptChickensSpeed);
  o.netObjects = item(kOptAmmunition);
  o.netStartLevel = item(kOptLevel);
  o.netMaxPlayers = item(kOptMaxPlayers);
}

}  // namespace netui
