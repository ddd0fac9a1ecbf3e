// The high-score submission: the form, the connection, hello, check value and
// text, then the server's tables.
#include "shell/netui/hiscore_client.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "graphics/localised_text.h"
#include "net/session_step.h"
#include "os/le_bytes.h"
#include "os/text.h"
#include "shell/netui/lobby.h"
#include "shell/netui/server_forms.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace netui {

namespace {

// The values of HiscoreSubmitStep's step counter; 0 opens the form.
enum class SubmitStep : std::int32_t {
  Form = 0,
  WaitForForm = 1,
  Server = 2,  // where a submission with no score starts
  Connect = 3,
  Hello = 4,
  Submit = 5,         // the check value and the text, once the server is ready
  WaitForTables = 6,  // the server's answer and its two tables
  Tables = 7,         // and any later value: the tables handed out
};

std::int32_t Go(std::int32_t* subStep, SubmitStep next) {
  *subStep = static_cast<std::int32_t>(next);
  return 0;
}

struct State {
  bool tablesReceived = false;
  bool accepted = false;
  std::int32_t connectStep = 0;
  std::int32_t subStep = 0;
  std::int32_t closeStep = 0;
  char serverAddress[kServerAddressBytes] = {};
  bool noServer = false;
  std::uint32_t noted = 0;
  bool haveBuffer = false;
  std::uint8_t reply[kScoreTableBytes * 2] = {};
};
State g;

void CloseConnecting() { DestroyNetDialog(&NetDialogs.ConnectingDialog); }

std::int32_t FailExchange() {
  g.haveBuffer = false;
  CloseConnecting();
  return -1;
}

bool TimedOut() { return os::SessionTime() - g.noted > kScoreWaitMs; }

// With no score there is no form to fill: straight to the server.
std::int32_t OpenForm(const HiscoreRequest& r, std::int32_t* subStep) {
  g.tablesReceived = g.accepted = false;
  g.haveBuffer = false;
  if (r.score0 == 0 && r.score1 == 0) return Go(subStep, SubmitStep::Server);
  if (!OpenHighScoreForm(&ServerForms.HighScoreFormModel, LocalisedText[kTextHighScoreFormTitle], r.name, r.address,
                         r.email, r.score0, r.score1))
    return -2;
  return Go(subStep, SubmitStep::WaitForForm);
}

std::int32_t WaitForForm(const HiscoreRequest& r, std::int32_t* subStep) {
  if (ServerForms.HighScoreFormModel.base.open) return 0;
  if (ServerForms.HighScoreFormModel.base.result != kDialogResultOk) return -3;
  os::CopyText(r.name, kFormFieldBytes, ServerForms.HighScoreFormModel.name);
  os::CopyText(r.address, kFormFieldBytes, ServerForms.HighScoreFormModel.address);
  os::CopyText(r.email, kFormFieldBytes, ServerForms.HighScoreFormModel.email);
  return Go(subStep, SubmitStep::Server);
}

// Without an address the connection would open the game finder: the player is
// told that no server is set instead.
std::int32_t TakeServer(std::int32_t* subStep) {
  os::CopyText(g.serverAddress, sizeof g.serverAddress, Settings.ServerAddress);
  g.noServer = !g.serverAddress[0];
  if (g.noServer) return -1;
  g.connectStep = 0;
  return Go(subStep, SubmitStep::Connect);
}

std::int32_t Connect(NetSession* s, std::int32_t* subStep) {
  std::int32_t c =
      net::NetSessionStep(s, 0, 1, 4, "HISCORE", "HISCORE", "", "0", "-", g.serverAddress, 0, 0, 0, &g.connectStep, 0);
  if (c < 0) return c;
  if (c == 0) return 0;
  net::SetNetCallback(s, HiscoreHandler);
  if (!OpenNetDialog(&NetDialogs.ConnectingDialog, LocalisedText[kTextConnectingTitle])) return -1;
  return Go(subStep, SubmitStep::Hello);
}

std::int32_t SendHello(NetSession* s, const HiscoreRequest& r, std::int32_t* subStep) {
  if (net::EveryNthCall(10)) return 0;
  char hello[kLobbyTextMax + 1];
  net::BuildHelloText(hello, sizeof hello, r.helloField, kVersionText, Startup.LanguageName);
  if (net::SendLobbyMessage(s, nullptr, kScoreHello, 0, hello) != 0) return FailExchange();
  g.noted = os::SessionTime();
  return Go(subStep, SubmitStep::Submit);
}

// Once the server is ready: the check value, then the text it checks.
std::int32_t Submit(NetSession* s, const HiscoreRequest& r, std::int32_t* subStep) {
  if (TimedOut() || s->connectionCount < 1 || !NetDialogs.ConnectingDialog.open) return FailExchange();
  if (!s->serverReady) return 0;
  g.haveBuffer = true;
  char text[kLobbyTextMax + 1], check[16];
  net::BuildSubmissionText(text, sizeof text, r.name, r.address, r.email, r.entryName0, r.entryName1, r.value0,
                           r.score0, r.value1, r.score1);
  std::snprintf(check, sizeof check, "%d", net::SubmissionCheckValue(text));
  if (net::SendLobbyMessage(s, nullptr, kScoreCheck, 0, check) != 0 ||
      net::SendLobbyMessage(s, nullptr, kScoreSubmission, 0, text) != 0)
    return FailExchange();
  g.noted = os::SessionTime();
  return Go(subStep, SubmitStep::WaitForTables);
}

// An acceptance stands even when the tables never come.
std::int32_t WaitForTables(NetSession* s, std::int32_t* subStep) {
  if (TimedOut() || !NetDialogs.ConnectingDialog.open || s->connectionCount < 1) {
    FailExchange();
    return g.accepted ? 1 : -1;
  }
  if (!g.tablesReceived) return 0;
  return Go(subStep, SubmitStep::Tables);
}

std::int32_t TakeTables(const HiscoreRequest& r) {
  if (g.accepted && g.tablesReceived) {
    if (r.tableOut0) std::memcpy(r.tableOut0, g.reply, kScoreTableBytes);
    if (r.tableOut1) std::memcpy(r.tableOut1, g.reply + kScoreTableBytes, kScoreTableBytes);
  }
  FailExchange();
  return g.accepted ? 1 : -1;
}

}  // namespace

int HiscoreHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player, NetSession* session) {
  if (net::LobbyCommonHandler(event, size, data, player, session)) return 1;
  if (event != kNetEventMessage || !data || size < 1) return 0;
  std::uint8_t type = static_cast<const std::uint8_t*>(data)[0];
  if (type == kScoreServerReady) {
    session->serverReady = 1;
  } else if (type == kScoreTables && g.haveBuffer && size == kScoreTablesMessageBytes) {
    std::memcpy(g.reply, static_cast<const std::uint8_t*>(data) + kScoreTablesOffset, sizeof g.reply);
    // The tables go to the boards and the store, whose next start takes only a
    // score of 0 or more and printable names: what a server sent beyond that is
    // cut here, or the whole store would be set aside as damaged.
    for (std::size_t e = 0; e < sizeof g.reply / kScoreEntryBytes; ++e) {
      std::uint8_t* entry = g.reply + e * kScoreEntryBytes;
      if (static_cast<std::int32_t>(le::U32(entry)) < 0) le::PutU32(entry, 0);
      std::uint8_t* name = entry + kScoreNameOffset;
      name[kScoreNameBytes - 1] = 0;
      bool ended = false;
      for (std::size_t i = 0; i < kScoreNameBytes; ++i) {
        ended = ended || name[i] < 0x20 || name[i] == 0x7F;
        if (ended) name[i] = 0;
      }
    }
    g.tablesReceived = true;
  } else if (type == kScoreAccepted) {
    g.accepted = true;
  }
  return 0;
}

std::int32_t HiscoreSubmitStep(NetSession* s, const HiscoreRequest& r, std::int32_t* subStep) {
  switch (static_cast<SubmitStep>(*subStep)) {
    case SubmitStep::Form: return OpenForm(r, subStep);
    case SubmitStep::WaitForForm: return WaitForForm(r, subStep);
    case SubmitStep::Server: return TakeServer(subStep);
    case SubmitStep::Connect: return Connect(s, subStep);
    case SubmitStep::Hello: return SendHello(s, r, subStep);
    case SubmitStep::Submit: return Submit(s, r, subStep);
    case SubmitStep::WaitForTables: return WaitForTables(s, subStep);
    default: return TakeTables(r);
  }
}

std::int32_t HiscoreSubmit(NetSession* s, const HiscoreRequest& r, std::int32_t* step) {
  switch (*step) {
    case 0:
      net::RestartEveryNthCall();
      g.subStep = 0;
      g.noServer = false;
      *step = 1;
      return 0;
    case 1: {
      std::int32_t res = HiscoreSubmitStep(s, r, &g.subStep);
      if (res == 1) *step = 5;
      if (res == -3) *step = 4;
      if (res < 0 && res != -3) *step = 2;
      g.closeStep = 0;
      return 0;
    }
    case 2: {
      const char* text = LocalisedText[g.noServer                           ? kTextNoScoreServer
                                       : s->endReason == kEndLatencyTooHigh ? kTextPeerTooSlow
                                                                            : kTextConnectionFailed];
      *step =
          OpenMessageDialog(&ServerForms.NetMessageDialogModel, LocalisedText[kTextHighScoreServerTitle], text) ? 3 : 4;
      return 0;
    }
    case 3:
      if (!ServerForms.NetMessageDialogModel.base.open) *step = 4;
      return 0;
    default: {
      if (!net::NetCloseStep(s, &g.closeStep, kNetCloseTimeoutMs)) return 0;
      std::int32_t res = *step == 5 ? 1 : -2;
      *step = -1;
      return res;
    }
  }
}

void RenewHiscoreClient() { g = State{}; }

}  // namespace netui
