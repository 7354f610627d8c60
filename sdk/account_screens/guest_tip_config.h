// Configuration of the guest-binding tips: the maker's web site the "more"
// line opens, the text-table keys of the invitation and of the site's name
// inside it (the banner and dot images are in sdk/ui/guest_banners.h).
#pragma once

namespace sdk::guest_tip {

inline constexpr const char* kMakerSiteUrl = "https://www.velmora.com";
inline constexpr const char* kMoreInvitationKey =
    "Visit www.velmora.com for more games and rewards!";
inline constexpr const char* kSiteDomainKey = "www.velmora.com";

}  // namespace sdk::guest_tip
