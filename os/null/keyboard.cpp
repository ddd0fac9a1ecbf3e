// The fake keyboard's layout: the US characters of the key table.
#include "os/keyboard.h"

namespace os {

char KeyToChar(std::uint8_t scan, bool shift, bool ctrl, bool alt) {
  const KeyInfo* k = FindKeyByScan(scan);
  if (!k) return 0;
  return detail::ComposeKeyChar(k->normal, k->shifted, shift, ctrl, alt);
}

}  // namespace os
