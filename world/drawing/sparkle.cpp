// The sparkle trail's path, trail ring, twinkling stars and their drawing: grab, scale, blend and put back.
#include "world/drawing/sparkle.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "graphics/buffer_kernels.h"
#include "graphics/display_manager.h"
#include "graphics/shade_kernels.h"
#include "os/le_bytes.h"
#include "platform/file_io.h"
#include "platform/fresh_record.h"
#include "platform/pak.h"
#include "world/level/resources.h"

// Plays a group of twinkling stars along a stored path and blends them into a 16-bit picture. Init
// loads the frames and empties the path, so LoadPath has to come after it, and Reset then starts
// the run. Update feeds path points into the trail ring and twinkles the stars; Draw paints each
// row at its own place in the ring and then moves the rows on. The two are linked by rowPending,
// the number of ring points a row has yet to visit.
StarTrail StarTrails[kStarTrailCount];

namespace {

constexpr int kLastPathPoint = kStarPathPoints - 1;
constexpr std::int32_t kLevelMin = 1, kLevelMax = 21;

Image16* Picture(std::uint8_t* bytes) { return reinterpret_cast<Image16*>(bytes); }

// Whether a picture's size fits its 10,000-byte slot.
bool Fits(std::int32_t w, std::int32_t h) {
  return w > 0 && h > 0 && Image16::BytesFor(std::size_t(w), std::size_t(h)) <= kStarPictureBytes;
}

}  // namespace

StarTrail::~StarTrail() = default;

namespace drawing {

void RenewStarTrails() {
  // Built in place: a trail is not copied, and each is too large for the stack.
  for (StarTrail& t : StarTrails) RebuildInPlace(t);
}

}  // namespace drawing

// The C library's generator, kept by the object.
std::int32_t StarTrail::Rand() {
  // Unsigned arithmetic wraps by design; the result is 15 bits, 0 to 32767.
  randState = randState * 214013u + 2531011u;
  return std::int32_t((randState >> 16) & 0x7FFF);
}

void StarTrail::StartStar(std::int32_t r, std::int32_t c) {
  // Must come first: the starting direction is taken from the xOffset it picks.
  SpawnStar(r, c);
  Star& s = stars[r][c];
  s.level = 2 + Rand() % 18;
  s.frame = Rand() % kStarFrameCount;
  s.direction = s.xOffset & 1;
  // State 0 twinkles on, 1 is to vanish at its next dimmest point, and 2 is no longer drawn.
  s.state = 0;
}

void StarTrail::Init(std::int32_t widthArg, std::int32_t heightArg, std::int32_t rowsArg, std::int32_t columnsArg,
                     std::uint16_t tintColour, std::uint16_t tintAmount) {
  tick = 0;
  columns = std::uint16_t(std::clamp(columnsArg, 0, kStarColumnsMax));
  rows = std::uint16_t(std::clamp(rowsArg, 0, kStarRowsMax));
  trailSize = kStarTrailSize;
  trailHead = 0;
  pathCount = 0;
  pathIndex = 0;
  active = 0;
  for (int f = 0; f < kStarFrameCount; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "GWIAZDKA_F%02d.B16", f + 1);
    std::fill(std::begin(frames[f]), std::end(frames[f]), std::uint8_t(0));
    // A failed read clears the start of the picture, so its size is 0 and Fits turns it away
    // later.
    if (level::LoadPakEntry(Paks.SpritePak, name, frames[f], kStarPictureBytes) < 4)
      std::fill_n(frames[f], 4, std::uint8_t(0));
  }
  // Every frame is tinted over frame 1's size, which must fit each slot.
  const Image16* first = Picture(frames[1]);
  if (Fits(first->width, first->height))
    for (auto& frame : frames)
      TintImage16(tintColour, tintAmount, first->width, first->height, first->width, Picture(frame)->pixels);
  std::fill(std::begin(rowIndex), std::end(rowIndex), std::uint16_t(0));
  std::fill(std::begin(rowPending), std::end(rowPending), std::uint16_t(0));
  randState = std::uint32_t(std::time(nullptr));
  // Size and seed must be set before StartStar, which draws random offsets within them.
  width = widthArg;
  height = heightArg;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) StartStar(r, c);
}

// Keeps the path and its count, so the same path can be played again from a new position.
void StarTrail::Reset(std::int32_t x, std::int32_t y) {
  posX = x;
  posY = y;
  for (int r = 0; r < rows; ++r) {
    rowIndex[r] = 0;
    rowPending[r] = 0;
    for (int c = 0; c < columns; ++c) StartStar(r, c);
  }
  active = 1;
  trailHead = 0;
  pathIndex = 0;
}

void StarTrail::SpawnStar(std::int32_t r, std::int32_t c) {
  if (r < 0 || r >= kStarRowsMax || c < 0 || c >= kStarColumnsMax) return;
  Star& s = stars[r][c];
  s.xOffset = width > 0 ? Rand() % width : 0;
  s.yOffset = height > 0 ? Rand() % height : 0;
  s.period = 2 + Rand() % 12;
  // Centres the offsets on the trail point: with width 100, 0 to 99 becomes -49 to 50.
  if (s.xOffset > width / 2) s.xOffset -= width;
  if (s.yOffset > height / 2) s.yOffset -= height;
}

void StarTrail::Twinkle(Star& s, std::int32_t r, std::int32_t c) {
  if (s.direction == 0) {
    if (s.level > kLevelMin && --s.level == kLevelMin) {
      s.direction = 1;
      // At its dimmest the star may jump to a new place, where the move shows least; the bit is
      // set on two ticks of every four.
      if (tick & 2) SpawnStar(r, c);
      if (s.state == 1) s.state = 2;
    }
  } else if (s.level < kLevelMax && ++s.level == kLevelMax) {
    s.direction = 0;
  }
}

void StarTrail::Update(std::int32_t dx, std::int32_t dy, bool record) {
  ++tick;
  if (!active) return;
  posX += dx;
  posY += dy;
  const std::int32_t count = std::min<std::int32_t>(pathCount, kStarPathPoints);
  StarPoint p{0, 0};
  if (count > 0) p = path[std::min<std::int32_t>(pathIndex, count - 1)];
  if (pathIndex + 1 < count) {
    ++pathIndex;
  } else {
    // The path has run out: the index rests on the last point, and the stars still in state 0 are
    // told to fade away. An empty path gets here at once, with p at 0, 0.
    pathIndex = std::uint16_t(std::max(count - 1, 0));
    for (auto& row : stars)
      for (Star& s : row)
        if (s.state == 0) s.state = 1;
  }
  // Adding the ring size before the modulo keeps the index from going negative when trailHead is
  // 0.
  const StarPoint& newest = trail[(trailHead + kStarTrailSize - 1) % kStarTrailSize];
  // A repeated point is skipped unless the first row has used up its points; then it is stored
  // again, so the rows behind keep getting steps too.
  if (p.x != newest.x || p.y != newest.y || rowPending[0] == 0) {
    // A full path takes no more points.
    if (record && pathCount < kStarPathPoints) path[pathCount++] = p;
    trail[trailHead] = p;
    for (std::uint16_t& n : rowPending)
      if (n < 0xFFFF) ++n;
    trailHead = (trailHead + 1) % kStarTrailSize;
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      Star& s = stars[r][c];
      Twinkle(s, r, c);
      // The extra step makes four level steps in three ticks, so going from 21 down to 1 takes
      // about 15 ticks.
      if (tick % 3 == 0) Twinkle(s, r, c);
      if (s.period > 0 && tick % s.period == 0) s.frame = (s.frame + 1) % kStarFrameCount;
    }
}

void StarTrail::Draw(std::int32_t pitch, std::int32_t destRows, std::uint16_t* pixels) {
  if (!active) return;
  for (int r = 0; r < rows; ++r) {
    // rowIndex counts on without wrapping at the ring's end, so the mask matches trailHead only
    // while the ring holds 256 points.
    const StarPoint& p = trail[rowIndex[r] & 0xFF];
    DrawStar(p.x + posX, p.y + posY, r, pitch, destRows, pixels);
  }
  for (int r = 0; r < rows; ++r) {
    if (rowPending[r] == 0) continue;
    // A row steps when the row ahead has no points left or is more than 5 ahead, counting the step
    // that row just took in this pass. The 16-bit cast keeps the gap right across a wrap: 3 minus
    // 65533 gives 6.
    const bool leaderAhead = r == 0 || rowPending[r - 1] == 0 || std::uint16_t(rowIndex[r - 1] - rowIndex[r]) > 5;
    if (!leaderAhead) continue;
    ++rowIndex[r];
    --rowPending[r];
  }
}

void StarTrail::DrawStar(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t pitch, std::int32_t destRows,
                         std::uint16_t* pixels) {
  if (r < 0 || r >= rows || !pixels || pitch <= 0) return;
  const Image16* first = Picture(frames[1]);
  for (int c = 0; c < columns; ++c) {
    const Star& s = stars[r][c];
    if (s.state == 2) continue;
    // The level is a percentage: a frame 64 wide is 13 wide at level 21 and 0 at level 1, which
    // Fits rejects, so such a star is briefly not drawn.
    const std::int32_t w = first->width * s.level / 100, h = first->height * s.level / 100;
    const std::int32_t left = x + DisplayManager.ViewOriginX + s.xOffset - w / 2,
                       top = y + DisplayManager.ViewOriginY + s.yOffset - h / 2;
    const Image16* frame = Picture(frames[std::clamp(s.frame, 0, kStarFrameCount - 1)]);
    // Stars that would leave the destination, and frames not of frame 1's size, are skipped.
    if (!Fits(w, h) || left < 0 || top < 0 || left + w > pitch || top + h > destRows) continue;
    if (frame->width != first->width || frame->height != first->height || !Fits(frame->width, frame->height)) continue;
    Image16* back = Picture(background);
    back->width = std::uint16_t(w);
    back->height = std::uint16_t(h);
    // The two work pictures are reused for each star, so one star must be written back before the
    // next is grabbed; overlapping stars then blend over each other.
    BlitRect16(left, top, w, h, pitch, pixels, 0, 0, w, back->pixels, 0);
    Image16* star = Picture(scaled);
    ScaleImage16(std::uint16_t(s.level), 0, frame, back, star);
    // The blend below runs over w * h pixels, so the scaled picture must have exactly that size.
    if (star->width != w || star->height != h) continue;
    BlendImage16(std::uint16_t(s.level), star, kStarPictureBytes, back->pixels, std::size_t(w) * h);
    BlitRect16(0, 0, w, h, w, back->pixels, left, top, pitch, pixels, 0);
  }
}

bool StarTrail::SavePath(const char* name) {
  // The count replaces the last point's x in memory as well as in the file, so that point is given
  // up.
  path[kLastPathPoint].x = static_cast<std::int16_t>(pathCount);
  std::uint8_t bytes[kStarPathFileBytes];
  for (int i = 0; i < kStarPathPoints; ++i) {
    le::PutU16(bytes + 4 * i, static_cast<std::uint16_t>(path[i].x));
    le::PutU16(bytes + 4 * i + 2, static_cast<std::uint16_t>(path[i].y));
  }
  return SaveFile(name, bytes, kStarPathFileBytes) == 0;
}

bool StarTrail::LoadPath(const char* member) {
  // Zeroed so that bytes the read does not fill give a count of 0, an empty path. The old path is
  // replaced even when the result is false.
  std::uint8_t bytes[kStarPathFileBytes] = {};
  const int n = level::LoadPakEntry(Paks.GlobalPak, member, bytes, kStarPathFileBytes);
  for (int i = 0; i < kStarPathPoints; ++i) {
    path[i].x = static_cast<std::int16_t>(le::U16(bytes + 4 * i));
    path[i].y = static_cast<std::int16_t>(le::U16(bytes + 4 * i + 2));
  }
  // The count shares the last point: at most 511 points are real.
  pathCount =
      std::uint16_t(std::clamp<std::int32_t>(static_cast<std::uint16_t>(path[kLastPathPoint].x), 0, kLastPathPoint));
  pathIndex = 0;
  return n == int(kStarPathFileBytes);
}

namespace drawing {

void ResetStarTrail(std::int32_t n, std::int32_t x, std::int32_t y) {
  if (n >= 0 && n < kStarTrailCount) StarTrails[n].Reset(x, y);
}

}  // namespace drawing
