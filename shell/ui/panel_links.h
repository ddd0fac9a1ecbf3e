// The panels' entries in the hook tables of play, the behaviour engine, the state
// screens and the overlays, installed in one call at start-up.
#pragma once

namespace ui {

// Fills the panel members of PlayHooks, BehaviourHooks, ScreenHooks and
// OverlayHooks with the panels' operations, keeping every other member, and
// draws the picture widgets through the widget sprite.
void InstallPanelLinks();

}  // namespace ui
