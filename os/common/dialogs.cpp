// The dialog service's source, shared by both backends.
#include <cstdio>

#include "os/dialogs.h"
#include "os/text.h"

namespace os {
namespace {
struct State {
  DialogSource source;
  char codePage[32] = "CP1252";
  DialogDrawStats drawn;
};
State g;
}  // namespace

void SetDialogSource(const DialogSource& source) { g.source = source; }
const DialogSource& GetDialogSource() { return g.source; }

// The source is asked with a null buffer and zero capacity, so only its returned count matters.
// Without a views callback the answer is false.
bool DialogsShown() { return g.source.views && g.source.views(nullptr, 0) > 0; }

DialogDrawStats LastDialogDraw() { return g.drawn; }
void NoteDialogDraw(const DialogDrawStats& stats) { g.drawn = stats; }

void SetDialogCodePage(const char* codePage) {
  // A null or empty name falls back to CP1252, so callers can pass an unset value.
  os::CopyText(g.codePage, sizeof g.codePage, codePage && codePage[0] ? codePage : "CP1252");
}
const char* DialogCodePage() { return g.codePage; }

}  // namespace os
