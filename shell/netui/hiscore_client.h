// Sending the best local entries to the high-score server and taking its two
// tables back, in steps on the server session.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/server_wire.h"
#include "net/session_layer.h"

constexpr std::uint32_t kScoreWaitMs = 60000;

// What one submission sends and where the server's tables go. The form texts
// (kFormFieldBytes each) are replaced by what the form returns.
struct HiscoreRequest {
  const char* helloField;
  char* name;
  char* address;
  char* email;
  const char* entryName0;
  std::int32_t value0;
  std::int32_t score0;
  const char* entryName1;
  std::int32_t value1;
  std::int32_t score1;
  std::uint8_t* tableOut0;  // 240 bytes, or null
  std::uint8_t* tableOut1;
};

namespace netui {

// 0 working, 1 accepted, -2 failed or cancelled; every end has closed the session.
std::int32_t HiscoreSubmit(NetSession* s, const HiscoreRequest& request, std::int32_t* step);
// 0 working, 1 accepted, -1 failed, -2 the form cannot open, -3 the form was
// cancelled, or the negative result of the connection.
std::int32_t HiscoreSubmitStep(NetSession* s, const HiscoreRequest& request, std::int32_t* subStep);
int HiscoreHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player, NetSession* session);
void RenewHiscoreClient();

}  // namespace netui
