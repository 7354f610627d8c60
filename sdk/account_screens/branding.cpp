#include "sdk/account_screens/branding.h"

#include "platform/foundation/value.h"
#include "sdk/core/config/sdk_resources.h"

namespace sdk::account {
namespace {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

bool brandingHidden() {
  const platform::Dictionary style = readStyleList();
  const platform::Value* hide = style.get("isBrandingHide");
  return hide != nullptr && hide->boolValue();
}

std::string unbranded(std::string text) {
  const std::string brand = "Velmora ";
  for (auto at = text.find(brand); at != std::string::npos; at = text.find(brand, at)) {
    text.erase(at, brand.size());
  }
  return trim(text);
}

std::string branded(const std::string& text) {
  return brandingHidden() ? unbranded(text) : text;
}

}  // namespace sdk::account
