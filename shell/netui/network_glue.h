// Installs the network set-up's links into the shell (start-up calls it once).
#pragma once

void InstallNetworkSetupHooks();
