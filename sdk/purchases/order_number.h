// The server order number travels with the store payment as its application
// user name, in the shape of a UUID. The two directions:
//
//   handleOrderNoToUUIDString: the number followed by eleven "0"s, cut to
//     32 characters and split 8-4-4-4-12 with "-". A number shorter than 21
//     characters cannot fill the 32 characters: it is used as it is (and a
//     warning logged), so the way back falls to the stored order number.
//   orderNoFromUUIDString: a text longer than 22 characters loses its "-"s
//     and is cut to 22; otherwise, when asked and a product id is given, the
//     order number stored (DES-encrypted) under "<productId>order"; else the
//     text itself.
//
// Only 22-character numbers make the round trip exactly: a 21-character one
// comes back with a "0" appended, a longer one cut to 22 characters.
//
// The stored order records of an order live in the user defaults (any thread).
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace sdk {

std::string handleOrderNoToUUIDString(const std::string& orderNo);
std::optional<std::string> orderNoFromUUIDString(const std::optional<std::string>& uuid,
                                                 bool needLocalOrderNo,
                                                 const std::string& productId);

// "<productId>order": the key of the encrypted order number.
std::string encryptedOrderNoKey(const std::string& productId);
// Stores the order number, DES-encrypted under the order key, under
// "<productId>order".
void storeEncryptedOrderNo(const std::string& productId, const std::string& orderNo);
// The order number stored under "<productId>order", if any.
std::optional<std::string> storedOrderNo(const std::string& productId);

}  // namespace sdk
