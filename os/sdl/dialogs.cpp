// The dialogs drawn with Dear ImGui over the view, through the SDL renderer,
// and the input they take before the game sees it.
#include <SDL2/SDL.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>

#include "os/dialogs.h"
#include "os/fonts.h"
#include "os/sdl/sdl_dialogs.h"
#include "os/text.h"

namespace os::sdl {
namespace {
// Draws the game's dialogs with Dear ImGui and turns what the player does in them into actions.
// DrawDialogs fetches the views from the dialog source, draws their controls and delivers the
// queued actions last; texts, selections and positions stay with the source. SDL events pass
// through TakeDialogEvent, which answers true for those the game must not see and tests the mouse
// against the rectangles of the last draw. Both work on one shared state, g, without a lock. Model
// texts are 8-bit and ImGui's are UTF-8, so they cross a converter both ways.
constexpr float kSmallFontPixels = 13.0f;
constexpr float kLargeFontPixels = 29.0f;
constexpr int kActionCapacity = 64;
constexpr int kTextBytes = kDialogActionTextSize * 4;  // an 8-bit text in UTF-8

// The value -1 is what iconv_open returns on failure, so here it means both "not opened yet" and
// "page unknown"; Convert refuses it either way.
struct Converter {
  char codePage[32] = "";
  iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
  iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
};

struct State {
  ImGuiContext* context = nullptr;
  SDL_Renderer* renderer = nullptr;  // the one the font texture belongs to
  SDL_Texture* fontTexture = nullptr;
  ImFont* small = nullptr;
  ImFont* large = nullptr;
  // 0 until the first draw, which has no earlier time to measure from.
  Uint64 lastTicks = 0;
  SDL_Rect rects[kDialogViewCapacity] = {};  // where the dialogs were drawn, view pixels
  int rectCount = 0;
  float shift = 0;            // the controls' move in a widened dialog
  int captionsCut = 0;        // dialogs of this draw whose caption did not fit
  std::int32_t keySlot = -1;  // the dialog that gets the keys
  // The slot of the last view in the last draw, or -1 with none; a change here is what brings a
  // dialog to the front.
  std::int32_t topSlot = -1;
  // 0 stands for no control.
  std::int32_t focusGiven[kDialogViewCapacity] = {};  // the control ImGui was last told to focus, by slot
  // Whether the last press of the left, right or middle button went to a dialog, so that its
  // release follows it there.
  bool mouseTaken[3] = {};
  // A press and its release within one frame: the release waits a frame, so
  // the dialogs see the click at all.
  bool pressUnseen[3] = {};
  bool releaseLater[3] = {};
  // Escape with a drop-down open closes the drop-down, not the dialog.
  bool closeDropDown = false;
  // Filled while the views are drawn and handed over afterwards, so the source does not change
  // under the drawing.
  DialogAction actions[kActionCapacity];
  int actionCount = 0;
  Converter text;
  // Per edit: the model's text of the last frame and what the field last handed
  // back. An active field keeps its own copy; a model that changes the text
  // itself (a chat line sent) must reach it.
  struct EditSeen {
    // 0 marks a free entry.
    ImGuiID id = 0;
    char model[kTextBytes] = "";
    char edited[kTextBytes] = "";
  } edits[kDialogViewCapacity * 2];
};
State g;

// ---- 8-bit texts and UTF-8 ----

void OpenConverter() {
  const char* page = DialogCodePage();
  // Each conversion comes through here, so an unchanged page must cost no more than this
  // comparison.
  if (std::strcmp(page, g.text.codePage) == 0) return;
  if (g.text.toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(g.text.toUtf8);
  if (g.text.fromUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(g.text.fromUtf8);
  // The name is noted even if the opens below fail, so an unknown page is not tried again for
  // every text.
  os::CopyText(g.text.codePage, sizeof g.text.codePage, page);
  g.text.toUtf8 = iconv_open("UTF-8", page);
  g.text.fromUtf8 = iconv_open(page, "UTF-8");
}

// One piece through iconv; false when it does not convert whole.
bool Convert(iconv_t cd, const char* in, std::size_t inBytes, char* out, std::size_t* outRoom) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Returns the descriptor to its initial state, so that a piece that failed earlier leaves
  // nothing behind.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  std::size_t left = inBytes;
  char* dst = out;
  // iconv counts outRoom down even for a piece that fails part way; the old value is put back so
  // the caller can write a fallback at the same place.
  const std::size_t room = *outRoom;
  if (iconv(cd, &src, &left, &dst, outRoom) == static_cast<std::size_t>(-1) || left != 0) {
    *outRoom = room;
    return false;
  }
  return true;
}

// Works byte by byte, so each byte must be a whole character in the page. A null text gives an
// empty one, and out is closed with a zero inside cap, which must be at least 1.
void ToUtf8(const char* in, char* out, std::size_t cap) {
  OpenConverter();
  std::size_t o = 0;
  for (const char* p = in ? in : ""; *p && o + 1 < cap; ++p) {
    std::size_t room = cap - 1 - o;
    if (static_cast<unsigned char>(*p) < 0x80) {
      out[o++] = *p;
    } else if (Convert(g.text.toUtf8, p, 1, out + o, &room)) {
      // Room is what iconv left over. With cap 10 and o at 3 it starts as 6; a two-byte result
      // leaves 4, and o becomes 10 - 1 - 4 = 5.
      o = cap - 1 - room;
    } else if (o + 2 < cap) {
      // A byte the page does not know is shown as Latin-1.
      const unsigned char c = static_cast<unsigned char>(*p);
      // Two-byte UTF-8 made by hand: 0xE9 becomes 0xC3 0xA9.
      out[o++] = static_cast<char>(0xC0 | c >> 6);
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // The text ends before this character rather than in the middle of it.
      break;
    }
  }
  out[o] = 0;
}

// Typed characters the code page cannot hold become '?'; at most limit characters.
void FromUtf8(const char* in, char* out, std::size_t cap, std::int32_t limit) {
  OpenConverter();
  std::size_t o = 0;
  std::int32_t chars = 0;
  const char* p = in;
  // A limit of 0 or less means no limit. It counts characters, while cap counts bytes of the
  // output.
  while (*p && o + 1 < cap && (limit <= 0 || chars < limit)) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The lead byte gives the length: 0x41 is one byte, 0xC3 two, 0xE2 three and 0xF0 four.
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text is shortened to the bytes present, so p never
    // steps over the closing zero.
    for (std::size_t i = 1; i < n; ++i)
      if (!p[i]) n = i;
    std::size_t room = cap - 1 - o;
    // A lead byte whose sequence was cut to length 1 is not ASCII; the second test sends it to the
    // converter instead of copying it raw.
    if (n == 1 && c < 0x80)
      out[o++] = *p;
    else if (Convert(g.text.fromUtf8, p, n, out + o, &room))
      o = cap - 1 - room;
    else
      out[o++] = '?';
    p += n;
    ++chars;
  }
  out[o] = 0;
}

// ---- set-up ----

const char* SansFontFile(char* out, std::size_t cap) {
  // Stays empty on every failure below, which the caller reads as "no font found".
  out[0] = 0;
  // Without the font service fontconfig's state is ours to free again.
  const bool ours = !FontsStarted();
  if (!FcInit()) return out;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))) {
    // Both substitutions must run before the match, since they fill in the configured and default
    // properties it compares.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The string belongs to match, so it is copied out before match is destroyed.
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      os::CopyText(out, cap, reinterpret_cast<const char*>(file));
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  if (ours) FcFini();
  return out;
}

const char* GetClipboard(void*) {
  // ImGui reads the returned pointer after this call has ended, so the text lives until the next
  // request frees it.
  static char* text = nullptr;
  if (text) SDL_free(text);
  text = SDL_GetClipboardText();
  return text;
}
void SetClipboard(void*, const char* text) { SDL_SetClipboardText(text); }

void EnsureContext() {
  if (g.context) return;
  IMGUI_CHECKVERSION();
  g.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Without file names ImGui writes no settings or log file of its own.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.GetClipboardTextFn = GetClipboard;
  io.SetClipboardTextFn = SetClipboard;
  const int keys[][2] = {
      {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
      {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
      {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
      {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
      {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},
      {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
      {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
      {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
      {ImGuiKey_A, SDL_SCANCODE_A},
      {ImGuiKey_C, SDL_SCANCODE_C},
      {ImGuiKey_V, SDL_SCANCODE_V},
      {ImGuiKey_X, SDL_SCANCODE_X},
      {ImGuiKey_Y, SDL_SCANCODE_Y},
      {ImGuiKey_Z, SDL_SCANCODE_Z},
  };
  // Tells ImGui which KeysDown entry stands for each of its keys. TakeKey fills that array by SDL
  // scancode, so the values here must be scancodes too.
  for (const auto& k : keys) io.KeyMap[k[0]] = k[1];
  ImGui::StyleColorsClassic();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0.0f;
  style.FrameBorderSize = 1.0f;
  // Latin, Greek, Cyrillic and the punctuation of the game's code pages.
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x20AC, 0x20AC, 0};
  char file[512];
  SansFontFile(file, sizeof file);
  if (file[0]) {
    g.small = io.Fonts->AddFontFromFileTTF(file, kSmallFontPixels, nullptr, ranges);
    g.large = io.Fonts->AddFontFromFileTTF(file, kLargeFontPixels, nullptr, ranges);
  }
  // If either size failed, the atlas is emptied of the one that may have loaded and both sizes
  // share the built-in font.
  if (!g.small || !g.large) {
    io.Fonts->Clear();
    g.small = io.Fonts->AddFontDefault();
    g.large = g.small;
  }
}

bool EnsureFontTexture(SDL_Renderer* r) {
  if (g.fontTexture && g.renderer == r) return true;
  // A texture of another renderer went with it.
  g.fontTexture = nullptr;
  g.renderer = r;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // The format names the channels from the highest bit down, so on a little-endian machine the
  // bytes lie as R, G, B, A, the order ImGui delivers.
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  // The texture pointer is still null, so the next draw tries again.
  if (!t) return false;
  SDL_UpdateTexture(t, nullptr, pixels, w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  g.fontTexture = t;
  // ImGui copies this id into its draw commands, and RenderDrawData casts it back to the texture.
  io.Fonts->SetTexID(static_cast<ImTextureID>(t));
  return true;
}

void Queue(std::int32_t slot, DialogActionKind kind, std::int32_t id, std::int32_t value) {
  // A full queue drops the new action and keeps the older ones.
  if (g.actionCount >= kActionCapacity) return;
  DialogAction& a = g.actions[g.actionCount++];
  // Entries are reused, so the reset keeps the text of an earlier edit out of this action.
  a = DialogAction{};
  a.slot = slot;
  a.kind = kind;
  a.id = id;
  a.value = value;
}

// ---- drawing ----

void DrawIcon(ImDrawList* d, ImVec2 p, std::int32_t image) {
  // The icons are 16 x 16 with their top left corner at p.
  const ImVec2 c(p.x + 8, p.y + 8);
  switch (image) {
    case 0:  // an open game
    case 1:  // a game with a password
      d->AddCircleFilled(c, 6.5f, IM_COL32(40, 170, 60, 255));
      d->AddCircle(c, 6.5f, IM_COL32(230, 255, 230, 255));
      if (image == 1) {
        d->AddRectFilled(ImVec2(p.x + 8, p.y + 9), ImVec2(p.x + 15, p.y + 15), IM_COL32(230, 200, 40, 255));
        d->AddRect(ImVec2(p.x + 9.5f, p.y + 5), ImVec2(p.x + 13.5f, p.y + 10), IM_COL32(230, 200, 40, 255), 2.0f);
      }
      break;
    case 2:  // a user
    case 3:  // a user who cannot be whispered
    {
      const ImU32 col = image == 2 ? IM_COL32(70, 120, 230, 255) : IM_COL32(140, 140, 140, 255);
      d->AddCircleFilled(ImVec2(c.x, p.y + 5), 3.5f, col);
      d->AddRectFilled(ImVec2(p.x + 3, p.y + 10), ImVec2(p.x + 13, p.y + 16), col, 3.0f);
      if (image == 3) d->AddLine(ImVec2(p.x + 2, p.y + 14), ImVec2(p.x + 14, p.y + 2), IM_COL32(220, 40, 40, 255), 2);
      break;
    }
    case 4:  // a message row
      d->AddRectFilled(ImVec2(p.x + 2, p.y + 2), ImVec2(p.x + 14, p.y + 14), IM_COL32(240, 240, 240, 255), 2.0f);
      d->AddRectFilled(ImVec2(p.x + 7, p.y + 7), ImVec2(p.x + 9, p.y + 12), IM_COL32(40, 60, 160, 255));
      d->AddRectFilled(ImVec2(p.x + 7, p.y + 4), ImVec2(p.x + 9, p.y + 6), IM_COL32(40, 60, 160, 255));
      break;
    default: break;
  }
}

// The dialogs' own title-bar icons, 16 x 16 at p.
void DrawWindowIcon(ImDrawList* d, ImVec2 p, std::int32_t icon) {
  const ImVec2 c(p.x + 8, p.y + 8);
  const ImU32 ink = IM_COL32(30, 30, 40, 255);
  switch (icon) {
    case kDialogIconNameEntry:  // a pencil
      d->AddLine(ImVec2(p.x + 4, p.y + 12), ImVec2(p.x + 13, p.y + 3), IM_COL32(235, 190, 40, 255), 4.0f);
      d->AddTriangleFilled(ImVec2(p.x + 2, p.y + 14), ImVec2(p.x + 3, p.y + 10), ImVec2(p.x + 6, p.y + 13), ink);
      break;
    case kDialogIconHighScore:  // a cup
      d->AddRectFilled(ImVec2(p.x + 4, p.y + 2), ImVec2(p.x + 12, p.y + 9), IM_COL32(235, 190, 40, 255), 3.0f);
      d->AddRectFilled(ImVec2(p.x + 7, p.y + 9), ImVec2(p.x + 9, p.y + 13), IM_COL32(235, 190, 40, 255));
      d->AddRectFilled(ImVec2(p.x + 4, p.y + 13), ImVec2(p.x + 12, p.y + 15), IM_COL32(160, 120, 30, 255));
      break;
    case kDialogIconOptions:  // a wheel
      for (int k = 0; k < 4; ++k) {
        // An eighth of a turn per step: four lines through the centre give the wheel eight spokes.
        const float a = 0.785398f * static_cast<float>(k);
        const ImVec2 off(6.5f * ImCos(a), 6.5f * ImSin(a));
        d->AddLine(ImVec2(c.x - off.x, c.y - off.y), ImVec2(c.x + off.x, c.y + off.y), IM_COL32(150, 150, 160, 255), 3);
      }
      d->AddCircleFilled(c, 4.5f, IM_COL32(150, 150, 160, 255));
      d->AddCircleFilled(c, 2.0f, ink);
      break;
    case kDialogIconSession:  // a key
      d->AddCircle(ImVec2(p.x + 5, p.y + 8), 3.0f, IM_COL32(235, 190, 40, 255), 0, 2.0f);
      d->AddLine(ImVec2(p.x + 8, p.y + 8), ImVec2(p.x + 15, p.y + 8), IM_COL32(235, 190, 40, 255), 2.0f);
      d->AddLine(ImVec2(p.x + 13, p.y + 8), ImVec2(p.x + 13, p.y + 12), IM_COL32(235, 190, 40, 255), 2.0f);
      break;
    case kDialogIconSearch:  // a lens
      d->AddCircle(ImVec2(p.x + 6, p.y + 6), 4.0f, IM_COL32(220, 230, 250, 255), 0, 2.0f);
      d->AddLine(ImVec2(p.x + 9, p.y + 9), ImVec2(p.x + 14, p.y + 14), IM_COL32(120, 80, 40, 255), 3.0f);
      break;
    case kDialogIconChat:  // a speech bubble
      d->AddRectFilled(ImVec2(p.x + 1, p.y + 2), ImVec2(p.x + 15, p.y + 11), IM_COL32(240, 240, 240, 255), 3.0f);
      d->AddTriangleFilled(ImVec2(p.x + 4, p.y + 10), ImVec2(p.x + 8, p.y + 10), ImVec2(p.x + 3, p.y + 15),
                           IM_COL32(240, 240, 240, 255));
      for (int k = 0; k < 3; ++k) d->AddCircleFilled(ImVec2(p.x + 5 + 3 * k, p.y + 6.5f), 1.0f, ink);
      break;
    case kDialogIconNotice:  // an i in a circle
      d->AddCircleFilled(c, 7.0f, IM_COL32(50, 90, 200, 255));
      d->AddRectFilled(ImVec2(p.x + 7, p.y + 7), ImVec2(p.x + 9, p.y + 13), IM_COL32(255, 255, 255, 255));
      d->AddRectFilled(ImVec2(p.x + 7, p.y + 3), ImVec2(p.x + 9, p.y + 5), IM_COL32(255, 255, 255, 255));
      break;
    default: break;
  }
}

// Returns buf so the call can stand as an argument; the next call with the same buffer overwrites
// the text.
const char* Cell(const DialogControlView& c, std::int32_t row, std::int32_t column, char* buf, std::size_t cap) {
  ToUtf8(c.cell ? c.cell(c.source, row, column) : "", buf, cap);
  return buf;
}

void DrawStatic(const DialogControlView& c, const char* text, float top) {
  const float width = ImGui::CalcTextSize(text).x;
  // Only a text narrower than its control is centred: 80 pixels in a width of 200 start 60 in. A
  // wider one starts at the left edge and wraps.
  if (c.flags & kControlCentred && width < static_cast<float>(c.w))
    ImGui::SetCursorPosX(static_cast<float>(c.x) + g.shift + (static_cast<float>(c.w) - width) / 2);
  ImGui::PushTextWrapPos(static_cast<float>(c.x + c.w) + g.shift);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  (void)top;
}

// Looks for the id's own entry first, then a free one; with the table full, entry 0 is given over.
// A new entry starts with empty texts.
State::EditSeen& SeenOf(ImGuiID id) {
  for (State::EditSeen& e : g.edits)
    if (e.id == id) return e;
  for (State::EditSeen& e : g.edits)
    if (e.id == 0) return e = State::EditSeen{id};
  return g.edits[0] = State::EditSeen{id};
}

void DrawEdit(std::int32_t slot, const DialogControlView& c, const char* text) {
  static char buf[kTextBytes];
  os::CopyText(buf, sizeof buf, text);
  // Must use the label InputText gets below, under the same ID stack, or the comparison with the
  // active field would never match.
  const ImGuiID id = ImGui::GetID("##edit");
  State::EditSeen& seen = SeenOf(id);
  // Both comparisons are needed. After typing turns "a" into "ab", the model comes back with "ab":
  // new against the last frame, but equal to what the field handed over, so typing goes on. A text
  // the model cleared by itself matches neither, and the field is reset.
  if (ImGui::GetActiveID() == id && std::strcmp(text, seen.model) != 0 && std::strcmp(text, seen.edited) != 0) {
    // The model changed the text: the field lets go of its copy and takes it up again.
    ImGui::ClearActiveID();
    ImGui::SetKeyboardFocusHere();
  }
  // Has to follow the comparison above, which needs the text of the last frame.
  os::CopyText(seen.model, sizeof seen.model, text);
  // Asked for only while the slot's noted control is another one; asking on every frame would pull
  // the keyboard focus back here each time.
  if (c.focused && g.focusGiven[slot] != c.id) {
    ImGui::SetKeyboardFocusHere();
    g.focusGiven[slot] = c.id;
  }
  ImGui::PushItemWidth(static_cast<float>(c.w));
  const ImGuiInputTextFlags flags = c.flags & kControlPassword ? ImGuiInputTextFlags_Password : 0;
  // A character takes at most four bytes in UTF-8, plus the closing zero: a limit of 12 gives 49
  // bytes. FromUtf8 then applies the limit in characters.
  const std::size_t room = c.limit > 0 && static_cast<std::size_t>(c.limit) * 4 + 1 < sizeof buf
                               ? static_cast<std::size_t>(c.limit) * 4 + 1
                               : sizeof buf;
  const bool changed = ImGui::InputText("##edit", buf, room, flags);
  ImGui::PopItemWidth();
  // The player activated the field before the model knew. Noting the id as well keeps the next
  // frame from giving the focus a second time.
  if (ImGui::IsItemActivated() && !c.focused) {
    Queue(slot, DialogActionKind::Focus, c.id, 0);
    g.focusGiven[slot] = c.id;
  }
  if (changed) {
    // Kept as typed, before conversion. If the model returns something else, such as '?' for a
    // character its page lacks, the check above makes the field show it.
    os::CopyText(seen.edited, sizeof seen.edited, buf);
    Queue(slot, DialogActionKind::Edit, c.id, 0);
    if (g.actionCount > 0) FromUtf8(buf, g.actions[g.actionCount - 1].text, kDialogActionTextSize, c.limit);
  }
}

void DrawButton(std::int32_t slot, const DialogControlView& c, const char* text) {
  // Worked out once, so the colour is popped exactly when it was pushed.
  const bool down = c.kind == DialogControlKind::Toggle && c.checked;
  if (down) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  if (ImGui::Button(text, ImVec2(static_cast<float>(c.w), static_cast<float>(c.h)))) {
    // Focus goes first, so the source has moved it by the time the command arrives.
    Queue(slot, DialogActionKind::Focus, c.id, 0);
    Queue(slot, DialogActionKind::Command, c.id, 0);
  }
  if (down) ImGui::PopStyleColor();
  if (c.focused)
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), IM_COL32(255, 255, 255, 255));
}

void DrawListBox(std::int32_t slot, const DialogControlView& c) {
  char buf[kTextBytes];
  // EndListBox may only follow a begin that returned true, hence the plain return.
  if (!ImGui::BeginListBox("##list", ImVec2(static_cast<float>(c.w), static_cast<float>(c.h)))) return;
  for (std::int32_t r = 0; r < c.rows; ++r) {
    // Rows with equal texts would otherwise share one ImGui id.
    ImGui::PushID(r);
    if (ImGui::Selectable(Cell(c, r, 0, buf, sizeof buf), r == c.selected))
      Queue(slot, DialogActionKind::Select, c.id, r);
    // While the last row is the selected one the list is held at its bottom, so it follows a list
    // that grows with its selection.
    if (r == c.selected && r == c.rows - 1) ImGui::SetScrollHereY(1.0f);
    ImGui::PopID();
  }
  ImGui::EndListBox();
}

// A list view's cell cut short by its column shows its whole text while hovered.
void InfoTip(const char* text, float room) {
  // The text goes through "%s" because a percent sign in it would otherwise be read as a format.
  if (ImGui::IsItemHovered() && ImGui::CalcTextSize(text).x > room) ImGui::SetTooltip("%s", text);
}

void DrawListView(std::int32_t slot, const DialogControlView& c) {
  char buf[kTextBytes];
  // ImGui does not accept a table without columns.
  const int columns = c.columns > 0 ? c.columns : 1;
  const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                                ImGuiTableFlags_Resizable | ImGuiTableFlags_Reorderable;
  if (!ImGui::BeginTable("##view", columns, flags, ImVec2(static_cast<float>(c.w), static_cast<float>(c.h)))) return;
  // No frozen column and one frozen row: the headers stay in place while the rows scroll.
  ImGui::TableSetupScrollFreeze(0, 1);
  for (int k = 0; k < columns; ++k) {
    ToUtf8(c.headers ? c.headers[k] : "", buf, sizeof buf);
    // Bit k belongs to column k: a mask of 5 fixes columns 0 and 2 at the width of their header
    // text plus the padding on both sides, and the others share the rest.
    if (c.headerWidthColumns >> k & 1)
      ImGui::TableSetupColumn(buf, ImGuiTableColumnFlags_WidthFixed,
                              ImGui::CalcTextSize(buf).x + 2 * ImGui::GetStyle().CellPadding.x);
    else
      ImGui::TableSetupColumn(buf, ImGuiTableColumnFlags_WidthStretch);
  }
  ImGui::TableHeadersRow();
  for (std::int32_t r = 0; r < c.rows; ++r) {
    ImGui::PushID(r);
    ImGui::TableNextRow();
    for (int k = 0; k < columns; ++k) {
      ImGui::TableSetColumnIndex(k);
      // Measured before anything is drawn in the cell, while the full width is still free.
      const float room = ImGui::GetContentRegionAvail().x;
      // Later columns are plain text; only the first carries the icon and the selectable that
      // covers the row.
      if (k > 0) {
        Cell(c, r, k, buf, sizeof buf);
        const float width = ImGui::CalcTextSize(buf).x;
        if (c.centredColumns >> k & 1 && width < room)
          ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) / 2);
        ImGui::TextUnformatted(buf);
        InfoTip(buf, room);
        continue;
      }
      // Without an image callback the -1 fails the range test below, and so does any number the
      // icons do not cover.
      const std::int32_t image = c.image ? c.image(c.source, r) : -1;
      if (image >= 0 && image < kDialogListIcons) {
        DrawIcon(ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), image);
        ImGui::Dummy(ImVec2(16, 16));
        ImGui::SameLine();
      }
      // Spanning all columns lets a click anywhere in the row select it.
      if (ImGui::Selectable(Cell(c, r, 0, buf, sizeof buf), r == c.selected, ImGuiSelectableFlags_SpanAllColumns))
        Queue(slot, DialogActionKind::Select, c.id, r);
      // buf still holds the first cell's text from the call above. The icon and the gap after it
      // took part of the room, so they come off.
      InfoTip(buf, room - (image >= 0 && image < kDialogListIcons ? 16 + ImGui::GetStyle().ItemSpacing.x : 0));
    }
    ImGui::PopID();
  }
  ImGui::EndTable();
}

void DrawCombo(std::int32_t slot, const DialogControlView& c) {
  char preview[kTextBytes], buf[kTextBytes];
  if (c.selected >= 0)
    Cell(c, c.selected, 0, preview, sizeof preview);
  else
    preview[0] = 0;
  ImGui::PushItemWidth(static_cast<float>(c.w));
  if (ImGui::BeginCombo("##combo", preview)) {
    // Escape set this flag in TakeKey. The close has to happen between the begin and end of the
    // open list, since it acts on the current popup.
    if (g.closeDropDown) ImGui::CloseCurrentPopup();
    for (std::int32_t r = 0; r < c.rows; ++r) {
      ImGui::PushID(r);
      if (ImGui::Selectable(Cell(c, r, 0, buf, sizeof buf), r == c.selected))
        Queue(slot, DialogActionKind::Select, c.id, r);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopItemWidth();
}

void DrawTrackbar(std::int32_t slot, const DialogControlView& c) {
  // The slider moves a copy; the model's position changes only if the source acts on the queued
  // action.
  int pos = c.position;
  ImGui::PushItemWidth(static_cast<float>(c.w));
  if (ImGui::SliderInt("##track", &pos, c.minimum, c.maximum)) {
    // Rounds to the nearest tick counted from the minimum: with minimum 5 and tick 10, position 17
    // gives 5 + (12 + 5) / 10 * 10 = 15.
    if (c.tick > 0) pos = c.minimum + (pos - c.minimum + c.tick / 2) / c.tick * c.tick;
    Queue(slot, DialogActionKind::Position, c.id, pos);
  }
  ImGui::PopItemWidth();
  const std::int32_t range = c.maximum - c.minimum;
  // A tick of 0 would keep the loop below from advancing, and an empty range would be divided by.
  if (c.tick <= 0 || range <= 0) return;
  // The tick marks under the slider, where its grab's centre stands at each value.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const float pad = 2.0f, track = hi.x - lo.x - 2 * pad;
  // The same width ImGui gives the grab of a whole-number slider: the track shared among range + 1
  // values, but no less than the style's minimum.
  const float grab = ImMax(track / static_cast<float>(range + 1), ImGui::GetStyle().GrabMinSize);
  ImDrawList* d = ImGui::GetWindowDrawList();
  for (std::int32_t v = c.minimum; v <= c.maximum; v += c.tick) {
    // The grab's centre travels only track - grab. With a track of 210, a range of 20 and a grab
    // of 10, the value 10 above the minimum lands at 2 + 5 + 100 = 107, the middle of the
    // 214-pixel slider.
    const float x =
        lo.x + pad + grab / 2 + (track - grab) * static_cast<float>(v - c.minimum) / static_cast<float>(range);
    d->AddLine(ImVec2(x, hi.y + 2), ImVec2(x, hi.y + 6), ImGui::GetColorU32(ImGuiCol_Text));
  }
}

// Lists, combo boxes and the trackbar take the focus when clicked and show it
// with a frame; edits and buttons do both themselves.
void FollowFocus(std::int32_t slot, const DialogControlView& c, ImVec2 at) {
  if (c.kind != DialogControlKind::ListBox && c.kind != DialogControlKind::ListView &&
      c.kind != DialogControlKind::ComboBox && c.kind != DialogControlKind::Trackbar)
    return;
  // These two are drawn one frame high whatever height the control states, so the click area must
  // not use c.h.
  const bool oneLine = c.kind == DialogControlKind::ComboBox || c.kind == DialogControlKind::Trackbar;
  const ImVec2 end(at.x + static_cast<float>(c.w),
                   at.y + (oneLine ? ImGui::GetFrameHeight() : static_cast<float>(c.h)));
  if (c.focused) {
    ImGui::GetWindowDrawList()->AddRect(ImVec2(at.x - 1, at.y - 1), ImVec2(end.x + 1, end.y + 1),
                                        IM_COL32(255, 255, 255, 255));
  } else if (c.enabled && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsMouseHoveringRect(at, end, false) &&
             ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_NoPopupHierarchy |
                                    ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    // Reached only while the model has the focus elsewhere, so a click on the focused control
    // queues nothing.
    Queue(slot, DialogActionKind::Focus, c.id, 0);
  }
}

void DrawControl(std::int32_t slot, const DialogControlView& c, float top) {
  char text[kTextBytes];
  ToUtf8(c.text, text, sizeof text);
  // Control positions count from the dialog's client area: top steps over the title bar, and the
  // shift makes up for a widened window.
  ImGui::SetCursorPos(ImVec2(static_cast<float>(c.x) + g.shift, static_cast<float>(c.y) + top));
  // Taken before drawing, which moves the cursor on; FollowFocus needs the control's own corner.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Controls of one kind share a label such as "##edit", and the control id keeps them apart.
  ImGui::PushID(c.id);
  ImGui::BeginDisabled(!c.enabled);
  switch (c.kind) {
    case DialogControlKind::Static: DrawStatic(c, text, top); break;
    case DialogControlKind::Edit: DrawEdit(slot, c, text); break;
    case DialogControlKind::Button:
    case DialogControlKind::Toggle: DrawButton(slot, c, text); break;
    case DialogControlKind::ListBox: DrawListBox(slot, c); break;
    case DialogControlKind::ListView: DrawListView(slot, c); break;
    case DialogControlKind::ComboBox: DrawCombo(slot, c); break;
    case DialogControlKind::Trackbar: DrawTrackbar(slot, c); break;
  }
  ImGui::EndDisabled();
  ImGui::PopID();
  FollowFocus(slot, c, at);
}

constexpr float kIconPixels = 16.0f;
bool HasIcon(const DialogView& v) { return v.titleBar && v.icon >= 0 && v.icon < kDialogWindowIcons; }

void DrawDialog(const DialogView& v, bool bringToFront) {
  ImGui::PushFont(v.fontPixels > 20 ? g.large : g.small);
  // Spaces before the caption leave the icon its room.
  char title[kTextBytes + 48];
  std::size_t used = 0;
  // The floor of one pixel makes sure the loop below advances.
  const float space = ImMax(ImGui::CalcTextSize(" ").x, 1.0f);
  // Adds spaces until they cover the icon and two pixels more: at 4 pixels a space the loop stops
  // after five, at 20. It never adds more than 32.
  for (float room = 0; HasIcon(v) && room < kIconPixels + 2 && used < 32; room += space) title[used++] = ' ';
  // The buffer holds the worst case: up to 32 spaces, a caption of kTextBytes with its zero, and
  // the 16 bytes allowed for the id suffix.
  ToUtf8(v.caption, title + used, kTextBytes);
  // A caption wider than its dialog widens the window about its centre and the
  // controls move with the middle, so the caption is never cut.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float titleRoom =
      ImGui::CalcTextSize(title).x + 2 * style.FramePadding.x + ImGui::GetFontSize() + 2 * style.ItemInnerSpacing.x;
  // With a width of 200 and 230.5 needed, this gives 230 + 1 - 200 = 31. A dialog at x 100 then
  // starts at 85 and the shift is 15, so a control at x 20 still stands at 120 on the screen.
  const int widen = v.titleBar && titleRoom > static_cast<float>(v.w) ? static_cast<int>(titleRoom) + 1 - v.w : 0;
  const int x = v.x - widen / 2, w = v.w + widen;
  g.shift = static_cast<float>(widen / 2);
  // The widening rounds up past titleRoom, so this counts only a caption that is still too wide
  // after it.
  if (v.titleBar && titleRoom > static_cast<float>(w)) ++g.captionsCut;
  // ImGui takes the window's identity from the part after "###" alone, so a caption may change, or
  // match another dialog's, without mixing up windows.
  std::snprintf(title + std::strlen(title), 16, "###dialog%d", v.slot);
  const float top = v.titleBar ? ImGui::GetFrameHeight() : 0.0f;
  // The view's y is that of the client area; the title bar is added above it.
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(v.y) - top));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(w), static_cast<float>(v.h) + top));
  if (bringToFront) ImGui::SetNextWindowFocus();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                           ImGuiWindowFlags_NoScrollWithMouse;
  if (!v.titleBar) flags |= ImGuiWindowFlags_NoTitleBar;
  bool open = true;
  // Without padding, the controls' coordinates count from the window's own edge.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (ImGui::Begin(title, v.titleBar ? &open : nullptr, flags)) {
    for (std::int32_t i = 0; i < v.controlCount; ++i) DrawControl(v.slot, v.controls[i], top);
  }
  if (HasIcon(v)) {
    // After Begin, drawing is clipped to the content area, so the icon needs a clip rectangle of
    // its own over the title bar.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect bar = window->TitleBarRect();
    window->DrawList->PushClipRect(bar.Min, bar.Max, false);
    DrawWindowIcon(
        window->DrawList,
        ImVec2(bar.Min.x + ImGui::GetStyle().FramePadding.x, bar.Min.y + (bar.GetHeight() - kIconPixels) / 2), v.icon);
    window->DrawList->PopClipRect();
  }
  // The dialog the player clicked into gets the keys from now on.
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) g.keySlot = v.slot;
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopFont();
  // The close button only asks: the dialog stays until the source stops listing it.
  if (!open) Queue(v.slot, DialogActionKind::Close, 0, 0);
  // Includes the title bar, so that clicks on it count as inside the dialog.
  if (g.rectCount < kDialogViewCapacity)
    g.rects[g.rectCount++] = {x, v.y - static_cast<int>(top), w, v.h + static_cast<int>(top)};
}

int RenderDrawData(SDL_Renderer* r, const ImDrawData* data) {
  int triangles = 0;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (int i = 0; i < list->CmdBuffer.Size; ++i) {
      const ImDrawCmd& cmd = list->CmdBuffer[i];
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      // ImGui gives left, top, right and bottom, SDL wants a size: 10, 20, 110, 70 becomes 100 x
      // 50 at 10, 20.
      const SDL_Rect clip = {static_cast<int>(cmd.ClipRect.x), static_cast<int>(cmd.ClipRect.y),
                             static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                             static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(r, &clip);
      const ImDrawVert* v = vtx + cmd.VtxOffset;
      // Position, colour and texture coordinates lie interleaved in one vertex, so all three use
      // its size as their stride. The indices count from VtxOffset, which is why the vertex
      // pointer and count start there.
      SDL_RenderGeometryRaw(r, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x, sizeof(ImDrawVert),
                            reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert), &v->uv.x,
                            sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                            idx + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
      triangles += static_cast<int>(cmd.ElemCount) / 3;
    }
  }
  // Lifts the clip, or whatever is drawn next would be cut to the last command's rectangle.
  SDL_RenderSetClipRect(r, nullptr);
  return triangles;
}

void Deliver() {
  const DialogSource& s = GetDialogSource();
  const int n = g.actionCount;
  // Emptied before the calls, so an action that leads back here does not deliver the same entries
  // again.
  g.actionCount = 0;
  for (int i = 0; i < n && s.action; ++i) s.action(g.actions[i]);
}

bool Inside(int x, int y) {
  for (int i = 0; i < g.rectCount; ++i) {
    const SDL_Rect& r = g.rects[i];
    // The right and bottom edges lie outside: a rectangle at 10 with width 100 covers 10 to 109.
    if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return true;
  }
  return false;
}

int ButtonIndex(Uint8 button) {
  // The order of ImGui's MouseDown; -1 stands for buttons the dialogs do not use.
  return button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : -1;
}

bool DropDownOpen() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

bool TakeKey(const SDL_KeyboardEvent& k, bool down) {
  ImGuiIO& io = ImGui::GetIO();
  const SDL_Keymod mod = SDL_GetModState();
  io.KeyShift = (mod & KMOD_SHIFT) != 0;
  io.KeyCtrl = (mod & KMOD_CTRL) != 0;
  io.KeyAlt = (mod & KMOD_ALT) != 0;
  const SDL_Scancode sc = k.keysym.scancode;
  // Keys recognised here go to the source as Key actions and not into KeysDown. A typed space
  // still reaches an edit as a text event.
  std::int32_t key = 0;
  if (sc == SDL_SCANCODE_TAB) key = io.KeyShift ? kDialogKeyBackTab : kDialogKeyTab;
  if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) key = kDialogKeyEnter;
  if (sc == SDL_SCANCODE_ESCAPE) key = kDialogKeyEscape;
  if (sc == SDL_SCANCODE_SPACE) key = kDialogKeySpace;
  if (sc == SDL_SCANCODE_UP) key = kDialogKeyUp;
  if (sc == SDL_SCANCODE_DOWN) key = kDialogKeyDown;
  if (key == kDialogKeyEscape && down && DropDownOpen()) {
    g.closeDropDown = true;
  } else if (key) {
    if (down && g.keySlot >= 0) {
      Queue(g.keySlot, DialogActionKind::Key, 0, key);
      // Delivered at once rather than after the next draw, so the source has handled this key
      // before the next event comes.
      Deliver();
    }
  } else if (sc >= 0 && sc < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) {
    io.KeysDown[sc] = down;
  }
  // A release still reaches the game, so no key it saw go down stays held.
  return down;
}
}  // namespace

// Must be called when the renderer goes, because SDL destroys its textures with it. A new renderer
// may get the same address, and the pointer comparison alone would then accept a dead texture.
void ForgetDialogTextures() {
  g.fontTexture = nullptr;
  g.renderer = nullptr;
}

bool TakeDialogEvent(const SDL_Event& ev) {
  if (!DialogsShown()) {
    // Rectangles of a closed dialog must not catch clicks once another opens and has not been
    // drawn yet.
    g.rectCount = 0;
    g.keySlot = -1;
    return false;
  }
  EnsureContext();
  ImGuiIO& io = ImGui::GetIO();
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
      // The game sees the motion too, so its own pointer keeps up.
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = ButtonIndex(ev.button.button);
      io.MousePos = ImVec2(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      if (b < 0) return Inside(ev.button.x, ev.button.y);
      if (down && !Inside(ev.button.x, ev.button.y)) return false;
      // A release follows its press: a drag that began in a dialog and ends outside is still kept
      // from the game.
      const bool taken = down || g.mouseTaken[b];
      if (down) {
        io.MouseDown[b] = true;
        g.pressUnseen[b] = true;
        g.releaseLater[b] = false;
      } else if (g.pressUnseen[b]) {
        // No frame has seen the press yet, so DrawDialogs lets the button go after the next one.
        g.releaseLater[b] = true;
      } else {
        io.MouseDown[b] = false;
      }
      g.mouseTaken[b] = down;
      return taken;
    }
    case SDL_MOUSEWHEEL: {
      // A wheel event is tested at the last known mouse position.
      if (!Inside(static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y))) return false;
      // Added up, since several wheel events can arrive before one frame.
      io.MouseWheel += static_cast<float>(ev.wheel.y);
      return true;
    }
    // While a dialog is shown all typed text stays with it, whichever control has the focus.
    case SDL_TEXTINPUT: io.AddInputCharactersUTF8(ev.text.text); return true;
    case SDL_KEYDOWN: return TakeKey(ev.key, true);
    case SDL_KEYUP: return TakeKey(ev.key, false);
    default: return false;
  }
}

void DrawDialogs(SDL_Renderer* r, int viewWidth, int viewHeight) {
  const DialogSource& s = GetDialogSource();
  if (!s.views || !r) return;
  DialogView views[kDialogViewCapacity];
  const std::int32_t n = s.views(views, kDialogViewCapacity);
  g.rectCount = 0;
  // Cleared first, so that the early returns below do not leave the previous draw's figures
  // standing.
  NoteDialogDraw({});
  if (n <= 0) {
    g.keySlot = g.topSlot = -1;
    for (std::int32_t& f : g.focusGiven) f = 0;
    return;
  }
  EnsureContext();
  if (!EnsureFontTexture(r)) return;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  const Uint64 now = SDL_GetTicks64();
  // ImGui needs a time step above zero. Draws 16 ms apart give 0.016; the first draw, or a second
  // within the same millisecond, falls back to a sixtieth of a second.
  io.DeltaTime = g.lastTicks && now > g.lastTicks ? static_cast<float>(now - g.lastTicks) / 1000.0f : 1.0f / 60.0f;
  g.lastTicks = now;
  // A slot whose dialog is gone gives its next dialog the focus anew.
  bool present[kDialogViewCapacity] = {};
  for (std::int32_t i = 0; i < n; ++i)
    if (views[i].slot >= 0 && views[i].slot < kDialogViewCapacity) present[views[i].slot] = true;
  for (int i = 0; i < kDialogViewCapacity; ++i)
    if (!present[i]) g.focusGiven[i] = 0;
  // Views come from back to front, so the last one is on top.
  const std::int32_t top = views[n - 1].slot;
  const bool newTop = top != g.topSlot;
  g.topSlot = top;
  // The keys stay with the dialog the player chose until a new one comes on top or the chosen one
  // is gone.
  if (newTop || g.keySlot < 0 || !present[g.keySlot]) g.keySlot = top;
  ImGui::NewFrame();
  g.captionsCut = 0;
  for (std::int32_t i = 0; i < n; ++i) DrawDialog(views[i], newTop && i == n - 1);
  g.shift = 0;
  // The request lasts for one draw, so it cannot close a drop-down opened later.
  g.closeDropDown = false;
  ImGui::Render();
  NoteDialogDraw({n, RenderDrawData(r, ImGui::GetDrawData()), DropDownOpen(), g.captionsCut});
  // The frame above has now seen each press, so the postponed releases can take effect for the
  // next one.
  for (int b = 0; b < 3; ++b) {
    g.pressUnseen[b] = false;
    if (g.releaseLater[b]) io.MouseDown[b] = false;
    g.releaseLater[b] = false;
  }
  // Comes last because an action may change the dialogs, whose texts and callbacks the drawing
  // above still reads.
  Deliver();
}

}  // namespace os::sdl
