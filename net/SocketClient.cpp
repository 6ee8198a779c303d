/*
 * Connect swaps in a fresh socket and reapplies the remembered timeout. Transact alternates one
 * line read with one command sent.
 */
#include "net/SocketClient.h"

namespace kw {

void SocketClient::Connect(const URL& location) {
  socket_ = Socket(location);
  // A new Socket carries no timeout of its own.
  if (timeout_.has_value()) socket_.SetTimeout(*timeout_);
}

void SocketClient::SetTimeout(uint32_t milliseconds) {
  timeout_ = milliseconds;
  socket_.SetTimeout(milliseconds);
}

Response SocketClient::Transact(Request& request) {
  List<NewString> lines;
  while (!request.IsDone()) {
    const Buffer line = socket_.ReadUntil(Buffer("\n"));
    // Empty reads add no line to the response.
    if (line.NotEmpty()) lines.Append(NewString(line));
    socket_.Put(request.NextCommand());
  }
  return Response(std::move(lines));
}

}  // namespace kw
