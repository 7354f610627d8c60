// For measuring a URL session's own work around its transfers: an observer
// called on the session thread where each transfer's exchange with the
// network begins (its request handed to curl) and where it ends (curl's
// result taken back, before the completion). Kept out of the session's own
// interface: only measuring tools set one.
#pragma once

#include "platform/foundation/url_session.h"

namespace platform {

enum class TransferEdge { Started, Finished };
using TransferObserver = void (*)(TransferEdge edge);

// Null, the default, calls nothing. The observer must be cheap and must not
// call the session.
void setTransferObserver(URLSession& session, TransferObserver observer);

}  // namespace platform
