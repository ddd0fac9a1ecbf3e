// The weapon board's command words, the round row and its scrolling, the gauges and drawing.
#include "shell/ui/weapon_board.h"

#include <algorithm>
#include <cstring>

#include "platform/input.h"
#include "shell/round_tick.h"
#include "shell/ui/widget_env.h"
#include "world/level/rules.h"
#include "world/play/state.h"

// Runs the weapon board as a small state machine over the one global Board. WeaponBoardCommand
// takes command words and, called over and over, also moves the animation on: one command runs,
// one more can wait, and FinishCommand turns the end of a movement into a result. Slot 0 mirrors
// the current weapon for the HUD, while slots 1 to 6 form the column to choose from. FireRound and
// ReloadWeapon change only counts and states, which StepRounds and LayoutRounds turn into
// pictures. ResetWeaponBoard has to run first, because it supplies the screen size, the picture
// sizes and the first weapon.
WeaponBoard Board;

namespace ui {

namespace {
using namespace text_item;

constexpr std::uint32_t kRiseIn = 0x60000020;
constexpr std::uint32_t kFromLeft = 0x60000010;
constexpr std::uint32_t kFromRight = 0x60000008;
// The picture for n clips is n + 12, so 3 clips show sprite 15.
constexpr int kDigitSprite = 12;
constexpr int kHighlightSprite = 5;  // weapon w's highlighted picture is w + 5
// A fired round's state climbs from 1 to this value, one frame per step; 0 means not fired.
constexpr int kFinishedState = 16;

bool Idle(const ImageItem& item) { return (item.flags & ItemBusyMask) == 0; }
bool Active(const ImageItem& item) { return (item.flags & kActive) != 0; }
// Weapon w is bit w - 1, so mask 5 owns weapons 1 and 3. The range test comes first and keeps the
// shift between 0 and 5.
bool Owned(std::int32_t w) { return w >= 1 && w <= 6 && (Board.ownedMask & (1u << (w - 1))); }
// Weapons 5 and 6 show their ammunition as one image whose frame is the level, not as a row of
// rounds.
bool Gauge(std::int32_t w) { return w >= 5; }
bool Open() { return (Board.boardBits & kBoardBitOpen) != 0; }
// Weapon 0 in the public calls stands for the current weapon.
std::int32_t Which(std::int32_t w) { return w == 0 ? Board.current : w; }
bool Valid(std::int32_t w) { return w >= 1 && w <= 6; }

// Weapon 0 is ignored, so MoveHighlight may pass it when nothing is highlighted yet. Weapon 3
// switches between sprite 2 (plain) and sprite 8 (highlighted).
void SetHighlight(std::int32_t w, bool on) {
  if (!Valid(w)) return;
  ImageItem& img = Board.slots[w].weaponImage;
  if (on) {
    SetImageItemScale(img, 1.07f, 0.02f);
    SetItemSprite(img, static_cast<std::uint16_t>(w + kHighlightSprite), 0);
  } else {
    SetImageItemScale(img, 1.0f, -0.02f);
    SetItemSprite(img, static_cast<std::uint16_t>(w - 1), 0);
  }
}

void MoveHighlight(std::int32_t w) {
  SetHighlight(Board.highlighted, false);
  SetHighlight(w, true);
  Board.highlighted = w;
}

void LeaveAllOwned() {
  for (std::int32_t w = 1; w <= 6; ++w) {
    if (!Owned(w)) continue;
    ImageItem& img = Board.slots[w].weaponImage;
    img.flags |= kLeaveLeft;
    SetImageItemSpeeds(img, 0x50000, 0x50000);
  }
}

// The current weapon is left out because OpenColumn doesn't start its image in the column.
bool ColumnAtRest() {
  for (std::int32_t w = 1; w <= 6; ++w)
    if (Owned(w) && w != Board.current && !Idle(Board.slots[w].weaponImage)) return false;
  return true;
}

// The row has arrived but for its last image.
bool RowArrived() {
  const WeaponAmmo& a = Board.ammo[Board.current];
  // A gauge counts as one image, so the loop below checks nothing and the row has arrived at once.
  // With 3 rounds, images 0 and 1 are checked.
  const int shown = Gauge(Board.current) ? 1 : std::min(a.rounds, kRoundImages);
  for (int i = 0; i + 1 < shown; ++i)
    if (Active(Board.roundImages[i]) && !Idle(Board.roundImages[i])) return false;
  return true;
}

// Showing and switching out are both judged by slot 0, the HUD weapon.
bool MovementOver(std::uint32_t command) {
  if (command == kBoardOpen || command == kBoardClose) return ColumnAtRest();
  if (command == kBoardReloadWord) return RowArrived();
  return Idle(Board.slots[0].weaponImage);
}

void ShowCurrentWeapon() {
  WeaponBoard& b = Board;
  WeaponSlot& s = b.slots[0];
  InitImageItem(s.weaponImage, b.screenWidth, b.screenHeight);
  PlaceImageItem(s.weaponImage, 0, b.screenHeight - s.pictureHeight - 4, 0, 0);
  StartImageItem(s.weaponImage, 4, 0, kRiseIn, static_cast<std::uint16_t>(b.current - 1));
  SetImageItemSpeeds(s.weaponImage, 0x40000, 0x40000);
  InitImageItem(s.digitImage, b.screenWidth, b.screenHeight);
  StartImageItem(s.digitImage, s.pictureWidth - 6, 0, kRiseIn, static_cast<std::uint16_t>(s.clips + kDigitSprite));
  // The shown bit is set only once the picture has come to rest, in FinishCommand.
  b.running = kBoardShowWeapon;
}

// False when no other weapon is owned: the board stays closed.
bool OpenColumn() {
  WeaponBoard& b = Board;
  std::int32_t total = 0;
  for (std::int32_t w = 1; w <= 6; ++w)
    if (Owned(w) && w != b.current) total += b.slots[w].pictureHeight;
  if (total == 0) return false;
  // y starts at the bottom edge of a vertically centred column: height 480 and total 200 give 340.
  // Each weapon then takes its own height off, so the lowest number stands lowest.
  std::int32_t y = b.screenHeight - (b.screenHeight - total) / 2;
  for (std::int32_t w = 1; w <= 6; ++w) {
    if (!Owned(w) || w == b.current) continue;
    WeaponSlot& s = b.slots[w];
    y -= s.pictureHeight;
    InitImageItem(s.weaponImage, b.screenWidth, b.screenHeight);
    if (w == 1)
      PlaceImageItem(s.weaponImage, 27, y, 0, 0);
    else
      PlaceImageItem(s.weaponImage, 0, y, 5, 0);
    StartImageItem(s.weaponImage, 0, y, kFromLeft, static_cast<std::uint16_t>(w - 1));
    SetImageItemSpeeds(s.weaponImage, 0x40000, 0x30000);
    InitImageItem(s.digitImage, b.screenWidth, b.screenHeight);
    StartImageItem(s.digitImage, 0, y, kFromLeft, static_cast<std::uint16_t>(s.clips + kDigitSprite));
  }
  b.highlighted = 0;
  b.running = kBoardOpen;
  return true;
}

// The end of a running command's movement: its result.
std::int32_t FinishCommand(std::uint32_t command) {
  WeaponBoard& b = Board;
  switch (command) {
    case kBoardShowWeapon: b.boardBits |= kBoardBitShown; return kBoardShown;
    case kBoardSwitchOut:
      b.boardBits &= ~(kBoardBitOpen | kBoardBitShown);
      // Without a target the HUD weapon is just put away and no other one comes in.
      if (b.switchTarget) {
        WeaponAmmo& a = b.ammo[b.current];
        // gaugeRefill belongs to the current weapon, so what hasn't been filled yet must go back
        // to the old weapon before SelectWeapon changes it.
        a.rounds += b.gaugeRefill;
        b.gaugeRefill = 0;
        std::memset(a.states, 0, sizeof a.states);
        const std::int32_t target = b.switchTarget;
        SelectWeapon(target);
        if (b.onSelected) b.onSelected(target);
        b.switchTarget = 0;
        LayoutRounds();
        // WeaponBoardCommand looks at queued right after this returns, so the new weapon starts to
        // rise in the same call. This replaces a word that was already waiting.
        b.queued = kBoardShowWeapon;
      }
      return kBoardSwitched;
    case kBoardOpen:
      b.boardBits |= kBoardBitOpen;
      HighlightNextWeapon(0);
      return kBoardOpened;
    case kBoardClose: b.boardBits &= ~kBoardBitOpen; return kBoardClosed;
    default: return kBoardBusy;
  }
}

// The highlight follows the pointer only when it has moved since the last call, so a resting mouse
// doesn't undo a choice made by command. The position is remembered even while the board is
// closed.
void Hover() {
  WeaponBoard& b = Board;
  const bool moved = InputLayer.MouseX != b.lastMouseX || InputLayer.MouseY != b.lastMouseY;
  if (Open() && InputLayer.MouseX < 112) {
    for (std::int32_t w = 1; w <= 6; ++w) {
      if (!Owned(w) || w == b.current) continue;
      if (!HitTestImageItem(b.slots[w].weaponImage, InputLayer.MouseX, InputLayer.MouseY)) continue;
      if (w != b.highlighted && b.running == 0 && moved) MoveHighlight(w);
    }
  }
  b.lastMouseX = InputLayer.MouseX;
  b.lastMouseY = InputLayer.MouseY;
}

void UpdateSlots() {
  for (std::int32_t w = 0; w <= 6; ++w) {
    if (w != 0 && !Owned(w)) continue;
    UpdateImageItem(Board.slots[w].weaponImage);
    UpdateImageItem(Board.slots[w].digitImage);
  }
}

// Gives the finished image a second life at the right end of the row. The images form a ring:
// place j is index (firstRound + j) % kRoundImages, and advancing firstRound makes the next image
// the front one.
void ScrollRow(int finished, std::int32_t base, std::int32_t pw) {
  WeaponBoard& b = Board;
  WeaponAmmo& a = b.ammo[b.current];
  const ImageItem& last = b.roundImages[(a.firstRound + kRoundImages - 1) % kRoundImages];
  // Copied now because the finished image may itself be the last one, and InitImageItem below
  // resets it.
  const std::int32_t lastX = last.x, lastY = last.y;
  for (int j = 1; j < kRoundImages; ++j) {
    ImageItem& img = b.roundImages[(a.firstRound + j) % kRoundImages];
    img.flags |= kEnterRight;
    img.targetX = img.x - pw;
  }
  ImageItem& reused = b.roundImages[finished];
  InitImageItem(reused, b.screenWidth, b.screenHeight);
  PlaceImageItem(reused, lastX + pw, lastY, 0, 0);
  StartImageItem(reused, 0, lastY, kFromRight, static_cast<std::uint16_t>(base));
  SetImageItemSpeeds(reused, 0x40000, 0x30000);
  a.firstRound = (a.firstRound + 1) % kRoundImages;
  a.states[finished] = 0;
}

void StepRounds() {
  WeaponBoard& b = Board;
  WeaponAmmo& a = b.ammo[b.current];
  const std::int32_t base = RoundFrameBase(b.current);
  // Frames advance on every second call, while positions are updated on each call, at the end.
  if ((b.callCounter & 1) == 0) {
    if (Gauge(b.current)) {
      SetItemSprite(b.roundImages[0], static_cast<std::uint16_t>(base + a.states[0]), 0);
    } else {
      std::int32_t pw = 0;
      GetSpriteSize(static_cast<std::uint16_t>(base), &pw, nullptr);
      for (int i = 0; i < kRoundImages; ++i) {
        ImageItem& img = b.roundImages[i];
        if (a.states[i] == 0 || !Active(img)) continue;
        ++a.states[i];
        SetItemSprite(img, static_cast<std::uint16_t>(base + a.states[i]), 0);
        if (a.states[i] < kFinishedState) continue;
        if (!(img.flags & kLeaveLeft)) img.flags &= ~kActive;
        // Parked one below the end, so the state can't run on past it; ScrollRow sets it back to 0
        // if the image is reused.
        a.states[i] = kFinishedState - 1;
        int animating = 0;
        for (int k = 0; k < kRoundImages; ++k)
          if (k != i && a.states[k] >= 1 && a.states[k] < kFinishedState) ++animating;
        // Scrolls only while there are more rounds than images. With one round more than images
        // and two quick shots, the first to finish counts the other as animating and scrolls; the
        // second finds none and leaves its place empty.
        if (a.rounds + animating > kRoundImages - 1) ScrollRow(i, base, pw);
      }
    }
  }
  for (ImageItem& img : b.roundImages) UpdateImageItem(img);
}

void DrawDigit(const WeaponSlot& s) {
  // A copy is moved, so the stored item keeps its own position and the digit follows the weapon
  // picture. A 100 by 60 picture at (0, 400) puts the digit at (84, 441).
  ImageItem digit = s.digitImage;
  digit.x = s.weaponImage.x + s.pictureWidth - 16;
  digit.y = s.weaponImage.y + s.pictureHeight - 19;
  DrawImageItem(digit);
}
}  // namespace

std::int32_t RoundFrameBase(std::int32_t weapon) {
  // Entry 0 is only a filler, since Valid turns weapon 0 away. Weapon 3 starts at sprite 64.
  static constexpr std::int32_t kBases[kBoardWeapons] = {22, 22, 43, 64, 85, 106, 127};
  return Valid(weapon) ? kBases[weapon] : 22;
}

// Owned weapons, clip sizes and pending clip sizes are not touched here and carry over from
// before.
void ResetWeaponBoard(std::int32_t width, std::int32_t height, WeaponSelectedFn callback) {
  WeaponBoard& b = Board;
  b.screenWidth = width;
  b.screenHeight = height;
  b.onSelected = callback;
  b.boardBits = 0;
  b.current = 1;
  (void)LoadHudSpriteMember(kHudCounterSpriteSlot, "DECHA.SPR");
  b.highlighted = 0;
  for (std::int32_t w = 1; w <= 6; ++w) {
    WeaponSlot& s = b.slots[w];
    GetSpriteSize(static_cast<std::uint16_t>(w - 1), &s.pictureWidth, &s.pictureHeight);
    s.clips = 0;
    s.flags = 0;
    b.ammo[w] = WeaponAmmo{};
  }
  for (WeaponSlot& s : b.slots) {
    InitImageItem(s.weaponImage, width, height);
    InitImageItem(s.digitImage, width, height);
  }
  for (ImageItem& img : b.roundImages) InitImageItem(img, width, height);
  b.callCounter = b.hoverCounter = b.gaugeRefill = b.switchTarget = 0;
  b.queued = 0;
  // Weapon 1 is loaded by the normal route: its ammunition was cleared above, and ReloadWeapon
  // fills only an empty weapon.
  SetClipCount(1, 1);
  ReloadWeapon(1);
  // Also copies the picture size into slot 0, which the loop above skipped and ShowCurrentWeapon
  // needs.
  SelectWeapon(1);
  // Must be 0 before the command, or the word would be queued instead of started.
  b.running = 0;
  WeaponBoardCommand(kBoardShowWeapon);
}

// Word 0 only moves things on. The return value is a finished command's result, the weapon just
// chosen, kBoardBusy during a reload, or 0.
std::int32_t WeaponBoardCommand(std::uint32_t word) {
  WeaponBoard& b = Board;
  ++b.callCounter;
  // Moves one round from the refill to the weapon, so 40 rounds take 160 calls. states[0] counts
  // what is missing and falls towards 0, the full frame.
  if (b.callCounter % 4 == 0 && b.gaugeRefill > 0) {
    WeaponAmmo& a = b.ammo[b.current];
    ++a.rounds;
    --b.gaugeRefill;
    if (a.states[0] > 0) --a.states[0];
    if (b.gaugeRefill == 0) SetItemSprite(b.roundImages[0], static_cast<std::uint16_t>(RoundFrameBase(b.current)), 0);
  }
  std::int32_t result = 0;
  if (b.running) {
    if (MovementOver(b.running)) {
      result = FinishCommand(b.running);
      b.running = 0;
      // With nothing waiting, the call ends here without a step of animation. Otherwise the
      // waiting word takes the place of the one passed in.
      if (!b.queued) return result;
      word = b.queued;
      b.queued = 0;
    } else if (b.running == kBoardReloadWord) {
      // Unlike the other commands, a reload doesn't hold back a new word; it is handled below in
      // this call.
      result = kBoardBusy;
    } else {
      // Only one word can wait; later ones are dropped until it has been taken.
      if (word && !b.queued) b.queued = word;
      word = 0;
    }
  }
  if (word & kBoardReloadWord) {
    // The low three bits name the weapon, 0 being the current one.
    ReloadWeapon(static_cast<std::int32_t>(word & 7));
    b.running = kBoardReloadWord;
    return 0;
  }
  if (word & kBoardHighlight) {
    const std::int32_t target = static_cast<std::int32_t>(word & 0xF);
    if (target == b.current || !Owned(target)) {
      word = 0;
    } else if (!Open()) {
      // On a closed board a weapon word switches directly; on an open one it only moves the
      // highlight.
      b.switchTarget = target;
      word = kBoardSwitchOut;
    } else {
      HighlightNextWeapon(target);
      word = 0;
    }
  }
  // A choice needs a highlighted weapon: without one the HUD weapon would leave for good.
  if (word == kBoardChoose && Open() && b.highlighted != 0) {
    b.switchTarget = b.highlighted;
    LeaveAllOwned();
    b.running = kBoardSwitchOut;
    result = b.switchTarget;
    // Changing the word lets the switch-out step below send off the rounds and the HUD weapon in
    // this same call.
    word = kBoardSwitchOut;
  }
  if (word == kBoardNext && Open() && b.highlighted < 6) HighlightNextWeapon(0);
  if (word == kBoardPrevious && Open() && b.highlighted > 1) HighlightPreviousWeapon();
  if (word == kBoardShowWeapon && !(b.boardBits & kBoardBitShown)) ShowCurrentWeapon();
  if (word == kBoardOpen && !Open() && !OpenColumn()) return result;
  if (word == kBoardClose && Open()) {
    LeaveAllOwned();
    b.running = kBoardClose;
  }
  if (word == kBoardSwitchOut && (b.boardBits & kBoardBitShown)) {
    FlyOffRounds();
    b.slots[0].weaponImage.flags |= kLeaveLeft;
    b.running = kBoardSwitchOut;
  }
  Hover();
  UpdateSlots();
  StepRounds();
  return result;
}

void SetOwnedWeapons(std::uint32_t mask) { Board.ownedMask = mask; }
std::uint32_t GetOwnedWeapons() { return Board.ownedMask; }

std::int32_t GetRoundsLeft(std::int32_t weapon) {
  weapon = Which(weapon);
  return Valid(weapon) ? Board.ammo[weapon].rounds : 0;
}

std::int32_t GetClipCount(std::int32_t weapon) {
  weapon = Which(weapon);
  return Valid(weapon) ? Board.slots[weapon].clips : 0;
}

std::int32_t GetClipSize(std::int32_t weapon) {
  weapon = Which(weapon);
  return Valid(weapon) ? Board.clipSizes[weapon] : 0;
}

std::int32_t GetCurrentWeapon() { return Board.current; }

std::int32_t GetPendingClipSize(std::int32_t weapon) {
  weapon = Which(weapon);
  return Valid(weapon) ? Board.pendingClipSizes[weapon] : 0;
}

// The size waits for the next ReloadWeapon, so a clip in use keeps its count. Gauge weapons are
// refused, and 0 cancels a waiting size.
void SetPendingClipSize(std::int32_t weapon, std::int32_t size) {
  if (weapon >= 1 && weapon < 5 && size >= 0) Board.pendingClipSizes[weapon] = size;
}

void SetClipCount(std::int32_t weapon, std::int32_t n) {
  WeaponBoard& b = Board;
  weapon = Which(weapon);
  if (!Valid(weapon)) return;
  n = std::clamp(n, 0, kMaxClips);
  b.slots[weapon].clips = n;
  // Only the current weapon has a second copy of its count, in slot 0.
  if (weapon != b.current) return;
  WeaponSlot& s = b.slots[0];
  s.clips = n;
  if (!Active(s.digitImage)) return;
  // The digit keeps its centre when the new sprite has another width: from 10 wide at x 100 to 6
  // wide gives x 102.
  const std::int32_t cx = s.digitImage.x + s.digitImage.width / 2;
  const std::int32_t cy = s.digitImage.y + s.digitImage.height / 2;
  SetItemSprite(s.digitImage, static_cast<std::uint16_t>(kDigitSprite + n), 0);
  s.digitImage.x = cx - s.digitImage.width / 2;
  s.digitImage.y = cy - s.digitImage.height / 2;
}

// Changes the selection only; ownership isn't checked, and the caller has to run LayoutRounds for
// the new row.
void SelectWeapon(std::int32_t weapon) {
  WeaponBoard& b = Board;
  if (!Valid(weapon)) return;
  b.slots[b.current].flags &= ~kSlotCurrent;
  // FireRound indexes the images by this count, and a newly laid out row starts again at image 0.
  b.ammo[b.current].fired = 0;
  b.current = weapon;
  b.slots[0].clips = b.slots[weapon].clips;
  b.slots[0].pictureWidth = b.slots[weapon].pictureWidth;
  b.slots[0].pictureHeight = b.slots[weapon].pictureHeight;
  b.slots[weapon].flags = kSlotCurrent;
}

void ReloadWeapon(std::int32_t weapon) {
  WeaponBoard& b = Board;
  weapon = Which(weapon);
  if (!Valid(weapon)) return;
  WeaponAmmo& a = b.ammo[weapon];
  const std::int32_t clips = b.slots[weapon].clips;
  // Only an empty weapon reloads. Weapon 1 needs no clip and uses none up.
  if (!(clips > 0 || weapon == 1) || a.rounds != 0) return;
  // During a refill the rounds may still read 0; without this test a second call would spend
  // another clip.
  if (Gauge(weapon) && b.gaugeRefill > 0) return;
  if (weapon > 1) SetClipCount(weapon, clips - 1);
  if (b.pendingClipSizes[weapon] > 0) {
    b.clipSizes[weapon] = b.pendingClipSizes[weapon];
    b.pendingClipSizes[weapon] = 0;
  }
  a.rounds = b.clipSizes[weapon];
  a.fired = 0;
  a.firstRound = 0;
  std::memset(a.states, 0, sizeof a.states);
  // The gauge fills one round every fourth call; only the current weapon's refill runs.
  if (Gauge(weapon) && weapon == b.current) {
    // The rounds wait in gaugeRefill and can't be fired until WeaponBoardCommand hands them over.
    b.gaugeRefill = a.rounds;
    a.rounds = 0;
    a.states[0] = static_cast<std::uint8_t>(std::min(b.gaugeRefill, 255));
  }
  // This depends on the weapon in hand, not on the one reloaded. A gauge image stays where it is
  // and just changes its frame in StepRounds.
  if (!Gauge(b.current)) LayoutRounds();
}

void FireRound() {
  WeaponBoard& b = Board;
  WeaponAmmo& a = b.ammo[b.current];
  if (a.rounds <= 0) return;
  if (Gauge(b.current)) {
    if (a.states[0] < 255) ++a.states[0];
  } else {
    // State 1 starts the firing animation in StepRounds. The index wraps round the ring, back to
    // images that ScrollRow has reused.
    a.states[a.fired % kRoundImages] = 1;
  }
  ++a.fired;
  --a.rounds;
}

void LayoutRounds() {
  WeaponBoard& b = Board;
  WeaponAmmo& a = b.ammo[b.current];
  const std::int32_t base = RoundFrameBase(b.current);
  std::int32_t pw = 0, ph = 0;
  GetSpriteSize(static_cast<std::uint16_t>(base), &pw, &ph);
  const int n = std::clamp(a.rounds, 0, kRoundImages);
  a.firstRound = 0;
  for (ImageItem& img : b.roundImages) InitImageItem(img, b.screenWidth, b.screenHeight);
  if (Gauge(b.current)) {
    // The level is the number of rounds missing: a clip of 20 with 15 left gives 5.
    const std::int32_t level = std::clamp(b.clipSizes[b.current] - a.rounds, 0, 255);
    a.states[0] = static_cast<std::uint8_t>(level);
    ImageItem& img = b.roundImages[0];
    PlaceImageItem(img, b.screenWidth - pw - 10, 0, 0, 0);
    StartImageItem(img, 0, b.screenHeight - ph - 10, kFromRight, static_cast<std::uint16_t>(base + level));
    SetImageItemSpeeds(img, 0x40000, 0x30000);
    return;
  }
  for (int i = 0; i < n; ++i) {
    ImageItem& img = b.roundImages[i];
    // The row ends 10 pixels from the right edge: with width 640, 3 rounds and pictures 20 wide, x
    // is 570, 590 and 610.
    PlaceImageItem(img, b.screenWidth - n * pw - 10 + i * pw, 0, 0, 0);
    StartImageItem(img, 0, b.screenHeight - ph + 4, kFromRight, static_cast<std::uint16_t>(base));
    SetImageItemSpeeds(img, 0x40000, 0x30000);
  }
}

void FlyOffRounds() {
  for (ImageItem& img : Board.roundImages) {
    if (!Active(img)) continue;
    img.flags |= kLeaveDown;
    img.verticalSpeed = 0x50000;
  }
}

// With 0 it searches upwards from the highlight, without wrapping round; if nothing is found the
// highlight stays. Owning 1, 3 and 5 with 3 current, it goes from 1 to 5.
void HighlightNextWeapon(std::int32_t weapon) {
  WeaponBoard& b = Board;
  std::int32_t found = 0;
  if (weapon == 0) {
    for (std::int32_t w = b.highlighted ? b.highlighted : 1; w <= 6 && !found; ++w)
      if (Owned(w) && w != b.current && w != b.highlighted) found = w;
  } else if (Owned(weapon) && weapon != b.highlighted) {
    found = weapon;
  }
  if (found) MoveHighlight(found);
}

void HighlightPreviousWeapon() {
  WeaponBoard& b = Board;
  for (std::int32_t w = b.highlighted - 1; w >= 1; --w)
    if (Owned(w) && w != b.current) {
      MoveHighlight(w);
      return;
    }
}

// Returns 1 on the 31st call in a row with the pointer on the HUD weapon, then counts afresh.
// Leaving the picture or opening the board resets the count.
std::int32_t WeaponHoverTick() {
  WeaponBoard& b = Board;
  if (!Open() && HitTestImageItem(b.slots[0].weaponImage, InputLayer.MouseX, InputLayer.MouseY)) {
    if (++b.hoverCounter >= 31) {
      b.hoverCounter = 0;
      return 1;
    }
    return 0;
  }
  b.hoverCounter = 0;
  return 0;
}

std::int32_t DrawWeaponBoard() {
  WeaponBoard& b = Board;
  for (std::int32_t w = 0; w <= 6; ++w) {
    const WeaponSlot& s = b.slots[w];
    DrawImageItem(s.weaponImage);
    // Weapon 1 gets no digit, as its reloads cost no clips.
    const bool digit = w == 0 ? b.current != 1 : (w >= 2 && Owned(w));
    if (digit && Active(s.weaponImage)) DrawDigit(s);
  }
  const WeaponAmmo& a = b.ammo[b.current];
  const ImageItem& first = b.roundImages[a.firstRound % kRoundImages];
  DrawImageItem(first);
  std::int32_t pw = 0;
  GetSpriteSize(static_cast<std::uint16_t>(RoundFrameBase(b.current)), &pw, nullptr);
  for (int j = 1; j < kRoundImages; ++j) {
    ImageItem img = b.roundImages[(a.firstRound + j) % kRoundImages];
    if (Active(first) && Active(img)) {
      // The others are lined up behind the front image, so the row stays evenly spaced while it
      // scrolls. Images too far past the right edge are skipped.
      img.x = first.x + j * pw;
      if (img.x > b.screenWidth + img.marginWidth - pw) continue;
    }
    DrawImageItem(img);
  }
  return 0;
}

void CloseWeaponBoard() {
  // This only starts the closing; the column still needs further WeaponBoardCommand calls to slide
  // out.
  WeaponBoardCommand(kBoardClose);
  if (!play::InNetGame()) play::HideMenuOverlay();
  Round.WeaponBoardOpen = 0;
  // The open board kept the keys from aiming.
  LevelRules.KeyAimAllowed = 1;
}

// Clears ownership, clip sizes and the callback too, which ResetWeaponBoard alone doesn't do for
// the first two.
void RenewWeaponBoardState() { Board = WeaponBoard{}; }

}  // namespace ui
