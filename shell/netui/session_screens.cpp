// The "Search Host" dialog's step, one helper a result, and the dialogs the
// session step opens and polls.
#include "shell/netui/session_screens.h"

#include "graphics/localised_text.h"
#include "net/join_host.h"
#include "os/text.h"

namespace netui {

namespace {

// The 0 returned means the dialog is still at work, so a helper that only changes the step can end
// with this call. Helpers that finish the search ignore it and return their own result.
std::int32_t Go(std::int32_t* subStep, SearchStep next) {
  *subStep = static_cast<std::int32_t>(next);
  return 0;
}

// A message as the only row of the games list.
void ShowOnlyRow(SearchHostDialog* d, const char* text) {
  d->list.rowCount = 0;
  net::ListViewSetItem(&d->list, 0, 0, text, 4, nullptr);
}

// The search shown again with no result pending.
std::int32_t ShowAgain(SearchHostDialog* d, std::int32_t* subStep) {
  // Clearing the result along with the hidden flag keeps the next poll from acting on a button
  // left over from before the search was hidden.
  d->base.hidden = 0;
  d->base.result = 0;
  return Go(subStep, SearchStep::Shown);
}

// A client of the first choice has nothing to create and no options to set.
std::int32_t OpenSearch(NetSession* s, SearchHostDialog* d, const char* address, std::int32_t* subStep) {
  // On -2 the sub-step is still Open, so a later call tries the opening again.
  if (!OpenSearchHostDialog(d, LocalisedText[kTextSearchHostTitle], address)) return -2;
  s->searching = 0;
  d->createEnabled = d->optionsEnabled = !(s->serviceProvider == 0 && !s->isHost);
  return Go(subStep, SearchStep::Shown);
}

// The search is hidden at this point. If the options cannot open it must come back at once, or the
// user would be left without a dialog.
std::int32_t OpenOptions(SearchHostDialog* d, std::int32_t* subStep) {
  if (!OpenNetOptionsOver("")) return ShowAgain(d, subStep);
  return Go(subStep, SearchStep::WaitForOptions);
}

std::int32_t WaitForOptions(SearchHostDialog* d, std::int32_t* subStep) {
  return NetOptionsClosed() ? ShowAgain(d, subStep) : 0;
}

// The dialog is gone, so StopHostSearch gets no model to update. The sub-step returns to Open,
// which makes the next call start with a new dialog.
std::int32_t SearchClosed(NetSession* s, std::int32_t* subStep) {
  if (s->searching) StopHostSearch(s, nullptr);
  net::FreeHostList(&s->hostList);
  s->hostListChanged = 0;
  Go(subStep, SearchStep::Open);
  return -3;
}

// No button: the rows follow the found hosts, those unseen too long dropped.
std::int32_t RefreshRows(NetSession* s, SearchHostDialog* d) {
  // Hosts are dropped only while a search runs; after it is stopped the found ones stay listed. A
  // drop sets the changed flag, so the rows are rebuilt in this same call.
  if (s->searching && net::ExpireHosts(s->hostList, s->hostExpiry)) s->hostListChanged = 1;
  if (s->hostListChanged) {
    d->list.rowCount = 0;
    std::int32_t n = net::FillHostList(&d->list, s->hostList);
    s->hostListChanged = 0;
    d->joinEnabled = n > 0;
  }
  return 0;
}

std::int32_t ToggleSearch(NetSession* s, SearchHostDialog* d) {
  if (s->searching) {
    StopHostSearch(s, d);
    return 0;
  }
  // The flag and the check mark are set before the enumeration starts; if that fails,
  // StopHostSearch takes both back.
  s->searching = 1;
  d->joinEnabled = 0;
  d->searchChecked = 1;
  d->list.rowCount = 0;
  // The old entries go before the enumeration is handed the same list pointer to fill.
  net::FreeHostList(&s->hostList);
  s->hostListChanged = 0;
  if (net::DP_EnumHosts(s, d->address, 0, 0, &s->hostList, &s->clientOperationHandle, kFindHostTimeoutMs) != 0) {
    StopHostSearch(s, d);
    d->address[0] = 0;
    ShowOnlyRow(d, LocalisedText[kTextNobodyAnswered]);
  }
  return 0;
}

// A full game keeps its row, saying so.
std::int32_t JoinChosen(NetSession* s, SearchHostDialog* d, std::int32_t* subStep) {
  NetHostEntry* e = net::ListViewGetItemParam(&d->list, d->selectedRow);
  // A row without a host entry, or with one no longer in use, cannot be joined. The dialog stays
  // open and nothing changes.
  if (!e || !e->inUse) return 0;
  if (e->desc.currentPlayers == e->desc.maxPlayers) {
    HostListRow& row = d->list.rows[d->selectedRow];
    // The whole row is reset first, so the message does not share the row with the other cells of
    // the old entry.
    row = HostListRow{};
    os::CopyText(row.cells[0], kHostListCellSize, LocalisedText[kTextGameFull]);
    row.image = 4;
    return 0;
  }
  StopHostSearch(s, d);
  // The entry e lies in the session's host list, so the list may be freed only after CopyHost has
  // read it. Both outcomes free it, but only a success closes the dialog.
  if (net::CopyHost(e, s) == 0) {
    s->hostListChanged = 0;
    net::FreeHostList(&s->hostList);
    DestroyNetDialog(&d->base);
    Go(subStep, SearchStep::Open);
    return 1;
  }
  net::FreeHostList(&s->hostList);
  s->hostListChanged = 0;
  d->joinEnabled = 0;
  ShowOnlyRow(d, LocalisedText[kTextConnectionFailed]);
  return 0;
}

std::int32_t CreateChosen(NetSession* s, SearchHostDialog* d, std::int32_t* subStep) {
  StopHostSearch(s, d);
  DestroyNetDialog(&d->base);
  net::FreeHostList(&s->hostList);
  Go(subStep, SearchStep::Open);
  return 2;
}

// The list is filled afresh when the search shows again.
std::int32_t OptionsChosen(NetSession* s, SearchHostDialog* d, std::int32_t* subStep) {
  StopHostSearch(s, d);
  net::FreeHostList(&s->hostList);
  // The list is empty now, but the rows still show the freed hosts. The flag makes the first
  // refresh after the options clear them and disable joining.
  s->hostListChanged = 1;
  d->base.hidden = 1;
  return Go(subStep, SearchStep::OpenOptions);
}

bool OpenConnectingScreen(const char* caption) { return OpenNetDialog(&NetDialogs.ConnectingDialog, caption); }
void CloseConnectingScreen() { DestroyNetDialog(&NetDialogs.ConnectingDialog); }
bool ConnectingScreenOpen() { return NetDialogs.ConnectingDialog.open != 0; }
bool OpenSessionPropertiesScreen(const char* caption, const char* gameName, bool host) {
  return OpenSessionProperties(&NetDialogs.SessionPropertiesModel, caption, gameName, host);
}
// The name and password are written only with the answer 1. They point into the dialog model, so
// the caller must use or copy them before the dialog is opened again.
std::int32_t PollSessionPropertiesScreen(const char** name, const char** password) {
  const SessionPropertiesDialog& d = NetDialogs.SessionPropertiesModel;
  if (d.base.open) return 0;
  if (d.base.result != kDialogResultOk) return -1;
  *name = d.name;
  *password = d.password;
  return 1;
}

}  // namespace

// Serves the user's stop, a failed start and the cleanup after closing; a null dialog skips only
// the check mark.
void StopHostSearch(NetSession* s, SearchHostDialog* dialog) {
  if (dialog) dialog->searchChecked = 0;
  s->searching = 0;
  net::DP_StopAsync(s, &s->clientOperationHandle, 0);
}

// The steps that open something or wait for the options return from the first switch, before any
// button is looked at. Only Shown goes on to the dialog's result.
std::int32_t SearchHostStep(NetSession* s, const char* address, std::int32_t* subStep) {
  SearchHostDialog* d = &NetDialogs.SearchHostDialogModel;
  switch (static_cast<SearchStep>(*subStep)) {
    case SearchStep::Open: return OpenSearch(s, d, address, subStep);
    case SearchStep::OpenOptions: return OpenOptions(d, subStep);
    case SearchStep::WaitForOptions: return WaitForOptions(d, subStep);
    default: break;
  }
  // Tested before the result, so a button value left in a closed dialog is not acted on.
  if (!d->base.open) return SearchClosed(s, subStep);
  std::int32_t result = d->base.result;
  // Taken and cleared before the helper runs, so one press is handled once even though this
  // function is called repeatedly.
  d->base.result = 0;
  switch (result) {
    case kSearchResultNone: return RefreshRows(s, d);
    case kSearchResultToggle: return ToggleSearch(s, d);
    case kSearchResultJoin: return JoinChosen(s, d, subStep);
    case kSearchResultCreate: return CreateChosen(s, d, subStep);
    case kSearchResultOptions: return OptionsChosen(s, d, subStep);
    default: return 0;
  }
}

void InstallNetSessionScreens() {
  NetSessionScreens screens{};
  screens.openConnecting = OpenConnectingScreen;
  screens.closeConnecting = CloseConnectingScreen;
  screens.connectingOpen = ConnectingScreenOpen;
  screens.searchHostStep = SearchHostStep;
  screens.openSessionProperties = OpenSessionPropertiesScreen;
  screens.pollSessionProperties = PollSessionPropertiesScreen;
  net::SetNetSessionScreens(screens);
}

}  // namespace netui
