// Test controls of the fake fonts: every character advances by a fixed number of
// pixels and draws a box of ink (none for a space): columns pen .. pen + advance - 2,
// rows 1 .. height - 2 of the cell.
#pragma once

namespace os::null {

// 0 (the default) means half the font's height, at least 1.
void SetFakeFontAdvance(int advance);
// The fonts open now.
int OpenFakeFonts();
// When set, OpenFont fails as if no font could be found.
void SetFakeFontMissing(bool missing);

}  // namespace os::null
