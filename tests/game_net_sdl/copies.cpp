#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_X_INPUT)

#include "game_net_sdl/copies.h"

namespace game_copies {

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

bool HostToLobby(Copy& host) {
  ClickControl(host, kSlotSearchHost, kIdCreate);
  if (!WaitFor(20, [&] { return DialogShown(host, kSlotSession); })) return Fail(host, "no session dialog");
  // The field takes the keys a frame or two after the dialog shows, and a loaded
  // machine can miss the first ones: type again while the dialog stays.
  bool inLobby = false;
  for (int tries = 0; tries < 3 && !inLobby; ++tries) {
    Sleep(1500);
    for (int i = 0; i < 16; ++i) host.Hold("BackSpace");
    host.Type("gallery");
    host.Hold("Return");
    inLobby = WaitFor(20, [&] { return DialogShown(host, kSlotLocalChat); });
    if (!inLobby && !DialogShown(host, kSlotSession)) break;
  }
  return inLobby || Fail(host, "no host lobby");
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
  client.Click(lx, rowY);
  ClickControl(client, kSlotSearchHost, kIdJoin);
  if (!WaitFor(20, [&] { return DialogShown(client, kSlotLocalChat); })) return Fail(client, "no client lobby");
  return true;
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
