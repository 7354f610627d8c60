/*
 * Builds the event switchboard from the main bundle's Info.plist once, in the constructor.
 * Afterwards the getters only read the stored switches, the parsed event table and the optional
 * purchase token.
 */
#include "sdk/core/events/event_manager.h"

#include "platform/foundation/bundle.h"

namespace sdk {

namespace {

// A missing key turns the switch on; a present key is read as a boolean.
bool infoSwitch(std::string_view key) {
  const std::optional<platform::Value> value =
      platform::Bundle::main().objectForInfoDictionaryKey(key);
  return value ? value->boolValue() : true;
}

}  // namespace

EventManager::EventManager()
    : isFacebookEventsEnabled_(infoSwitch("facebookEventsEnabled")),
      isFirebaseEventsEnabled_(infoSwitch("firebaseEventsEnabled")),
      isAdjustEventsEnabled_(infoSwitch("adjustEventsEnabled")),
      csvParser_("events") {
  if (const std::optional<platform::Value> token =
          platform::Bundle::main().objectForInfoDictionaryKey("adjustPurchaseToken")) {
    // A token that is not a string is kept as its description text, so it still counts as present.
    adjustPurchaseToken_ = token->stringValue().value_or(token->description());
  }
}

std::optional<std::string> EventManager::eventNameForEventKey(std::string_view key) const {
  return csvParser_.valueForKey("eventname", key);
}

std::string EventManager::getAdjustPurchaseToken() const {
  return adjustPurchaseToken_.value_or(std::string(kMissingPurchaseToken));
}

}  // namespace sdk
