// Reading the session service's packets.
#include "os/common/session_wire.h"

namespace os::wire {

// Decodes packets field by field through Reader, in the order in which the bytes stand on the
// wire. Reader's ok flag stays false after the first failure and later numbers read as zero, so
// one test at the end covers every field, and left == 0 refuses trailing bytes.
bool ReadQuery(const std::uint8_t* p, std::size_t n, Query* out) {
  Reader r{p, n};
  if (r.U8() != kWireVersion) return false;
  r.Take(out->application.bytes, 16);
  out->request = r.U32();
  out->size = r.Blob(out->data, sizeof out->data);
  out->stamp = r.U32();
  return r.ok && r.left == 0;
}

bool ReadResponse(const std::uint8_t* p, std::size_t n, Response* out) {
  Reader r{p, n};
  if (r.U8() != kWireVersion) return false;
  // Clears the fields that the packet does not carry, so none keep values from an earlier
  // response.
  out->desc = SessionDesc{};
  out->request = r.U32();
  r.Take(out->desc.application.bytes, 16);
  r.Take(out->desc.instance.bytes, 16);
  out->desc.flags = r.U32();
  out->desc.currentPlayers = r.U32();
  out->desc.maxPlayers = r.U32();
  // The capacity includes the terminator, so a name of exactly kSessionNameUnits units still
  // passes.
  r.Text(out->desc.sessionName, kSessionNameUnits + 1);
  out->stamp = r.U32();
  return r.ok && r.left == 0;
}

bool ReadJoin(const std::uint8_t* p, std::size_t n, Join* out) {
  Reader r{p, n};
  r.Take(out->application.bytes, 16);
  r.Take(out->instance.bytes, 16);
  r.Text(out->password, kSessionTextUnits);
  r.Text(out->name, kSessionTextUnits);
  out->size = r.Blob(out->data, sizeof out->data);
  return r.ok && r.left == 0;
}

bool ReadAccept(const std::uint8_t* p, std::size_t n, Accept* out) {
  Reader r{p, n};
  out->playerId = r.U32();
  out->replySize = r.Blob(out->reply, kMaxReplyBytes);
  r.Text(out->hostName, kSessionTextUnits);
  return r.ok && r.left == 0;
}

bool ReadName(const std::uint8_t* p, std::size_t n, char16_t* name) {
  Reader r{p, n};
  r.Text(name, kSessionTextUnits);
  return r.ok && r.left == 0;
}

bool ReadBlob(const std::uint8_t* p, std::size_t n, std::uint8_t* out, std::size_t cap, std::size_t* size) {
  Reader r{p, n};
  *size = r.Blob(out, cap);
  return r.ok && r.left == 0;
}

}  // namespace os::wire
