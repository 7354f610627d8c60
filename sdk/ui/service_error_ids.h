// The account service's error ids that the screens answer with a fixed
// reaction, in one table. The session-ended id (kErrorIdSessionEnded) stays
// with the reply check in sdk/core/net/service_reply.h, the receipt ids with the
// receipt uploader. A screen compares a refusal's id in its text form, so an
// id the service sends as a number or as a text both match.
#pragma once

#include <string>

#include "sdk/core/net/service_reply.h"

namespace sdk {

// Login or binding with an address and password: wrong e-mail or password.
inline constexpr long long kErrorIdWrongAccount = 40001;
inline constexpr long long kErrorIdWrongAccountPassword = 40002;
// Registration, binding and the forgot-password reset: wrong verification code.
inline constexpr long long kErrorIdWrongCode = 40011;
// Change password: the current password is wrong.
inline constexpr long long kErrorIdWrongCurrentPassword = 40028;
// Registration and binding: the e-mail address is already bound.
inline constexpr long long kErrorIdEmailTaken = 40045;

// True when the refusal's id, as text, is `id`.
inline bool refusedWith(const ServiceRefusal& refusal, long long id) {
  return refusal.idText == std::to_string(id);
}

// True for either of the two wrong e-mail or password ids.
inline bool refusedForWrongAccount(const ServiceRefusal& refusal) {
  return refusedWith(refusal, kErrorIdWrongAccount) ||
         refusedWith(refusal, kErrorIdWrongAccountPassword);
}

}  // namespace sdk
