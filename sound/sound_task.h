// Starting and ending sound, and the refill tick that the sound task runs every 50 ms.
#pragma once
#include <cstdint>

namespace os {
struct Window;
}

[[nodiscard]] int InitSound(os::Window* window, std::uint32_t rate);
void ShutdownSound();
void SoundTick();
