// EventManager: the event switchboard. It holds the host's switch for each
// service (Info.plist "adjustEventsEnabled", "firebaseEventsEnabled",
// "facebookEventsEnabled"; on when absent), the Adjust purchase token
// (Info.plist "adjustPurchaseToken") and the event table "events.csv", which
// translates the game's event keys ("adjust_", "firebase_" or "facebook_"
// followed by the game's key) into each service's event names.
//
// Read at creation and immutable afterwards: any thread may use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sdk/core/events/csv_parser.h"

namespace sdk {

class EventManager {
 public:
  // What getAdjustPurchaseToken gives when the Info.plist has no token.
  static constexpr std::string_view kMissingPurchaseToken = "adjust purchase token is empty";

  // Reads the switches and the token from the main bundle's Info.plist and
  // parses "events.csv" from the main bundle.
  EventManager();

  // The "eventname" of the key's first record, or nothing.
  std::optional<std::string> eventNameForEventKey(std::string_view key) const;

  // The Info.plist token, or kMissingPurchaseToken.
  std::string getAdjustPurchaseToken() const;
  // Whether the Info.plist gave a token (a purchase event goes to Adjust only
  // then, whatever the token's text).
  bool hasAdjustPurchaseToken() const { return adjustPurchaseToken_.has_value(); }

  bool isAdjustEnabled() const { return isAdjustEventsEnabled_; }
  bool isFirebaseEnabled() const { return isFirebaseEventsEnabled_; }
  bool isFacebookEnabled() const { return isFacebookEventsEnabled_; }

  const CSVParser& csvParser() const { return csvParser_; }

 private:
  bool isFacebookEventsEnabled_ = true;
  bool isFirebaseEventsEnabled_ = true;
  bool isAdjustEventsEnabled_ = true;
  CSVParser csvParser_;
  std::optional<std::string> adjustPurchaseToken_;
};

}  // namespace sdk
