// Fuzz target: a settings store file of arbitrary bytes, loaded into the game's
// settings as start-up does and written back.
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "os/settings_store.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz_files::Path("settings");
  if (path.empty()) return 0;
  os::SetSettingsStorePath(path.c_str());
  if (!fuzz_files::WriteBytes(path, data, size)) return 0;
  Settings.SettingsStore.config[0] = 0;
  (void)shell::LoadSettings();
  if (os::OpenSettingsStore()) {
    // What the damage check keeps must read back as it says.
    char text[256];
    std::uint8_t window[4];
    (void)os::ReadStoreValue("Server", os::StoreType::Text, text, 32);
    (void)os::ReadStoreValue("InWindow", os::StoreType::Dword, window, sizeof window);
    os::SettingsStoreDamaged();
    os::CloseSettingsStore();
  }
  shell::SaveSettings();
  return 0;
}
