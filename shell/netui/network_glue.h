// Installs the network set-up's links into the shell and the session step's
// screens (start-up calls it once).
#pragma once

namespace netui {

void InstallNetworkSetupHooks();

}  // namespace netui
