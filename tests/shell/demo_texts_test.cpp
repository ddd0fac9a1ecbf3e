// The demo language read through the game's own loader holds every text the
// program asks for: the dialogs' labels and buttons, their captions, the lobby's
// lines and the screens' words. A text it lacks would show as "!!!!!".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "graphics/gdi_text.h"
#include "graphics/localised_text.h"
#include "platform/pak.h"
#include "shell/netui/dialog_templates.h"
#include "support/io_fixture.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_SOURCE_DIR)

namespace {

namespace fs = std::filesystem;

// The file texts named in the game's code: `LocalisedText[n]`, `Text(n)`, both
// sides of a choice inside the brackets, and the named text numbers (the table's
// own names in graphics/text_ids.h among them).
std::set<int> TextsNamedInCode() {
  static const std::regex kForms[] = {
      std::regex(R"((?:LocalisedText\[|\bText\()\s*(\d+))"),
      std::regex(R"(LocalisedText\[[^\]]*\?\s*(\d+)\s*:\s*(\d+)\s*\])"),
      std::regex(R"(constexpr\s+(?:std::)?u?int\w*\s+(?:k\w*Text|kText\w*)\s*=\s*(\d+))"),
      std::regex(R"(AnnounceToAll\([^,]*,[^,]*,\s*(\d+)\))"),
      std::regex(R"(ScoreLabel\([^;]*?,\s*(\d+)\s*,)"),
  };
  std::set<int> found;
  for (const char* folder : {"shell", "net", "graphics"})
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TRX_SOURCE_DIR) / folder)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      std::ifstream in(e.path());
      const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const std::regex& form : kForms)
        for (auto m = std::sregex_iterator(code.begin(), code.end(), form); m != std::sregex_iterator(); ++m)
          for (std::size_t g = 1; g < m->size(); ++g)
            if ((*m)[g].matched) {
              const int n = std::stoi((*m)[g].str());
              if (n >= kFirstFileText && n < kLocalisedTextCount) found.insert(n);
            }
    }
  // The dialogs take their labels and buttons from their templates.
  for (int slot = 0; slot <= 9; ++slot)
    if (const DialogTemplate* t = netui::DialogTemplateOf(slot))
      for (int i = 0; i < t->count; ++i)
        if (t->controls[i].text >= kFirstFileText) found.insert(t->controls[i].text);
  return found;
}

class DemoTexts : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    RenewLocalisedText();
    fs::copy_file(fs::path(TRX_DEMO_DIR) / "language.pak", dir_ / "language.pak");
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    LoadStringTable(Paks.LanguagePak);
  }
  void TearDown() override {
    FreeGdiText();
    RenewLocalisedText();
    testio::IoTest::TearDown();
  }
};

TEST_F(DemoTexts, EveryTextTheCodeAsksForIsWritten) {
  const std::set<int> asked = TextsNamedInCode();
  // The dialogs alone name some thirty; far fewer means the scan went wrong.
  ASSERT_GE(asked.size(), 40u);
  // Slot 185 is the loading picture, whatever the file says.
  for (int n : asked) {
    if (n == 185) continue;
    EXPECT_STRNE(LocalisedText[n], "!!!!!") << "text " << n << " is missing from the demo language";
    EXPECT_STRNE(LocalisedText[n], "") << "text " << n;
  }
}

// Buttons side by side must not read alike: Join, Create and Options share a
// row, and the connecting and message dialogs share their button.
TEST_F(DemoTexts, TheButtonsOfADialogReadApart) {
  for (int slot = 0; slot <= 9; ++slot) {
    const DialogTemplate* t = netui::DialogTemplateOf(slot);
    if (!t) continue;
    std::set<std::string> labels;
    for (int i = 0; i < t->count; ++i) {
      const ControlTemplate& c = t->controls[i];
      if (c.kind != os::DialogControlKind::Button || c.text < kFirstFileText) continue;
      EXPECT_TRUE(labels.insert(LocalisedText[c.text]).second)
          << "slot " << slot << ": two buttons read \"" << LocalisedText[c.text] << "\"";
    }
  }
}

}  // namespace

#endif
