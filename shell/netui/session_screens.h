// The session step's screens: the connecting dialog, the "Search Host" dialog's
// step and the session properties, as the shell installs them into net/.
#pragma once
#include <cstdint>

#include "net/session_step.h"
#include "shell/netui/dialog_model.h"

// The values of the search dialog's step counter; 0 opens the dialog.
enum class SearchStep : std::int32_t {
  Open = 0,
  Shown = 1,
  OpenOptions = 2,  // the network options over the hidden search
  WaitForOptions = 3,
};

namespace netui {

// 0 open, 1 a game was chosen and copied, 2 the user chose to create, -2 the
// dialog cannot open, -3 the user closed it.
std::int32_t SearchHostStep(NetSession* s, const char* address, std::int32_t* subStep);
void StopHostSearch(NetSession* s, SearchHostDialog* dialog);
// Points the session step's screens at these dialogs (start-up and tests).
void InstallNetSessionScreens();

}  // namespace netui
