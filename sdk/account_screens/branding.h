// The maker's branding on the account screens: the style list's
// "isBrandingHide" switch and the unbranded form of a text.
#pragma once

#include <string>

namespace sdk::account {

// `text` with every "Velmora " (the word and one blank) taken out, blanks
// trimmed from both ends.
std::string unbranded(std::string text);
// `text` as shown: unbranded while the branding is hidden.
std::string branded(const std::string& text);

}  // namespace sdk::account
