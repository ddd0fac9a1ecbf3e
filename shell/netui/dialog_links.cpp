// The network options as the menu's value page 4 holds them.
#include "shell/netui/dialog_model.h"
#include "shell/ui/menu_system.h"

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
}

}  // namespace netui
