// The server order number travels with the store payment as its application
// user name. The two directions:
//
//   handleOrderNoToUUIDString: a number of 22 characters takes the shape of
//     a UUID (the number followed by "0000000000", split 8-4-4-4-12 with
//     "-"), as it always has. Any other number is carried as it is, since
//     padding and cutting would bring back a different number. A number
//     that can be carried neither way (it already has the UUID's shape,
//     which the way back would cut) gives nothing: such an order cannot be
//     paid for.
//   orderNoFromUUIDString: a text in the UUID shape loses its "-"s and is
//     cut to 22 characters (user names written by earlier runs, kept with
//     stored transactions, read as they always did); any other non-empty
//     text is the order number itself; an empty or absent one gives, when
//     asked and a product id is given, the order number stored
//     (DES-encrypted) under "<productId>order", which belongs to the latest
//     order of that product; otherwise the text itself.
//
// The stored order records of an order live in the user defaults (any thread).
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace sdk {

// The payment's user name for `orderNo`; nothing when it cannot be carried.
std::optional<std::string> handleOrderNoToUUIDString(const std::string& orderNo);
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
