// Frame lists of the [ACTORS] reader: FRAMES, MODELFRAMES and MARGEFRAMES, cut offsets, hotspots, tints.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "os/le_bytes.h"
#include "os/text.h"
#include "world/actors/def.h"
#include "world/actors/reader_frames.h"
#include "world/actors/reader_shared.h"
#include "world/level/resources.h"
#include "world/level/script.h"

namespace actors {

namespace {

// Reads an actor's frame lists: each named picture is loaded into a sprite slot, which then gets
// its cut offset and hotspot and, for some pickups, a tinted palette. One ListState lives for one
// list; words such as ADDPOSITION and CENTER change it, and a frame name uses the values in force
// when it is reached. The readers share ActorDefs.ActorFrameCount as the index of the next frame.
// ReadModelFrames keeps the names and slots that ReadMargeFrames later derives further frames
// from, so the model list has to be read first.
struct ListState {
  // ADDPOSITION goes through Scaled() when it is read and ABSOLUTESHIFT does not, which is why
  // OneFrame divides only addX and addY by the scale again for a name without digits.
  std::int32_t addX = 0, addY = 0;
  std::int32_t absX = 0, absY = 0;
  std::int32_t cx = 0, cy = 0;
  std::int32_t maxBytes = 0, maxWidth = 0, maxHeight = 0;
  // Half the size of the first frame whose cut offset is 0 on that axis. X and Y are searched
  // separately, so they may come from two different frames.
  std::int32_t defaultCenterX = 0, defaultCenterY = 0;
  bool foundX = false, foundY = false;
};

// Divisions by a zero scale or divisor leave the value undivided.
float DivS(float v) { return ActorDefs.ScaleFactor != 0.0f ? v / ActorDefs.ScaleFactor : v; }
std::int32_t Divisor(const ActorDef& a) { return a.cutDivisor ? a.cutDivisor : 1; }
// Truncates toward zero, then keeps the low 16 bits: 1.9 gives 1, -1.9 gives -1. Nothing is
// reported for a value past 16 bits, unlike FitScaled.
std::int16_t I16(double v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }
// A scaled value its i16 field must hold; the conversion of a value past it would be undefined.
std::int16_t FitScaled(double v, const char* keyword) {
  return level::FitI16(std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<std::int64_t>(v) : INT64_MAX, keyword);
}

// The index counts from 0, so an index equal to the limit is already refused. Callers check before
// LoadFrame, so nothing is loaded or written for a frame without room.
void CheckFrameRoom(const ActorDef& a, std::int32_t index, std::int32_t limit) {
  if (index >= limit) level::FatalContentError("Za duzo klatek", a.name, kTooManyFramesCode);
}

// Returns the sprite slot, the index into all the SpriteSlot arrays, which is not the same number
// as the frame index passed in. The maxima in `st` only grow, and a list without frames leaves
// them at 0.
std::int32_t LoadFrame(const ActorDef& a, std::int32_t index, const char* name, ListState& st, std::int32_t& width,
                       std::int32_t& height) {
  char path[kScriptTokenSize + 64];
  std::snprintf(path, sizeof path, "%s%s", ActorDefs.FrameDirectory.dir, name);
  std::int32_t bytes = 0;
  const std::int32_t slot = level::LoadSpriteFile(FramePak(), index, path, a.modelFrames != 0, &bytes, &width, &height);
  st.maxBytes = std::max(st.maxBytes, bytes);
  st.maxWidth = std::max(st.maxWidth, width);
  st.maxHeight = std::max(st.maxHeight, height);
  return slot;
}

// Pulls the palette of a run-length frame toward the level's background colour.
void TintFrame(std::int32_t slot, std::uint16_t amount) {
  std::uint8_t* file = SpriteSlotTable[slot];
  const std::uint32_t size = LevelResources.SpriteSlotBytes[slot];
  constexpr std::size_t kPalette = sprite_file::kHeadBytes + 6;
  // The size test has to come before the palette length is read, because that field lies within
  // the first kPalette bytes. The second test keeps the whole palette inside the file.
  if (!file || size < kPalette || file[sprite_file::kTypeAt] != sprite_file::kTypeRle8) return;
  const std::uint32_t paletteBytes = le::U16(file + sprite_file::kHeadBytes + 4);
  if (kPalette + paletteBytes > size) return;
  const int colours = static_cast<int>(paletteBytes / 2);
  // The palette is handed over as an image one row high: 512 palette bytes are 256 colours of two
  // bytes, so 256 by 1. The pixels are left alone, and the slot's own bytes change in place.
  TintImage16(ActorDefs.BgColour, amount, colours, 1, colours, reinterpret_cast<std::uint16_t*>(file + kPalette));
}

// A name only has to begin with EMPTY to be left out. An actor with model frames is never tinted,
// so OneFrame must settle a.modelFrames before it asks.
bool Tinted(const ActorDef& a, bool pickup, const char* name) {
  return pickup && ActorDefs.BgColourSet && std::strncmp(name, "EMPTY", 5) != 0 && !a.modelFrames;
}

std::uint16_t TintAmount(std::int32_t over) {
  // A divisor of 70 returns the level itself, and a smaller one strengthens the tint: level 10
  // gives 10 at 70 and 20 at 35. Zero and negative divisors count as 1.
  return static_cast<std::uint16_t>(ActorDefs.BgTintLevel * 70 / (over > 0 ? over : 1));
}

void SetHotspot(std::int32_t slot, std::int32_t x, std::int32_t y) {
  // Inside an include with a reduced scale the hotspot is divided by the scale: x = 20 at 0.5 is
  // stored as 40. In all other cases it is stored as it came.
  if (Place.inInclude && ActorDefs.ScaleFactor < 0.99f) {
    LevelResources.SpriteSlotHotspotX[slot] = FitScaled(DivS(static_cast<float>(x)), "FRAMES");
    LevelResources.SpriteSlotHotspotY[slot] = FitScaled(DivS(static_cast<float>(y)), "FRAMES");
  } else {
    LevelResources.SpriteSlotHotspotX[slot] = level::FitI16(x, "FRAMES");
    LevelResources.SpriteSlotHotspotY[slot] = level::FitI16(y, "FRAMES");
  }
}

// SEQ name: a named start of the next frame.
void AddSequence(ScriptReader& r, ActorDef& a) {
  char name[kScriptTokenSize];
  Next(r, name, false, false);
  if (a.seqCount >= kSequenceCount) level::FatalContentError("Za duzo sekwencji", a.name, kTooManySequencesCode);
  // Names are cut to 15 characters, so two that differ only after that become the same name here.
  std::snprintf(a.seqNames[a.seqCount], kSequenceNameSize, "%.15s", name);
  // The count is the index the next frame will take: a SEQ after 12 frames starts at 12.
  a.seqFirstFrame[a.seqCount] = static_cast<std::int16_t>(ActorDefs.ActorFrameCount);
  ++a.seqCount;
}

void ReadXY(ScriptReader& r, std::int32_t& x, std::int32_t& y) {
  r.Int(x);
  r.Int(y);
}

void OneFrame(ScriptReader& r, ActorDef& a, char* name, ListState& st, bool pickup) {
  CheckFrameRoom(a, ActorDefs.ActorFrameCount, kFrameSlotMapSize);
  const std::size_t len = std::strlen(name);
  // A name ending in X switches the whole actor to model frames from here on. This comes before
  // LoadFrame, which passes the flag to the sprite loader.
  if (len > 0 && name[len - 1] == 'X') a.modelFrames = 1;
  const bool numbered = FillDigits(name, ActorDefs.ScaleDigits);
  if (std::strstr(name, ".PSB")) a.psbFrames = 1;
  std::int32_t w = 0, h = 0;
  const std::int32_t slot = LoadFrame(a, ActorDefs.ActorFrameCount, name, st, w, h);
  const float S = ActorDefs.ScaleFactor;
  if (a.cutFrames) {
    std::int32_t ox = 0, oy = 0;
    ReadXY(r, ox, oy);
    const std::int32_t d = Divisor(a);
    // Only a name whose digits were filled in has its offset scaled: ox = 7 at scale 0.5 with
    // divisor 2 gives (3.5 + 0.5) / 2 = 2. Any other name takes the plain whole division, 7 / 2 =
    // 3.
    if (numbered) {
      LevelResources.SpriteSlotCutOffsetX[slot] = FitScaled((ox * S + 0.5) / d, "CUTFRAMES");
      LevelResources.SpriteSlotCutOffsetY[slot] = FitScaled((oy * S + 0.5) / d, "CUTFRAMES");
    } else {
      LevelResources.SpriteSlotCutOffsetX[slot] = level::FitI16(std::int64_t(ox) / d, "CUTFRAMES");
      LevelResources.SpriteSlotCutOffsetY[slot] = level::FitI16(std::int64_t(oy) / d, "CUTFRAMES");
    }
    // Keeps the first such frame only; a frame 64 wide with ox = 0 gives a default centre of 32.
    // Without cutFrames this never runs and the defaults stay 0.
    if (ox == 0 && !st.foundX) {
      st.foundX = true;
      st.defaultCenterX = w / 2;
    }
    if (oy == 0 && !st.foundY) {
      st.foundY = true;
      st.defaultCenterY = h / 2;
    }
  }
  // The shifts are added to what the slot holds, either the cut offset just stored or, without
  // cutFrames, whatever was there after loading. Names without digits have the scale taken out of
  // the ADDPOSITION part, since their pictures are not the scaled ones.
  if (numbered) {
    LevelResources.SpriteSlotCutOffsetX[slot] =
        static_cast<std::int16_t>(LevelResources.SpriteSlotCutOffsetX[slot] + st.addX + st.absX);
    LevelResources.SpriteSlotCutOffsetY[slot] =
        static_cast<std::int16_t>(LevelResources.SpriteSlotCutOffsetY[slot] + st.addY + st.absY);
  } else {
    LevelResources.SpriteSlotCutOffsetX[slot] =
        I16(DivS(static_cast<float>(st.addX)) + st.absX + LevelResources.SpriteSlotCutOffsetX[slot]);
    LevelResources.SpriteSlotCutOffsetY[slot] =
        I16(DivS(static_cast<float>(st.addY)) + st.absY + LevelResources.SpriteSlotCutOffsetY[slot]);
  }
  SetHotspot(slot, st.cx, st.cy);
  if (Tinted(a, pickup, name)) {
    // Capped at 32: level 16 with template number 15 gives 1120 / 35 = 32, and lower template
    // numbers stay at 32 as well.
    const std::uint16_t amount = std::min<std::uint16_t>(TintAmount(ActorDefs.TemplateNumber + 20), 32);
    TintFrame(slot, amount);
    a.tintColour = ActorDefs.BgColour;
    a.tintAmount = amount;
  }
  // Raised last, because everything above uses the count as this frame's own index.
  ++ActorDefs.ActorFrameCount;
}

}  // namespace

void ReadFrames(ScriptReader& r, ActorDef& a) {
  ListState st;
  st.cx = a.centerX;
  st.cy = a.centerY;
  const bool pickup = IsWeaponPickupName(a.name);
  char w[kScriptTokenSize];
  Next(r, w, false, false);  // the "=" or separator
  for (;;) {
    Next(r, w, true, true);
    if (std::strcmp(w, "END") == 0) break;
    if (std::strcmp(w, "ADDPOSITION") == 0) {
      ReadXY(r, st.addX, st.addY);
      st.addX = Scaled(st.addX);
      st.addY = Scaled(st.addY);
    } else if (std::strcmp(w, "COLOR") == 0) {
      // The five words after COLOR are read and dropped; left unread, they would be taken for
      // frame names.
      for (int i = 0; i < 5; ++i) r.Word(w);
    } else if (std::strcmp(w, "ABSOLUTESHIFT") == 0) {
      ReadXY(r, st.absX, st.absY);
    } else if (std::strcmp(w, "CLONESCALE") == 0) {
      // The script gives the scale in tenths, so 15 means 1.5. It is written to the shared
      // ActorDefs, so it affects the following frames and is not restored at END.
      float v = ActorDefs.ScaleFactor * 10;
      r.Float(v);
      ActorDefs.ScaleFactor = v / 10;
    } else if (std::strcmp(w, "CENTER") == 0) {
      r.DropEquals();
      ReadXY(r, st.cx, st.cy);
      st.cx = Scaled(st.cx);
      st.cy = Scaled(st.cy);
    } else if (std::strcmp(w, "SEQ") == 0) {
      AddSequence(r, a);
    } else {
      OneFrame(r, a, w, st, pickup);
    }
  }
  a.maxFrameBytes = st.maxBytes;
  a.maxFrameWidth = st.maxWidth;
  a.maxFrameHeight = st.maxHeight;
  // Needs every frame loaded, since the default centre may come from a late one. Only the last
  // CENTER counts: if it is 0 0, the hotspots of all the actor's frames so far are replaced, even
  // those set by an earlier CENTER in the list.
  if (st.cx == 0 && st.cy == 0) {
    for (std::int32_t i = 0; i < ActorDefs.ActorFrameCount && i < kFrameSlotMapSize; ++i) {
      SetHotspot(static_cast<std::int32_t>(LevelResources.FrameSlotMap[i]), st.defaultCenterX, st.defaultCenterY);
    }
  }
}

void ReadModelFrames(ScriptReader& r, ActorDef& a) {
  ListState st;
  st.cx = a.centerX;
  st.cy = a.centerY;
  const bool pickup = IsWeaponPickupName(a.name);
  std::int32_t n = 0;
  r.Int(n);
  char digits[3];
  FormatDigits(digits, n);
  char w[kScriptTokenSize];
  Next(r, w, false, false);
  for (;;) {
    Next(r, w, true, true);
    if (std::strcmp(w, "END") == 0) break;
    if (std::strcmp(w, "ADDPOSITION") == 0) {
      ReadXY(r, st.addX, st.addY);
      st.addX = Scaled(st.addX);
      st.addY = Scaled(st.addY);
    } else if (std::strcmp(w, "CENTER") == 0) {
      r.DropEquals();
      ReadXY(r, st.cx, st.cy);
      st.cx = Scaled(st.cx);
      st.cy = Scaled(st.cy);
    } else if (std::strcmp(w, "SEQ") == 0) {
      AddSequence(r, a);
    } else {
      const std::int32_t index = ActorDefs.ActorFrameCount;
      CheckFrameRoom(a, index, kModelFrameCount);
      std::snprintf(ActorDefs.ModelFrameNames[index], kModelFrameNameSize, "%.63s", w);
      if (!FillDigits(w, digits)) level::FatalContentError("brak ?? w klatkach modelowych", w, kNoModelDigitsCode);
      std::int32_t fw = 0, fh = 0;
      const std::int32_t slot = LoadFrame(a, index, w, st, fw, fh);
      // Indexed like ModelFrameNames, so ReadMargeFrames can find the offsets and hotspot of the
      // model behind each name.
      ActorDefs.ModelFrameSlots[index] = static_cast<std::uint32_t>(slot);
      if (a.cutFrames) {
        std::int32_t ox = 0, oy = 0;
        ReadXY(r, ox, oy);
        // Adding 0.5 before the cut rounds positive values to the nearest: 5 at scale 1 with
        // divisor 2 is 2.5 and becomes 3.
        LevelResources.SpriteSlotCutOffsetX[slot] = I16(ox * ActorDefs.ScaleFactor / Divisor(a) + 0.5);
        LevelResources.SpriteSlotCutOffsetY[slot] = I16(oy * ActorDefs.ScaleFactor / Divisor(a) + 0.5);
      }
      LevelResources.SpriteSlotCutOffsetX[slot] =
          static_cast<std::int16_t>(LevelResources.SpriteSlotCutOffsetX[slot] + st.addX);
      LevelResources.SpriteSlotCutOffsetY[slot] =
          static_cast<std::int16_t>(LevelResources.SpriteSlotCutOffsetY[slot] + st.addY);
      LevelResources.SpriteSlotHotspotX[slot] = static_cast<std::int16_t>(st.cx);
      LevelResources.SpriteSlotHotspotY[slot] = static_cast<std::int16_t>(st.cy);
      if (Tinted(a, pickup, w)) {
        TintFrame(slot, ActorDefs.BgTintLevel);
        a.tintColour = ActorDefs.BgColour;
        a.tintAmount = ActorDefs.BgTintLevel;
      }
      ++ActorDefs.ActorFrameCount;
    }
  }
  // This is the actor's whole frame count, not just the frames of this list, so it matches the
  // filled ModelFrameNames entries when the list begins at frame 0.
  a.modelFrameCount = static_cast<std::int16_t>(ActorDefs.ActorFrameCount);
  a.maxFrameBytes = st.maxBytes;
  a.maxFrameWidth = st.maxWidth;
  a.maxFrameHeight = st.maxHeight;
}

void ReadMargeFrames(ScriptReader& r, ActorDef& a) {
  const bool pickup = IsWeaponPickupName(a.name);
  std::int32_t n = 0;
  r.Int(n);
  char digits[3];
  FormatDigits(digits, n);
  ListState st;
  // The clamp keeps `i` inside the model tables. With no model frames read, nothing is loaded and
  // the frame count stays as it is.
  const std::int32_t models = std::min<std::int32_t>(a.modelFrameCount, kModelFrameCount);
  for (std::int32_t i = 0; i < models; ++i) {
    char name[kModelFrameNameSize];
    os::CopyText(name, sizeof name, ActorDefs.ModelFrameNames[i]);
    if (!FillDigits(name, digits)) level::FatalContentError("brak ?? w klatkach dolaczanych", name, kNoModelDigitsCode);
    // The count stays fixed during the loop, so frame `i` of the block belongs to model `i`. With
    // 8 models the first MARGEFRAMES takes 8 to 15 and the next 16 to 23.
    CheckFrameRoom(a, ActorDefs.ActorFrameCount + i, kFrameSlotMapSize);
    std::int32_t fw = 0, fh = 0;
    const std::int32_t slot = LoadFrame(a, ActorDefs.ActorFrameCount + i, name, st, fw, fh);
    const std::int32_t m = static_cast<std::int32_t>(ActorDefs.ModelFrameSlots[i]);
    // 50 stands for the model's own size: n = 25 halves its values, so an offset of 11 becomes 5.5
    // + 0.5 = 6. The tint below agrees with this, as n = 50 gives the divisor 70 and so the plain
    // level.
    const double f = n / 50.0;
    LevelResources.SpriteSlotCutOffsetX[slot] = I16(LevelResources.SpriteSlotCutOffsetX[m] * f + 0.5);
    LevelResources.SpriteSlotCutOffsetY[slot] = I16(LevelResources.SpriteSlotCutOffsetY[m] * f + 0.5);
    LevelResources.SpriteSlotHotspotX[slot] = I16(LevelResources.SpriteSlotHotspotX[m] * f + 0.5);
    LevelResources.SpriteSlotHotspotY[slot] = I16(LevelResources.SpriteSlotHotspotY[m] * f + 0.5);
    if (Tinted(a, pickup, name)) TintFrame(slot, TintAmount(n + 20));
  }
  ActorDefs.ActorFrameCount += models;
}

}  // namespace actors
