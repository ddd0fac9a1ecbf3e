// The front end's top: its step over the overlays and panels, and the panels'
// links it installs at start-up. The overlay screens themselves stand below.
#pragma once
#include "shell/ui/overlay_screens.h"

namespace ui {

// The panels' links of shell/ui, and the front end's glue to the weapon board and HUD.
void InstallFrontEndPanels();
// The front end's logic of one step: the HUD, the message panel and the
// statistics of a round, the overlay branches, then the network set-up.
void UpdateFrontEndFrame();

}  // namespace ui
