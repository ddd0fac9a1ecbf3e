// One round pass of a busy level once its flyers are out (the round tick and the
// end of its call), and the frame of the same state, on the real backend with
// SDL's dummy drivers, each in turn with a memcpy of the frame; the goal is a pass
// and its frame under 1 ms together. The busy level is the demo's LEVEL05 with eight
// times its flyers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "bench/anchor_ratio.h"
#include "demo_view.h"
#include "os/le_bytes.h"
#include "platform/pak.h"
#include "platform/pak_scramble.h"
#include "shell/frame_driver.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_glue.h"
#include "tools/content/pak_writer.h"
#include "tools/content/temp_folder.h"
#include "world/drawing/scene_draw.h"
#include "world/play/game_options.h"
#include "world/scoring/points.h"

namespace {

constexpr int kBusyFactor = 8;

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return le::U32(b.data() + at); }

// Every count in the script's DUPLICATE and TAKE lines times kBusyFactor.
std::string Busier(const std::string& script) {
  static const std::regex kCount(R"(((?:DUPLICATE\s*=?\s*)|(?:TAKE\s+\S+\s+))(\d+))");
  std::string out;
  auto last = script.cbegin();
  for (std::sregex_iterator m(script.begin(), script.end(), kCount), end; m != end; ++m) {
    out.append(last, (*m)[0].first);
    out += (*m)[1].str() + std::to_string(std::stoi((*m)[2].str()) * kBusyFactor);
    last = (*m)[0].second;
  }
  out.append(last, script.cend());
  return out;
}

// The demo's LEVEL05.PAK copied member by member into `folder` as BUSY05.PAK,
// with its script made busier; the stem to load, or "" when the copy failed.
std::string WriteBusyLevel(const std::string& folder) {
  std::ifstream in("LEVEL05.PAK", std::ios::binary);
  const std::vector<std::uint8_t> pak((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (folder.empty() || pak.size() < kPakHeaderSize) return "";
  content::PakWriter out;
  for (std::uint32_t i = 0, count = U32(pak, 4); i < count; ++i) {
    const std::size_t at = kPakHeaderSize + std::size_t(i) * kPakDirEntrySize;
    if (at + kPakDirEntrySize > pak.size()) return "";
    const std::uint32_t offset = U32(pak, at), size = U32(pak, at + 4);
    if (offset > pak.size() || size > pak.size() - offset) return "";
    const char* stored = reinterpret_cast<const char*>(&pak[at + 8]);
    std::string name(stored, strnlen(stored, kPakNameSize));
    std::vector<std::uint8_t> data(pak.begin() + offset, pak.begin() + offset + size);
    bool added;
    if (content::PakWriter::IsTextByDefault(name)) {
      pak_scramble::Unscramble(data.data(), data.size());
      std::string text(data.begin(), data.end());
      if (name == "LEVEL05.CFG") {
        name = "BUSY05.CFG";
        text = Busier(text);
      }
      added = out.Add(name, text);
    } else {
      added = out.Add(name, data, false);
    }
    if (!added) return "";
  }
  const std::string stem = folder + "/BUSY05";
  return out.Write(stem + ".PAK") ? stem : "";
}

// The busy level loaded with the game's hooks, then played for 20 seconds so its flyers are out.
bool Ready() {
  static const bool ready = [] {
    if (!demo_view::Open(TRX_DEMO_DIR)) return false;
    shell::InstallGameHooks();
    WorldOptions.SinglePlayer = 1;
    PlayState.GameMode = kGameModeScoreChase;
    SpriteObjectSettings.ScreenWidth = 640;
    SpriteObjectSettings.ScreenHeight = 480;
    shell::LoadHudSprites();
    ui::ResetWeaponBoard(640, 480, shell::OnWeaponSelected);
    static const content::TempFolder folder;
    const std::string busy = WriteBusyLevel(folder.path);
    if (busy.empty()) return false;
    level_session::Load(busy.c_str(), 5);
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = 0;
    for (int i = 0; i < 1200; ++i) {
      ++PlayState.LogicTick;
      PlayState.ShellFlags.TickAdvanced = 1;
      shell::RunRoundTick();
      shell::FinishRoundCall();
    }
    return true;
  }();
  return ready;
}

std::int32_t LiveElements() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < Elements.ElementCount && i < kElementCount; ++i) n += ElementTable[i].Active != 0;
  return n;
}

// One pass of the round as the game's tick runs it.
void Pass() {
  ++PlayState.LogicTick;
  PlayState.ShellFlags.TickAdvanced = 1;
  shell::RunRoundTick();
  shell::FinishRoundCall();
  benchmark::DoNotOptimize(Points.Score);
}

void BM_RoundPass(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set, no display or no busy level");
    return;
  }
  anchor_ratio::FrameCopy copy(640, 480);
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(state, copy, Pass);
  state.counters["elements"] = Elements.ElementCount;
  state.counters["active"] = LiveElements();
  anchor_ratio::AddFrameRows("round pass, busy level 5", copy.Name(), p);
}
BENCHMARK(BM_RoundPass)->Unit(benchmark::kMicrosecond);

void BM_RoundPassAndFrame(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set, no display or no busy level");
    return;
  }
  DisplayManager.FrameCallback = shell::RenderFrame;
  anchor_ratio::FrameCopy copy(640, 480);
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(state, copy, [] {
    Pass();
    (void)PresentFrame(0);  // the frame callback draws the round
  });
  state.counters["elements"] = Elements.ElementCount;
  anchor_ratio::AddFrameRows("round pass and its frame, busy level 5", copy.Name(), p, 1e6);
}
BENCHMARK(BM_RoundPassAndFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
