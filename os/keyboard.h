// The buffered keyboard: key events as set-1 scan codes (0x80 marks an extended
// key), one exact key table with the keys' names, and the layout's characters.
// The window's event translation feeds the queue before it queues the window
// message for the same key, so a reader inside that message finds the event.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

// Events the device holds between two reads; older ones make room for newer.
constexpr int kKeyQueueSize = 16;

struct KeyEvent {
  std::uint8_t scan;   // set-1 code, 0x80 for an extended key
  std::uint8_t state;  // 0x80 pressed, 0 released
};

// The service: before StartKeyboard and after StopKeyboard every call is a no-op
// (reads find nothing). Started, the device is acquired and takes events.
void StartKeyboard();
void StopKeyboard();
bool KeyboardStarted();

// A foreground device stops taking events while it is not acquired, and
// acquiring it again forgets what came before.
void AcquireKeyboard(bool acquired);

// Queues one key event (auto-repeats are the caller's to drop). Scan code 0 is ignored.
void PushKeyEvent(std::uint8_t scan, bool down);
// Events waiting, without taking them.
int PendingKeyEvents();
// Takes up to cap events, oldest first; returns how many.
[[nodiscard]] int ReadKeyEvents(KeyEvent* out, int cap);

// One row of the key table: a key of the standard keyboard by its USB usage
// (the backends' key numbering), its scan code and its name.
struct KeyInfo {
  std::uint16_t usage;
  std::uint8_t scan;
  const char* name;
  char normal;   // the character on an unshifted US layout, 0 for none
  char shifted;  // with Shift held
};

// The table (ordered by scan code) and its lookups; null / 0 for unknown keys.
const KeyInfo* KeyTable(std::size_t* count);
const KeyInfo* FindKeyByScan(std::uint8_t scan);
std::uint8_t ScanFromUsage(std::uint16_t usage);
// The name of a key, "" for a code that names none.
const char* KeyName(std::uint8_t scan);
// The name of the key a key message's word describes: bits 16 to 23 the keyboard
// scan code, bit 24 the extended flag.
const char* KeyNameForKeyWord(std::uint32_t word);

// The character a key gives in the current layout, 0 for none. Ctrl held turns
// letters into control characters; AltGr (Ctrl with Alt) gives 0 on layouts
// without such characters.
char KeyToChar(std::uint8_t scan, bool shift, bool ctrl, bool alt);

namespace detail {
// The modifier rules over a key's two layout characters, shared by the backends.
char ComposeKeyChar(char normal, char shifted, bool shift, bool ctrl, bool alt);
}  // namespace detail

}  // namespace os
