// The sparkle trail: a small comet of twinkling stars that follows a recorded path, drawn into a 16-bit buffer.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kStarTrailCount = 5;
constexpr int kStarRowsMax = 25;
constexpr int kStarColumnsMax = 2;
constexpr int kStarTrailSize = 256;
constexpr int kStarPathPoints = 512;
constexpr std::size_t kStarPathFileBytes = kStarPathPoints * 4;  // LE {i16 x, i16 y}; x of point 511 holds the count
constexpr int kStarFrameCount = 10;
constexpr std::size_t kStarPictureBytes = 10000;

struct StarPoint {
  std::int16_t x, y;
};

struct Star {
  std::int32_t xOffset, yOffset;
  std::int32_t level;      // 2..21: size in percent and blend strength
  std::int32_t frame;      // 0..9
  std::int32_t direction;  // 0 shrinking, 1 growing
  std::int32_t period;     // 2..13 ticks a frame
  std::int32_t state;      // 0 live, 1 ending, 2 done
};

class StarTrail {
 public:
  StarTrail() = default;
  virtual ~StarTrail();
  StarTrail(const StarTrail&) = delete;
  StarTrail& operator=(const StarTrail&) = delete;

  // Loads the star pictures from the sprite archive and tints them; rows and columns are cut to the grid's room.
  void Init(std::int32_t widthArg, std::int32_t heightArg, std::int32_t rowsArg, std::int32_t columnsArg,
            std::uint16_t tintColour, std::uint16_t tintAmount);
  void Reset(std::int32_t x, std::int32_t y);
  void SpawnStar(std::int32_t row, std::int32_t column);
  void Update(std::int32_t dx, std::int32_t dy, bool record);
  // Draws into a buffer of destRows rows of pitch pixels; a star that would leave it is skipped.
  void Draw(std::int32_t pitch, std::int32_t destRows, std::uint16_t* pixels);
  void DrawStar(std::int32_t x, std::int32_t y, std::int32_t row, std::int32_t pitch, std::int32_t destRows,
                std::uint16_t* pixels);
  // The path to a new file in the working directory; true when written.
  [[nodiscard]] bool SavePath(const char* name);
  // The path from a member of the global archive; a count above 511 is cut to 511. True when read whole.
  [[nodiscard]] bool LoadPath(const char* member);

  std::uint16_t rows = 0, columns = 0;
  std::uint16_t tick = 0;
  std::uint16_t active = 0;
  std::uint16_t pathIndex = 0;
  std::int32_t width = 0, height = 0;
  std::int32_t trailSize = 0, trailHead = 0;
  std::int32_t spare = 0;
  std::int32_t posX = 0, posY = 0;
  StarPoint trail[kStarTrailSize] = {};
  std::uint16_t rowIndex[kStarRowsMax] = {};
  std::uint16_t rowPending[kStarRowsMax] = {};
  alignas(std::uint16_t) std::uint8_t frames[kStarFrameCount][kStarPictureBytes] = {};
  alignas(std::uint16_t) std::uint8_t background[kStarPictureBytes] = {};
  alignas(std::uint16_t) std::uint8_t scaled[kStarPictureBytes] = {};
  StarPoint path[kStarPathPoints] = {};
  std::uint16_t pathCount = 0;
  Star stars[kStarRowsMax][kStarColumnsMax] = {};
  // The effect's own generator, so that its draws leave the game's sequence alone.
  std::uint32_t randState = 1;

 private:
  std::int32_t Rand();
  void StartStar(std::int32_t row, std::int32_t column);
  void Twinkle(Star& s, std::int32_t row, std::int32_t column);
};

extern StarTrail StarTrails[kStarTrailCount];

namespace drawing {

// Every trail back to its start-up state, pictures and path emptied (tests).
void RenewStarTrails();

// The STARS recipe's restart of trail n (0..4) at (x, y); other numbers do nothing.
void ResetStarTrail(std::int32_t n, std::int32_t x, std::int32_t y);

}  // namespace drawing
