// The joining and hosting steps and the "Search Host" dialog's step.
#include "shell/netui/session_step.h"

#include <cstdio>
#include <cstring>

#include "graphics/localised_text.h"
#include "net/join_host.h"
#include "os/text.h"
#include "shell/ui/option_pages.h"

namespace {

// What must last from one NetSessionStep call to the next: texts gathered in early steps and used
// when connecting, and the counters of the search and close steps nested inside. There is one
// instance, so only one session can be brought up at a time.
struct State {
  char16_t sessionName[kNetTextUnits] = {};
  char16_t playerName[kNetTextUnits] = {};
  char16_t password[kNetTextUnits] = {};
  std::int32_t searchStep = 0;
  std::int32_t closeStep = 0;
};
State g;

// With the step at -1 a further call ends in the default case and answers -2, until the caller
// sets the step to 0 again. The connecting dialog is closed here so that failing steps need not
// track whether it is open.
std::int32_t Fail(std::int32_t* step, std::int32_t result) {
  DestroyNetDialog(&NetDialogs.ConnectingDialog);
  *step = -1;
  return result;
}

// A message as the only row of the games list.
void ShowOnlyRow(SearchHostDialog* d, const char* text) {
  d->list.rowCount = 0;
  ListViewSetItem(&d->list, 0, 0, text, 4, nullptr);
}

// Needs g.playerName, so step 0 must have run. Without a level the network options' start level is
// used, counted from 1: a stored 0 gives the text "1". Level and spare are each widened into 8
// units.
void PackFrom(const char* gameName, const char* level, const char* spare) {
  char16_t game[kNetTextUnits], lvl[8], sp[8];
  WidenText(game, gameName, kNetTextUnits);
  char defaultLevel[16];
  if (!level || !level[0]) {
    std::snprintf(defaultLevel, sizeof defaultLevel, "%d", WorldOptions.GameOptions.netStartLevel + 1);
    level = defaultLevel;
  }
  WidenText(lvl, level, 8);
  WidenText(sp, spare, 8);
  PackSessionName(g.sessionName, game, g.playerName, lvl, sp);
}

// A list pointer that is not null proves nothing, since entries may be out of use; those are
// skipped.
bool AnyHost(const NetHostEntry* list) {
  for (; list; list = list->next)
    if (list->inUse) return true;
  return false;
}

const NetHostEntry* FirstHost(const NetHostEntry* list) {
  for (; list; list = list->next)
    if (list->inUse) return list;
  return nullptr;
}

}  // namespace

// The stored choice counts from 0, so choice 0 means 2 players and choice 2 means 4. Any limit
// other than -1 passes through unchanged.
std::int32_t HostPlayerLimit(std::int32_t playerLimit) {
  return playerLimit == -1 ? WorldOptions.GameOptions.netMaxPlayers + 2 : playerLimit;
}

void StopHostSearch(NetSession* s, SearchHostDialog* dialog) {
  if (dialog) dialog->searchChecked = 0;
  s->searching = 0;
  DP_StopAsync(s, &s->clientOperationHandle, 0);
}

std::int32_t SearchHostStep(NetSession* s, const char* address, std::int32_t* subStep) {
  SearchHostDialog* d = &NetDialogs.SearchHostDialogModel;
  // Sub-step 0 opens the dialog, 1 shows it, 2 opens the options over it and 3 waits for them.
  // Sub-step 1 has no case here and goes on to the button handling below.
  switch (*subStep) {
    case 0:
      if (!OpenSearchHostDialog(d, LocalisedText[kTextSearchHostTitle], address)) return -2;
      s->searching = 0;
      d->createEnabled = d->optionsEnabled = !(s->serviceProvider == 0 && !s->isHost);
      *subStep = 1;
      return 0;
    case 2:
      if (!OpenNetDialog(&NetDialogs.NetOptionsDialog, "")) {
        d->base.hidden = 0;
        d->base.result = 0;
        *subStep = 1;
      } else {
        *subStep = 3;
      }
      return 0;
    case 3:
      if (NetDialogs.NetOptionsDialog.open) return 0;
      // The options are committed before the search is shown again, so a game created from there
      // already uses them.
      PollNetworkOptionsDialog();  // OK commits the edited options
      d->base.hidden = 0;
      d->base.result = 0;
      *subStep = 1;
      return 0;
    default: break;
  }
  if (!d->base.open) {
    // No dialog is left to uncheck, hence the null; the search itself must still be stopped before
    // its list is freed.
    if (s->searching) StopHostSearch(s, nullptr);
    FreeHostList(&s->hostList);
    s->hostListChanged = 0;
    *subStep = 0;
    return -3;
  }
  std::int32_t result = d->base.result;
  d->base.result = 0;
  switch (result) {
    case kSearchResultNone:
      if (s->searching && ExpireHosts(s->hostList, s->hostExpiry)) s->hostListChanged = 1;
      // The rows are rebuilt only after a change, so an idle poll leaves the list alone. Joining
      // is possible from the first listed host on.
      if (s->hostListChanged) {
        d->list.rowCount = 0;
        std::int32_t n = FillHostList(&d->list, s->hostList);
        s->hostListChanged = 0;
        d->joinEnabled = n > 0;
      }
      return 0;
    case kSearchResultToggle:
      if (s->searching) {
        StopHostSearch(s, d);
        return 0;
      }
      s->searching = 1;
      d->joinEnabled = 0;
      d->searchChecked = 1;
      d->list.rowCount = 0;
      FreeHostList(&s->hostList);
      s->hostListChanged = 0;
      if (DP_EnumHosts(s, d->address, 0, 0, &s->hostList, &s->clientOperationHandle, kFindHostTimeoutMs) != 0) {
        StopHostSearch(s, d);
        // Emptying the address means the next toggle searches without the one that just failed.
        d->address[0] = 0;
        ShowOnlyRow(d, LocalisedText[kTextNobodyAnswered]);
      }
      return 0;
    case kSearchResultJoin: {
      NetHostEntry* e = ListViewGetItemParam(&d->list, d->selectedRow);
      if (!e || !e->inUse) return 0;
      if (e->desc.currentPlayers == e->desc.maxPlayers) {
        HostListRow& row = d->list.rows[d->selectedRow];
        row = HostListRow{};
        os::CopyText(row.cells[0], kHostListCellSize, LocalisedText[kTextGameFull]);
        row.image = 4;
        return 0;
      }
      // The search stops before the chosen entry is copied, and the list that holds the entry is
      // freed only after the copy.
      StopHostSearch(s, d);
      if (CopyHost(e, s) == 0) {
        s->hostListChanged = 0;
        FreeHostList(&s->hostList);
        DestroyNetDialog(&d->base);
        *subStep = 0;
        return 1;
      }
      FreeHostList(&s->hostList);
      s->hostListChanged = 0;
      d->joinEnabled = 0;
      ShowOnlyRow(d, LocalisedText[kTextConnectionFailed]);
      return 0;
    }
    case kSearchResultCreate:
      StopHostSearch(s, d);
      DestroyNetDialog(&d->base);
      FreeHostList(&s->hostList);
      *subStep = 0;
      return 2;
    case kSearchResultOptions:
      StopHostSearch(s, d);
      FreeHostList(&s->hostList);
      // Set although the list was just freed: the refresh after the options then removes the old
      // rows.
      s->hostListChanged = 1;
      d->base.hidden = 1;
      *subStep = 2;
      return 0;
    default: return 0;
  }
}

// Each call does at most one step, and the caller repeats it while the answer is 0. A host goes 0,
// 4, perhaps 5, then 6 to 9. A client with an address goes 0, 1, 2, 3 and on to 4; one without
// stays in 1 while the search dialog is open. Step 20 turns a client into a host.
std::int32_t NetSessionStep(NetSession* s, std::uint8_t isHost, std::int32_t gameId, std::int32_t playerLimit,
                            const char* sessionName, const char* playerName, const char* password, const char* spare,
                            const char* level, const char* address, std::uint8_t addressIsUrl,
                            std::int32_t serviceProvider, std::uint8_t noConnectingDialog, std::int32_t* step,
                            std::uint32_t port) {
  bool hasAddress = address && address[0];
  switch (*step) {
    case 0: {
      g = State{};
      RestartEveryNthCall();
      // The comma makes this two actions: the step becomes -1, then -2 is returned. The same form
      // is used further down.
      if (!s) return *step = -1, -2;
      WidenText(g.playerName, playerName, kNetTextUnits);
      // Only a client that goes straight to an address gets this dialog here; closing it is how
      // the user cancels step 2.
      if (!isHost && hasAddress && !noConnectingDialog &&
          !OpenNetDialog(&NetDialogs.ConnectingDialog, LocalisedText[kTextSearchingTitle]))
        return *step = -1, -2;
      std::int32_t r = isHost
                           ? DP_Create(s, 1, gameId, HostPlayerLimit(playerLimit), g.playerName, serviceProvider, port)
                           : DP_Create(s, 0, gameId, 1, g.playerName, serviceProvider, port);
      if (r != 0) return Fail(step, r);
      *step = isHost ? 4 : 1;
      return 0;
    }
    case 1: {
      // With noConnectingDialog set, even a client with an address takes the search dialog below,
      // which receives that address.
      if (hasAddress && !noConnectingDialog) {
        s->hostListChanged = 0;
        std::int32_t r =
            DP_EnumHosts(s, address, addressIsUrl, 1, &s->hostList, &s->clientOperationHandle, kFindHostTimeoutMs);
        if (r != 0) return Fail(step, r);
        s->timestamp = os::SessionTime();
        *step = 2;
        return 0;
      }
      std::int32_t r = SearchHostStep(s, address, &g.searchStep);
      // A joined game already has its host data copied, so the search for a host in steps 2 and 3
      // is skipped.
      if (r == 1) *step = 4;
      if (r == 2) {
        // NetCloseStep keeps its progress in this counter, so it must start at 0 before step 20.
        g.closeStep = 0;
        *step = 20;
      }
      if (r < 0) *step = -1;
      return r < 0 ? r : 0;
    }
    case 2:
      // The wait ends with the first of three events: the host list changes, the user closes the
      // dialog, or 10000 ms have passed.
      if (!s->hostListChanged && NetDialogs.ConnectingDialog.open &&
          os::SessionTime() - s->timestamp < kFindHostTimeoutMs)
        return 0;
      // Closing the dialog counts as a cancel only while no host is known. If one was found the
      // join goes on, and a timeout without a host is reported by step 3 as -2.
      if (!NetDialogs.ConnectingDialog.open && !AnyHost(s->hostList)) {
        DP_StopAsync(s, &s->clientOperationHandle, 0);
        return Fail(step, -3);
      }
      *step = 3;
      return 0;
    case 3: {
      DestroyNetDialog(&NetDialogs.ConnectingDialog);
      DP_StopAsync(s, &s->clientOperationHandle, 0);
      const NetHostEntry* e = FirstHost(s->hostList);
      if (!e) return Fail(step, -2);
      // The entry belongs to the list, so it is copied before the list is freed.
      std::int32_t r = CopyHost(e, s);
      FreeHostList(&s->hostList);
      if (r != 0) return Fail(step, r);
      *step = 4;
      return 0;
    }
    case 4:
      if (EveryNthCall(5)) return 0;
      // A name given by the caller replaces the properties dialog for hosts and clients alike.
      if (sessionName && sessionName[0]) {
        PackFrom(sessionName, level, spare);
        WidenText(g.password, password, kNetTextUnits);
        *step = 6;
        return 0;
      }
      // From here on s->isHost decides, not the argument, because step 20 may have made the client
      // a host. Joining a game without a password needs no input, and g.password is still empty
      // from step 0.
      if (!s->isHost && !(s->applicationDesc.flags & os::kSessionRequirePassword)) {
        *step = 6;
        return 0;
      }
      {
        char game[kNetTextUnits] = "";
        // A client sees the name of the game it joins, taken out of the packed session name; a
        // host starts with an empty field.
        if (!s->isHost) {
          char16_t field[kSessionGameNameUnits + 1];
          UnpackSessionName(s->sessionName, field, nullptr, nullptr, nullptr);
          NarrowText(game, field, sizeof game);
        }
        if (!OpenSessionProperties(&NetDialogs.SessionPropertiesModel, LocalisedText[kTextHostGameTitle], game,
                                   s->isHost != 0))
          return Fail(step, -2);
      }
      *step = 5;
      return 0;
    case 5:
      if (NetDialogs.SessionPropertiesModel.base.open) return 0;
      // Any way of closing other than OK counts as a cancel.
      if (NetDialogs.SessionPropertiesModel.base.result != kDialogResultOk) return Fail(step, -4);
      PackFrom(NetDialogs.SessionPropertiesModel.name, level, spare);
      WidenText(g.password, NetDialogs.SessionPropertiesModel.password, kNetTextUnits);
      // A client keeps the joined game's name.
      if (!s->isHost) SafeStrCopy16(g.sessionName, s->sessionName, kNetTextUnits);
      *step = 6;
      return 0;
    case 6:
      if (EveryNthCall(5)) return 0;
      if (!OpenNetDialog(&NetDialogs.ConnectingDialog, LocalisedText[kTextConnectingTitle])) return *step = -1, -2;
      *step = 7;
      return 0;
    case 7: {
      if (EveryNthCall(10)) return 0;
      // The session stays locked from before the connect until step 8 has seen it succeed.
      s->locked = 1;
      // A host connects under the name packed here, a client under the session name it took over
      // from the chosen game.
      std::int32_t r = DP_Conect(s, s->isHost ? g.sessionName : s->sessionName, g.password);
      if (r != 0) return Fail(step, r);
      s->timestamp = os::SessionTime();
      *step = 8;
      return 0;
    }
    case 8:
      // A count of -1 means the connection is still pending. The wait ends when the count changes,
      // the dialog is closed or 10000 ms have passed.
      if (s->connectionCount == -1 && NetDialogs.ConnectingDialog.open &&
          os::SessionTime() - s->timestamp < kConnectWaitMs)
        return 0;
      DestroyNetDialog(&NetDialogs.ConnectingDialog);
      // A count still at -1 after a cancel or timeout fails here like any other negative one; 0 or
      // more is a standing connection.
      if (s->connectionCount < 0) return *step = -1, -1;
      // Only a client sends its own name. If that fails the count is set to -2, so the session no
      // longer looks connected.
      if (!s->isHost && NetSessions.NetCheckResult(NetResultCode(os::SessionSetClientInfo(s->object, s->ownName)),
                                                   "SetClientInfo") != 0) {
        s->connectionCount = -2;
        return *step = -1, -2;
      }
      s->locked = 0;
      *step = 9;
      return 0;
    // Success is reported once: the step is already -1, and another call would answer -2.
    case 9: *step = -1; return 1;
    case 20:
      // The client session must be closed completely before the same object is created again as a
      // host, so this step repeats until the close is done.
      if (!NetCloseStep(s, &g.closeStep, kNetCloseTimeoutMs)) return 0;
      {
        // The caller's limit is passed over for the network options' choice, which the user may
        // just have changed from the search dialog. Step 4 then asks for the game's name if none
        // was given.
        std::int32_t r = DP_Create(s, 1, gameId, HostPlayerLimit(-1), g.playerName, serviceProvider, port);
        if (r != 0) return *step = -1, r;
      }
      *step = 4;
      return 0;
    default: *step = -1; return -2;
  }
}

// Clears only the state kept here; the step counter belongs to the caller and must be reset there.
void RenewSessionStep() { g = State{}; }
