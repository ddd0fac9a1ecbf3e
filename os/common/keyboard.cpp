// The keyboard queue and the key table shared by both backends.
#include "os/keyboard.h"

#include <atomic>
#include <mutex>

namespace os {
namespace {

// USB usage (the backends' key numbering), set-1 scan code (0x80 = extended),
// name, US characters. Scan codes are stored in the settings, so they are exact.
constexpr KeyInfo kKeys[] = {
    {41, 0x01, "Esc", 0, 0},
    {30, 0x02, "1", '1', '!'},
    {31, 0x03, "2", '2', '@'},
    {32, 0x04, "3", '3', '#'},
    {33, 0x05, "4", '4', '$'},
    {34, 0x06, "5", '5', '%'},
    {35, 0x07, "6", '6', '^'},
    {36, 0x08, "7", '7', '&'},
    {37, 0x09, "8", '8', '*'},
    {38, 0x0A, "9", '9', '('},
    {39, 0x0B, "0", '0', ')'},
    {45, 0x0C, "-", '-', '_'},
    {46, 0x0D, "=", '=', '+'},
    {42, 0x0E, "Backspace", 8, 8},
    {43, 0x0F, "Tab", 9, 9},
    {20, 0x10, "Q", 'q', 'Q'},
    {26, 0x11, "W", 'w', 'W'},
    {8, 0x12, "E", 'e', 'E'},
    {21, 0x13, "R", 'r', 'R'},
    {23, 0x14, "T", 't', 'T'},
    {28, 0x15, "Y", 'y', 'Y'},
    {24, 0x16, "U", 'u', 'U'},
    {12, 0x17, "I", 'i', 'I'},
    {18, 0x18, "O", 'o', 'O'},
    {19, 0x19, "P", 'p', 'P'},
    {47, 0x1A, "[", '[', '{'},
    {48, 0x1B, "]", ']', '}'},
    {40, 0x1C, "Enter", 13, 13},
    {224, 0x1D, "Ctrl", 0, 0},
    {4, 0x1E, "A", 'a', 'A'},
    {22, 0x1F, "S", 's', 'S'},
    {7, 0x20, "D", 'd', 'D'},
    {9, 0x21, "F", 'f', 'F'},
    {10, 0x22, "G", 'g', 'G'},
    {11, 0x23, "H", 'h', 'H'},
    {13, 0x24, "J", 'j', 'J'},
    {14, 0x25, "K", 'k', 'K'},
    {15, 0x26, "L", 'l', 'L'},
    {51, 0x27, ";", ';', ':'},
    {52, 0x28, "'", '\'', '"'},
    {53, 0x29, "`", '`', '~'},
    {225, 0x2A, "Shift", 0, 0},
    {49, 0x2B, "\\", '\\', '|'},
    {50, 0x2B, "\\", '\\', '|'},  // the same key on ISO boards
    {29, 0x2C, "Z", 'z', 'Z'},
    {27, 0x2D, "X", 'x', 'X'},
    {6, 0x2E, "C", 'c', 'C'},
    {25, 0x2F, "V", 'v', 'V'},
    {5, 0x30, "B", 'b', 'B'},
    {17, 0x31, "N", 'n', 'N'},
    {16, 0x32, "M", 'm', 'M'},
    {54, 0x33, ",", ',', '<'},
    {55, 0x34, ".", '.', '>'},
    {56, 0x35, "/", '/', '?'},
    {229, 0x36, "Right Shift", 0, 0},
    {85, 0x37, "Num *", '*', '*'},
    {226, 0x38, "Alt", 0, 0},
    {44, 0x39, "Space", ' ', ' '},
    {57, 0x3A, "Caps Lock", 0, 0},
    {58, 0x3B, "F1", 0, 0},
    {59, 0x3C, "F2", 0, 0},
    {60, 0x3D, "F3", 0, 0},
    {61, 0x3E, "F4", 0, 0},
    {62, 0x3F, "F5", 0, 0},
    {63, 0x40, "F6", 0, 0},
    {64, 0x41, "F7", 0, 0},
    {65, 0x42, "F8", 0, 0},
    {66, 0x43, "F9", 0, 0},
    {67, 0x44, "F10", 0, 0},
    {83, 0x45, "Num Lock", 0, 0},
    {71, 0x46, "Scroll Lock", 0, 0},
    {95, 0x47, "Num 7", '7', '7'},
    {96, 0x48, "Num 8", '8', '8'},
    {97, 0x49, "Num 9", '9', '9'},
    {86, 0x4A, "Num -", '-', '-'},
    {92, 0x4B, "Num 4", '4', '4'},
    {93, 0x4C, "Num 5", '5', '5'},
    {94, 0x4D, "Num 6", '6', '6'},
    {87, 0x4E, "Num +", '+', '+'},
    {89, 0x4F, "Num 1", '1', '1'},
    {90, 0x50, "Num 2", '2', '2'},
    {91, 0x51, "Num 3", '3', '3'},
    {98, 0x52, "Num 0", '0', '0'},
    {99, 0x53, "Num Del", '.', '.'},
    {100, 0x56, "<", '\\', '|'},
    {68, 0x57, "F11", 0, 0},
    {69, 0x58, "F12", 0, 0},
    {104, 0x64, "F13", 0, 0},
    {105, 0x65, "F14", 0, 0},
    {106, 0x66, "F15", 0, 0},
    {136, 0x70, "Kana", 0, 0},
    {135, 0x73, "Ro", 0, 0},
    {138, 0x79, "Convert", 0, 0},
    {139, 0x7B, "No Convert", 0, 0},
    {137, 0x7D, "Yen", 0, 0},
    {133, 0x7E, "Num ,", ',', ','},
    {103, 0x8D, "Num =", '=', '='},
    {259, 0x90, "Previous Track", 0, 0},
    {120, 0x95, "Stop", 0, 0},
    {258, 0x99, "Next Track", 0, 0},
    {88, 0x9C, "Num Enter", 13, 13},
    {228, 0x9D, "Right Ctrl", 0, 0},
    {262, 0xA0, "Mute", 0, 0},
    {127, 0xA0, "Mute", 0, 0},
    {266, 0xA1, "Calculator", 0, 0},
    {261, 0xA2, "Play", 0, 0},
    {260, 0xA4, "Media Stop", 0, 0},
    {129, 0xAE, "Volume Down", 0, 0},
    {128, 0xB0, "Volume Up", 0, 0},
    {269, 0xB2, "Browser Home", 0, 0},
    {84, 0xB5, "Num /", '/', '/'},
    {70, 0xB7, "Prnt Scrn", 0, 0},
    {230, 0xB8, "Right Alt", 0, 0},
    {72, 0xC5, "Pause", 0, 0},
    {74, 0xC7, "Home", 0, 0},
    {82, 0xC8, "Up", 0, 0},
    {75, 0xC9, "Page Up", 0, 0},
    {80, 0xCB, "Left", 0, 0},
    {79, 0xCD, "Right", 0, 0},
    {77, 0xCF, "End", 0, 0},
    {81, 0xD0, "Down", 0, 0},
    {78, 0xD1, "Page Down", 0, 0},
    {73, 0xD2, "Insert", 0, 0},
    {76, 0xD3, "Delete", 0, 0},
    {227, 0xDB, "Left Super", 0, 0},
    {231, 0xDC, "Right Super", 0, 0},
    {101, 0xDD, "Menu", 0, 0},
    {102, 0xDE, "Power", 0, 0},
    {282, 0xDF, "Sleep", 0, 0},
    {268, 0xE5, "Browser Search", 0, 0},
    {274, 0xE6, "Browser Favorites", 0, 0},
    {273, 0xE7, "Browser Refresh", 0, 0},
    {272, 0xE8, "Browser Stop", 0, 0},
    {271, 0xE9, "Browser Forward", 0, 0},
    {270, 0xEA, "Browser Back", 0, 0},
    {267, 0xEB, "Computer", 0, 0},
    {265, 0xEC, "Mail", 0, 0},
    {263, 0xED, "Media Select", 0, 0},
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Maps a scan code to its row in kKeys, built at compile time so that a lookup is one array read.
// A row of -1 means that no key has the code.
struct ScanIndex {
  std::int16_t row[256];
  constexpr ScanIndex() : row{} {
    for (auto& r : row) r = -1;
    // The first row wins where two usages share a code: 0x2B keeps the row of usage 49 over that
    // of 50, and 0xA0 keeps 262 over 127.
    for (std::size_t i = 0; i < kKeyCount; ++i)
      if (row[kKeys[i].scan] < 0) row[kKeys[i].scan] = static_cast<std::int16_t>(i);
  }
};
constexpr ScanIndex kByScan;

// Guards g_acquired and the ring. g_started changes under it too, but is atomic so that the early
// returns can test it without the lock.
std::mutex g_mutex;
std::atomic<bool> g_started{false};
bool g_acquired = false;
KeyEvent g_queue[kKeyQueueSize];
int g_head = 0;  // oldest event
// Runs from 0 to kKeyQueueSize; the next free slot lies g_count places after g_head, wrapping at
// the end.
int g_count = 0;

}  // namespace

// Starts acquired and with an empty ring, so keys are queued without a call to AcquireKeyboard.
void StartKeyboard() {
  std::lock_guard lock(g_mutex);
  g_head = g_count = 0;
  g_acquired = true;
  g_started.store(true);
}

void StopKeyboard() {
  std::lock_guard lock(g_mutex);
  g_started.store(false);
  g_acquired = false;
  g_head = g_count = 0;
}

bool KeyboardStarted() { return g_started.load(); }

void AcquireKeyboard(bool acquired) {
  std::lock_guard lock(g_mutex);
  if (!g_started.load()) return;
  // Only a real change empties the queue, so repeating the current state loses no pending events.
  if (acquired != g_acquired) g_head = g_count = 0;
  g_acquired = acquired;
}

// Scan 0 is what ScanFromUsage gives for an unknown key, so keys missing from the table are
// dropped here.
void PushKeyEvent(std::uint8_t scan, bool down) {
  if (scan == 0 || !g_started.load()) return;
  std::lock_guard lock(g_mutex);
  // Tested again under the lock, because StopKeyboard may have run since the first test and the
  // event would land in the queue it had just emptied.
  if (!g_started.load() || !g_acquired) return;
  if (g_count == kKeyQueueSize) {
    // Keep the newest: the last event of a key decides its state.
    g_head = (g_head + 1) % kKeyQueueSize;
    --g_count;
  }
  // In a ring of 8 with the head at 6 and 3 events held, the new one goes to slot (6 + 3) % 8 = 1.
  // The second byte is 0x80 for a press and 0 for a release.
  g_queue[(g_head + g_count) % kKeyQueueSize] = {scan, static_cast<std::uint8_t>(down ? 0x80 : 0)};
  ++g_count;
}

// The count is a snapshot: another thread may push before the caller reads, so rely on the result
// of ReadKeyEvents for the number delivered.
int PendingKeyEvents() {
  if (!g_started.load()) return 0;
  std::lock_guard lock(g_mutex);
  return g_count;
}

// Moves events out oldest first and leaves those beyond cap for the next call. Bad arguments and a
// stopped keyboard give 0, the same as an empty queue.
int ReadKeyEvents(KeyEvent* out, int cap) {
  if (!out || cap <= 0 || !g_started.load()) return 0;
  std::lock_guard lock(g_mutex);
  int n = 0;
  while (n < cap && g_count > 0) {
    out[n++] = g_queue[g_head];
    g_head = (g_head + 1) % kKeyQueueSize;
    --g_count;
  }
  return n;
}

// The table is static, so the pointer stays valid. A scan code may stand on more than one row, so
// a walk over it can meet the same code twice.
const KeyInfo* KeyTable(std::size_t* count) {
  if (count) *count = kKeyCount;
  return kKeys;
}

const KeyInfo* FindKeyByScan(std::uint8_t scan) {
  // An 8-bit scan cannot pass the end of the 256 entries, so no range check is needed.
  const int r = kByScan.row[scan];
  return r < 0 ? nullptr : &kKeys[r];
}

// Several usages can give one scan code, so going back through FindKeyByScan may reach another
// row: usage 50 gives 0x2B, whose row is that of usage 49.
std::uint8_t ScanFromUsage(std::uint16_t usage) {
  for (const KeyInfo& k : kKeys)
    if (k.usage == usage) return k.scan;
  return 0;
}

// An unknown code gives an empty string and not null, so the result can be printed as it is.
const char* KeyName(std::uint8_t scan) {
  const KeyInfo* k = FindKeyByScan(scan);
  return k ? k->name : "";
}

const char* KeyNameForKeyWord(std::uint32_t word) {
  // Bits 16 to 22 hold the low seven bits of the scan code, and bit 24 marks an extended key, kept
  // as 0x80. 0x01480000 gives 0x48 | 0x80 = 0xC8, "Up", while 0x00480000 gives 0x48, "Num 8".
  const std::uint8_t scan = static_cast<std::uint8_t>(((word >> 16) & 0x7F) | ((word >> 24) & 1 ? 0x80 : 0));
  return KeyName(scan);
}

}  // namespace os

namespace os::detail {

// A result of 0 means that the key types nothing. Alt alone does not change the character, and
// Ctrl takes precedence over Shift.
char ComposeKeyChar(char normal, char shifted, bool shift, bool ctrl, bool alt) {
  if (ctrl && alt) return 0;  // AltGr: the layouts we translate put nothing there
  if (ctrl) {
    const char c = normal;
    // Letters map to control codes 1 to 26: 'c' gives 'c' - 'a' + 1 = 3.
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 1);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 1);
    return 0;
  }
  return shift ? shifted : normal;
}

}  // namespace os::detail
