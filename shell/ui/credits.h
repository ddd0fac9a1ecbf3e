// The credits: pages of "CREDITS.CFG", each a title and up to five lines that fly
// in like menu items, stay a time that grows with the lines, and leave.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/config_file.h"
#include "shell/ui/text_item.h"

constexpr int kCreditLines = 5;
constexpr std::size_t kCreditTitleSize = 32;
constexpr std::size_t kCreditTextSize = 64;
constexpr std::size_t kCreditPageNameSize = 12;
constexpr const char* kCreditsFileName = "CREDITS.CFG";
constexpr std::int32_t kCreditFontStepMax = 8;

// Input words of UpdateCredits, and its end value.
constexpr std::uint16_t kCreditsLayout = 0x8;
constexpr std::uint16_t kCreditsLeave = 0x10;
constexpr std::uint16_t kCreditsNext = 0x11;
constexpr std::uint32_t kCreditsOver = 0x10000000;

// Line flags of Flag_i.
constexpr std::uint32_t kCreditLeftColumn = 0x100;
constexpr std::uint32_t kCreditRightAligned = 0x200;
constexpr std::uint32_t kCreditLower = 0x400;
constexpr std::uint32_t kCreditLastPage = 0x1000;

struct CreditLine {
  std::uint32_t flags;
  char link[kCreditTextSize];
  char text[kCreditTextSize];
  std::uint16_t colour1, colour2;
};

class CreditsScreen {
 public:
  CreditsScreen();
  virtual ~CreditsScreen();

  std::int32_t currentLine;
  std::int32_t lineCount;
  TextItem lineItems[kCreditLines];
  TextItem spare;
  TextItem title;
  ConfigFile file;
  std::uint32_t state;
  std::int32_t screenWidth, screenHeight;
  std::int32_t result;
  std::uint32_t titleColour;
  std::uint32_t titleFlag;
  std::int32_t tickCounter;
  std::uint32_t pendingInput;
  const GlyphFontRef* fontSet;
  char titleText[kCreditTitleSize];
  char pageName[kCreditPageNameSize];
  CreditLine lines[kCreditLines];
};

// The module's values: start-up state and reset in one definition.
struct CreditsValues {
  CreditsScreen Credits;
  // The current page has come to rest and is being shown.
  std::uint8_t CreditsPageShown = 0;
};
extern CreditsValues CreditsModule;

namespace ui {

int OpenCredits(CreditsScreen& c, std::int32_t screenWidth, std::int32_t screenHeight, const char* fileName,
                const GlyphFontRef* fontSet, const char* pageName);
// 0, or kCreditsOver once the credits have ended.
std::uint32_t UpdateCredits(CreditsScreen& c, std::uint16_t input);
int DrawCredits(const CreditsScreen& c);
void ReadCreditsPage(CreditsScreen& c);
// The page name's number counted up: "Credit_09" gives "Credit_10".
void NextCreditsPageName(char* name, std::size_t cap);
// How long a page of n lines rests, in updates.
std::int32_t CreditsDisplayTicks(std::int32_t lines);
// A fresh credits object (tests).
void RenewCredits();

}  // namespace ui
