#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_X_INPUT)

#include "game_net_sdl/copies.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>

#include <cmath>

#include "os/session.h"
#include "os/settings_store.h"
#include "shell/settings.h"
#include "world/play/game_options.h"

namespace game_copies {

namespace {
// From a click's sending to the game's pass that reads it.
constexpr int kShotDelayMs = 60;
// The own score, white in the upper right corner.
const Box kOwnScore{420, 0, 640, 56};
}  // namespace

bool Gunner::AimAndShoot() {
  Picture f[6];
  f[0] = copy_.Shot();
  for (int i = 1; i < 6; ++i) f[i] = copy_.NextFrame(f[i - 1]);
  // The clock, the scores and rows, the weapon, the meter and clips, and the cross-hair itself.
  const std::vector<Box> leftOut{{0, 0, 160, 64},      {380, 0, 640, 240},
                                 {0, 420, 90, 480},    {590, 330, 640, 480},
                                 {540, 440, 640, 480}, {aimX_ - 26, aimY_ - 26, aimX_ + 26, aimY_ + 26}};
  const auto early = MovingSpots(f[0], f[1], f[2], leftOut);
  const auto late = MovingSpots(f[3], f[4], f[5], leftOut);
  const auto tracks = FollowSpots(early, f[1].when, late, f[4].when, 60.0, 900.0);
  const double lead = 0.15;  // the time given to reach the spot
  bool found = false;
  double bestX = 0, bestY = 0, bestDistance = 1e9;
  for (const Track& t : tracks) {
    // A falling spot is a hit flyer on its way down.
    if (t.vy > 2 * std::fabs(t.vx) && t.vy > 60) continue;
    const double ahead = std::chrono::duration<double>(Clock::now() - t.when).count() + lead;
    const double x = t.x + t.vx * ahead, y = t.y + t.vy * ahead;
    // Near the window's edges the pointer scrolls the view.
    if (x < 64 || x > 640 - 64 || y < 34 || y > 480 - 34) continue;
    const double d = std::hypot(x - aimX_, y - aimY_);
    if (d < bestDistance) bestDistance = d, found = true, bestX = x, bestY = y;
  }
  if (!found) return false;
  const auto arrive = Clock::now() + std::chrono::milliseconds(int(lead * 1000));
  aimX_ = int(bestX), aimY_ = int(bestY);
  copy_.Point(aimX_, aimY_);
  // Two shots around the moment it arrives; the pistol holds five, the right button reloads.
  for (int k = 0; k < 2; ++k) {
    std::this_thread::sleep_until(arrive + std::chrono::milliseconds(k * 40 - kShotDelayMs - 20));
    copy_.Fire();
    if (++clip_ == 5) copy_.Fire(3), clip_ = 0;
  }
  ++shots_;
  return true;
}

void Gunner::TakeStart() {
  if (startWhite_ < 0) startWhite_ = WhitePixels(copy_.Shot(), kOwnScore);
}
bool Gunner::Scored() { return WhitePixels(copy_.Shot(), kOwnScore) > startWhite_ + 12; }

void Gunner::ShootAt(int x, int y) {
  TakeStart();
  aimX_ = x, aimY_ = y;
  copy_.Point(x, y);
  Sleep(200);
  for (int k = 0; k < 2; ++k) {
    copy_.Fire();
    Sleep(100);
    if (++clip_ == 5) copy_.Fire(3), clip_ = 0, Sleep(300);
  }
  ++shots_;
}

bool Gunner::ShootFor(int seconds, bool untilScored) {
  TakeStart();
  // A pointer left near an edge by the set-up scrolls the view, and nothing can be aimed at.
  copy_.Point(aimX_, aimY_);
  Sleep(300);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    AimAndShoot();
    if (untilScored && Scored()) return true;
  }
  Sleep(300);
  return Scored();
}

GamePortLock::GamePortLock(int seconds) {
  const int fd = open("/tmp/trandolux-game-port.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (Clock::now() >= end) {
      close(fd);
      return;
    }
    Sleep(1000);
  }
  fd_ = fd;
}
GamePortLock::~GamePortLock() {
  if (fd_ >= 0) close(fd_);
}

bool GamePortFree() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(os::kDefaultGamePort);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

bool StoreRoundMinutes(const fs::path& copyDir, int minutes) {
  const fs::path file = copyDir / "config" / "trandolux" / "settings";
  fs::create_directories(file.parent_path());
  os::SetSettingsStorePath(file.c_str());
  shell::InstallStoreRecords();
  bool ok = os::CreateSettingsStore(".", "");
  if (ok) {
    // The first run's defaults, in a window, with the round's length.
    Settings.SettingsStore.config[0] = 0;
    (void)shell::LoadSettings();
    shell::ApplyFirstRunDefaults();
    WorldOptions.GameOptions.netRoundLength = minutes - 1;
    Settings.SettingsStore.inWindow = 1;
    shell::SaveSettings();
    (void)shell::LoadSettings();
    ok = WorldOptions.GameOptions.netRoundLength == minutes - 1;
  }
  os::SetSettingsStorePath(nullptr);
  return ok;
}

Place PlaceOf(std::int32_t slot) {
  const DialogTemplate* t = netui::DialogTemplateOf(slot);
  const int w = netui::DialogUnitsX(*t, t->cx), h = netui::DialogUnitsY(*t, t->cy);
  return {t, (640 - w) / 2, (480 - h) / 2, w, h};
}
std::pair<int, int> ControlAt(std::int32_t slot, std::int32_t id) {
  const Place p = PlaceOf(slot);
  const ControlTemplate& c = p.t->controls[netui::ControlIndex(*p.t, id)];
  return {p.left + netui::DialogUnitsX(*p.t, c.x + c.cx / 2), p.top + netui::DialogUnitsY(*p.t, c.y + c.cy / 2)};
}
void ClickControl(Copy& copy, std::int32_t slot, std::int32_t id) {
  const auto [x, y] = ControlAt(slot, id);
  copy.Click(x, y);
}

bool TitleColour(const std::uint8_t* c) {
  return c[0] > 60 && c[0] < 100 && c[1] > 60 && c[1] < 100 && std::abs(c[0] - c[1]) < 16 && c[2] > 140 && c[2] < 185;
}
bool DarkColour(const std::uint8_t* c) { return c[0] < 50 && c[1] < 50 && c[2] < 60; }
bool DialogShown(Copy& copy, std::int32_t slot) {
  const Picture pic = copy.Shot();
  if (pic.Empty()) return false;
  const Place p = PlaceOf(slot);
  const int y = p.top - 8;
  if (y < 0) return false;
  // The title bar above, the dark client area below its edge.
  int title = 0, body = 0;
  for (int x = p.left + 30; x < p.left + p.w - 30; ++x) {
    title += TitleColour(pic.At(x, y));
    body += DarkColour(pic.At(x, p.top + 3));
  }
  return title > (p.w - 60) / 2 && body > (p.w - 60) / 2;
}

bool WaitFor(int seconds, const std::function<bool()>& done, int pollMs) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    Sleep(pollMs);
  }
  return done();
}

bool ClockRuns(Copy& copy) {
  const Box clock{70, 4, 150, 40};
  const Picture a = copy.Shot();
  Sleep(2500);
  const Picture b = copy.Shot();
  return !a.Empty() && !b.Empty() && DifferingShare(a, b, clock) > 0.01;
}

// Rows 1 to 3 under the own score are red, green and blue.
long RowInk(Copy& copy, int row) {
  const Picture p = copy.Shot();
  if (p.Empty()) return 0;
  long n = 0;
  const int top = 60 + 56 * (row - 1);
  for (int y = top; y < top + 50; ++y)
    for (int x = 400; x < 640; ++x) {
      const std::uint8_t* c = p.At(x, y);
      const int own = c[row - 1], a = c[row % 3], b = c[(row + 1) % 3];
      n += own > 200 && a < 60 && b < 60;
    }
  return n;
}

bool ToSearch(Copy& c, const std::string& name) {
  for (int tries = 0; tries < 4; ++tries) {
    c.Hold("Return");
    Sleep(2500);
    c.Hold("Down");
    c.Hold("Down");
    c.Hold("Return");
    if (WaitFor(15, [&] { return DialogShown(c, kSlotNameEntry); })) {
      Sleep(1500);
      c.Type(name);
      c.Hold("Return");
      return WaitFor(20, [&] { return DialogShown(c, kSlotSearchHost); });
    }
    c.Save("try_" + std::to_string(tries) + ".png");
    // Somewhere else in the menu: back to its top.
    for (int i = 0; i < 3; ++i) c.Hold("Escape");
    Sleep(3000);
  }
  return false;
}

bool HostToLobby(Copy& host, const std::string& name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    ClickControl(host, kSlotSearchHost, kIdCreate);
    if (!WaitFor(20, [&] { return DialogShown(host, kSlotSession); })) return Fail(host, "no session dialog");
    // The field takes the keys a frame or two after the dialog shows, and a loaded
    // machine can miss the first ones: type again while the dialog stays.
    for (int tries = 0; tries < 3; ++tries) {
      Sleep(1500);
      for (int i = 0; i < 16; ++i) host.Hold("BackSpace");
      host.Type("gallery");
      host.Hold("Return");
      if (WaitFor(20, [&] { return DialogShown(host, kSlotLocalChat); })) return true;
      if (!DialogShown(host, kSlotSession)) break;
    }
    // A program that knows no lock took the game's port between this copy's
    // games, and the copy says the connection failed: it hosts anew once the
    // port is free.
    if (name.empty() || GamePortFree() || !DialogShown(host, kSlotMessage)) break;
    host.Save("port_taken_" + std::to_string(attempt) + ".png");
    ClickControl(host, kSlotMessage, kIdOk);
    if (!WaitFor(600, GamePortFree, 2000)) break;
    if (!WaitFor(10, [&] { return DialogShown(host, kSlotSearchHost); }) && !ToSearch(host, name)) break;
  }
  return Fail(host, "no host lobby");
}

bool ClientToLobby(Copy& client, const std::string& address) {
  ClickControl(client, kSlotSearchHost, kIdSearchAddress);
  Sleep(500);
  // The field may hold the address of the last game.
  for (int i = 0; i < 16; ++i) client.Hold("BackSpace");
  client.Type(address);
  Sleep(300);
  ClickControl(client, kSlotSearchHost, kIdSearchToggle);
  // The found game's row, the first of the list.
  const Place list = PlaceOf(kSlotSearchHost);
  const auto [lx, ly] = ControlAt(kSlotSearchHost, kIdHostList);
  const int rowY = list.top + netui::DialogUnitsY(*list.t, 27) + 30;
  (void)ly;
  const bool found = WaitFor(20, [&] {
    const Picture p = client.Shot();
    return !p.Empty() && TitleColour(p.At(lx, rowY)) == false && p.At(lx, rowY)[2] > 90;
  });
  if (!found) return Fail(client, "the search found no game");
  // A loaded machine can lose the row's click or Join's: both again while the search stays.
  for (int tries = 0; tries < 2; ++tries) {
    client.Click(lx, rowY);
    ClickControl(client, kSlotSearchHost, kIdJoin);
    if (WaitFor(20, [&] { return DialogShown(client, kSlotLocalChat); })) return true;
    if (!DialogShown(client, kSlotSearchHost)) break;
  }
  return Fail(client, "no client lobby");
}

bool StartRound(const std::vector<Copy*>& all, int round) {
  Copy& host = *all.front();
  std::vector<int> loads;
  for (Copy* c : all) loads.push_back(c->Opened("level05.pak"));
  ClickControl(host, kSlotLocalChat, kIdStartGame);
  auto allLoaded = [&] {
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i]->Opened("level05.pak") <= loads[i]) return false;
    return true;
  };
  if (!WaitFor(60, allLoaded)) return Fail(host, "the level did not load on every copy");
  for (Copy* c : all)
    if (!WaitFor(
            60, [&] { return ClockRuns(*c); }, 0)) {
      c->Save("round" + std::to_string(round) + ".png");
      return Fail(*c, "a round did not start");
    }
  return true;
}

bool Fail(Copy& c, const std::string& what) {
  c.Save("failed.png");
  ADD_FAILURE() << what << "\n" << c.Output();
  return false;
}

}  // namespace game_copies

#endif
