// The layouts of the network and score dialogs, in the order of their controls
// (which is also their Tab order).
#include "shell/netui/dialog_templates.h"

namespace netui {

namespace {
using K = os::DialogControlKind;
constexpr std::uint32_t C = os::kControlCentred;
constexpr std::uint32_t P = os::kControlPassword;

// This is the one template made at 18 points instead of the default 8, so its units come out
// larger: the 70-unit edit becomes 70 * 3 * 18 / 16 = 236 pixels wide, where 8 points would give
// 105.
constexpr ControlTemplate kNameEntry[] = {
    {1056, K::Edit, 3, 3, 70, 12, -1, 0, false},
};

// Ids are unique only within one template: 1058 is an edit here and a button in kSearchHost.
// Sorting these rows by position would change the Tab order.
constexpr ControlTemplate kHighScore[] = {
    {1072, K::Edit, 17, 52, 167, 14, -1, 0, false},   {1058, K::Edit, 17, 78, 167, 14, -1, 0, false},
    {1057, K::Edit, 17, 103, 167, 14, -1, 0, false},  {1, K::Button, 43, 124, 50, 14, 127, 0, false},
    {2, K::Button, 103, 124, 50, 14, 128, 0, false},  {1095, K::Static, 18, 94, 167, 8, 126, 0, false},
    {1094, K::Static, 18, 68, 167, 8, 125, 0, false}, {1093, K::Static, 17, 43, 168, 8, 124, 0, false},
    {1096, K::Static, 28, 7, 144, 13, -1, C, false},  {1098, K::Static, 28, 23, 144, 13, -1, C, false},
};

// The combo boxes' rectangles overlap what lies below them: 1081 runs from y 19 to 49, while the
// label 1085 starts at 36. Their cy is therefore no guide to the spacing of the rows.
constexpr ControlTemplate kNetworkOptions[] = {
    {1076, K::ComboBox, 120, 46, 95, 30, -1, 0, false}, {1077, K::ComboBox, 13, 78, 96, 30, -1, 0, false},
    {1079, K::ComboBox, 120, 19, 95, 30, -1, 0, false}, {1080, K::ComboBox, 13, 46, 96, 30, -1, 0, false},
    {1081, K::ComboBox, 13, 19, 96, 30, -1, 0, false},  {1097, K::Trackbar, 120, 77, 95, 21, -1, 0, false},
    {1, K::Button, 59, 103, 50, 14, 164, 0, false},     {2, K::Button, 120, 103, 50, 14, 128, 0, false},
    {1037, K::Static, 120, 36, 95, 8, 176, 0, false},   {1082, K::Static, 13, 67, 96, 8, 177, 0, false},
    {1084, K::Static, 120, 8, 95, 8, 181, 0, false},    {1085, K::Static, 13, 36, 96, 8, 182, 0, false},
    {1086, K::Static, 13, 8, 96, 8, 183, 0, false},     {1083, K::Static, 120, 67, 95, 8, 184, 0, false},
};

constexpr ControlTemplate kSession[] = {
    {1072, K::Edit, 8, 19, 158, 14, -1, 0, false},   {1061, K::Edit, 8, 46, 158, 14, -1, P, false},
    {1, K::Button, 26, 71, 51, 14, 164, 0, false},   {2, K::Button, 95, 71, 52, 14, 128, 0, false},
    {1035, K::Static, 7, 10, 159, 8, 166, 0, false}, {1036, K::Static, 7, 37, 159, 8, 167, 0, false},
};

// The id 65535 stays positive in the 32-bit id field, so it cannot be confused with the -1 that
// ControlIndex returns for a missing control.
constexpr ControlTemplate kSearchHost[] = {
    {1005, K::Edit, 75, 8, 152, 12, -1, 0, false},       {1059, K::Toggle, 234, 7, 62, 15, 157, 0, false},
    {11003, K::ListView, 7, 27, 289, 122, -1, 0, false}, {11004, K::Button, 8, 156, 50, 14, 136, 0, true},
    {11005, K::Button, 62, 156, 50, 14, 134, 0, false},  {1058, K::Button, 116, 156, 50, 14, 135, 0, false},
    {2, K::Button, 246, 156, 50, 14, 128, 0, false},     {65535, K::Static, 7, 8, 62, 13, 156, 0, false},
};

constexpr ControlTemplate kLocalChat[] = {
    {1009, K::Edit, 7, 127, 268, 12, -1, 0, false},      {1015, K::Button, 282, 127, 75, 12, 154, 0, true},
    {1011, K::ListView, 281, 14, 76, 100, -1, 0, false}, {1069, K::Static, 281, 5, 76, 8, 131, 0, false},
    {1010, K::ListBox, 7, 14, 268, 108, -1, 0, false},   {1067, K::Static, 7, 5, 266, 8, 130, 0, false},
};

// Shares 11003, 11004, 11005 and 1058 with kSearchHost, and 1009, 1010, 1011 and 1069 with
// kLocalChat, so an id alone does not tell which dialog a control belongs to.
constexpr ControlTemplate kInternetChat[] = {
    {1009, K::Edit, 10, 147, 240, 13, -1, 0, false},      {11004, K::Button, 309, 248, 48, 14, 136, 0, true},
    {11005, K::Button, 309, 228, 48, 15, 134, 0, false},  {1115, K::Button, 363, 248, 48, 14, 157, 0, false},
    {11003, K::ListView, 10, 172, 292, 90, -1, 0, false}, {1011, K::ListView, 309, 13, 102, 208, -1, 0, false},
    {1112, K::Static, 10, 4, 292, 9, 130, 0, false},      {1069, K::Static, 309, 4, 102, 8, 131, 0, false},
    {1062, K::Button, 256, 147, 45, 13, 133, 0, false},   {1058, K::Button, 363, 228, 48, 15, 135, 0, false},
    {1068, K::Static, 11, 163, 291, 8, 132, 0, false},    {1010, K::ListBox, 10, 13, 292, 132, -1, 0, false},
};

constexpr ControlTemplate kConnecting[] = {
    {2, K::Button, 49, 33, 57, 14, 128, 0, false},
    {1035, K::Static, 6, 7, 142, 13, 161, C, false},
};

// Differs from kConnecting only in its texts, and both are made with resource 139; the slot, not
// the resource, tells them apart.
constexpr ControlTemplate kMessage[] = {
    {2, K::Button, 49, 33, 57, 14, 164, 0, false},
    {1035, K::Static, 6, 7, 142, 13, -1, C, false},
};

// N is deduced from the array, so the count follows when a row is added or removed.
template <std::size_t N>
constexpr DialogTemplate Make(std::int32_t resource, const char* title, std::int16_t cx, std::int16_t cy,
                              std::int32_t icon, const ControlTemplate (&controls)[N], std::int16_t points = 8) {
  // Only a pointer to the rows is kept, so the array passed in must outlive the template; the
  // tables above have static storage.
  return {resource, title, cx, cy, points, icon, controls, static_cast<std::int32_t>(N)};
}

// The position here is the slot number for slots 0 to 7, so a new row in the middle would shift
// the dialogs after it. The last row, index 8, belongs to slot 9.
const DialogTemplate kTemplates[] = {
    Make(127, "", 77, 19, os::kDialogIconNameEntry, kNameEntry, 18),
    Make(135, "High Score", 201, 145, os::kDialogIconHighScore, kHighScore),
    Make(134, "Network Options", 228, 124, os::kDialogIconOptions, kNetworkOptions),
    Make(132, "Session Properties", 175, 92, os::kDialogIconSession, kSession),
    Make(10002, "Search Host", 303, 177, os::kDialogIconSearch, kSearchHost),
    Make(10005, "Local Chat", 364, 146, os::kDialogIconChat, kLocalChat),
    Make(105, "Internet Chat", 420, 269, os::kDialogIconChat, kInternetChat),
    Make(139, "Connecting...", 155, 55, os::kDialogIconNotice, kConnecting),
    Make(139, "", 155, 55, os::kDialogIconNotice, kMessage),
};
}  // namespace

const DialogTemplate* DialogTemplateOf(std::int32_t slot) {
  // Slot 8 has no dialog, so it gets null like a number out of range, and callers need to test for
  // that.
  if (slot < 0 || slot > 9 || slot == 8) return nullptr;
  // Closes the gap left by slot 8: slot 7 reads index 7 and slot 9 reads index 8, the last of the
  // nine rows.
  return &kTemplates[slot == 9 ? 8 : slot];
}

std::int32_t ControlIndex(const DialogTemplate& t, std::int32_t id) {
  // A linear search in table order; the index found also fits t.controls.
  for (std::int32_t i = 0; i < t.count; ++i)
    if (t.controls[i].id == id) return i;
  return -1;
}

// About 1.5 pixels a horizontal and 1.625 a vertical unit at 8 points.
std::int32_t DialogUnitsX(const DialogTemplate& t, std::int32_t units) { return units * 3 * t.fontPoints / 16; }
// Multiplies before dividing, so only the final result loses its fraction. Sums of converted parts
// can still fall short: at 8 points 3 units give 312 / 64 = 4, but 6 units give 624 / 64 = 9, not
// 8.
std::int32_t DialogUnitsY(const DialogTemplate& t, std::int32_t units) { return units * 13 * t.fontPoints / 64; }

}  // namespace netui
