// VirnelNetResult: how a request of the SDK went on the wire, handed to the
// game next to the answer itself (VirnelLoginKit::logTaskEvent). `result` is
// true when a well-formed reply arrived; otherwise `errorCode` and `errorMsg`
// say why (no connection, an empty or unreadable reply, a refusal before
// sending). Plain values.
#pragma once

#include <string>

namespace sdk {

struct VirnelNetResult {
  bool result = false;
  // The failure's code as text ("0" on success).
  std::string errorCode;
  // The failure's message ("" on success).
  std::string errorMsg;
};

}  // namespace sdk
