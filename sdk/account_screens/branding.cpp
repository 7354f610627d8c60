/*
 * Removes the brand word from texts when branding is hidden. unbranded erases each occurrence of
 * the word with its following blank and then trims the result; branded returns that form while
 * brandingHidden() is true, and the text unchanged otherwise.
 */
#include "sdk/account_screens/branding.h"

#include "sdk/ui/screen_kit.h"

namespace sdk::account {
namespace branding {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  // Empty or all-blank text gives an empty string; it also keeps find_last_not_of from being
  // reached with no non-blank character.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace branding

std::string unbranded(std::string text) {
  const std::string brand = "Velmora ";
  for (auto at = text.find(brand); at != std::string::npos; at = text.find(brand, at)) {
    text.erase(at, brand.size());
  }
  return branding::trim(text);
}

std::string branded(const std::string& text) {
  return brandingHidden() ? unbranded(text) : text;
}

}  // namespace sdk::account
