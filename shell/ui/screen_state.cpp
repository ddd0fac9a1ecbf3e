// The state screens' values, their fade pictures and their hook table.
#include "shell/ui/screen_state.h"

StateScreenState Screens;

namespace {
alignas(Image16) std::uint8_t g_fadeTarget[kFadePictureBytes];
alignas(Image16) std::uint8_t g_fadeShown[kFadePictureBytes];
}  // namespace

Image16* const FadeTargetPicture = reinterpret_cast<Image16*>(g_fadeTarget);
Image16* const FadeShownPicture = reinterpret_cast<Image16*>(g_fadeShown);

namespace ui {

namespace {
struct State {
  ScreenHooks links{};
};
State g;
}  // namespace

void SetScreenHooks(const ScreenHooks& links) { g.links = links; }
void RenewStateScreens() {
  Screens = StateScreenState{};
  g = State{};
}
const ScreenHooks& GetScreenHooks() { return g.links; }

}  // namespace ui
