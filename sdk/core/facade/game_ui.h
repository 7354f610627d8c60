// GameUI: the share page of the account service's web site. It identifies
// the product, the player, the game server and the role:
//
//   <mainurl>/secent/fbActive?data=<D>&clientLang=<language>&sign=<S>
//
// D is Base64 of the pretty JSON {"productCode", "uid", "serverInfo",
// "roleInfo"} (in that order, ending at the first absent value),
// percent-encoded so that its "+", "/" and "=" survive the query; S is the
// MD5 of the description's pairs in ascending key order, joined by "&", then
// "&" and the "SHARE_PAGE_SIGN_SALT" setting (over the unencoded values).
// The configured "mainurl" is used without its "#_#" marker, as the requests
// use it. The page opens in the system browser; nothing comes back.
//
// Runs on the caller's thread (the main thread); the salt is never logged.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace sdk {

class GameUI {
 public:
  static constexpr const char* kSharePagePath = "secent/fbActive?";

  static GameUI& defaultInstance();

  // Opens the share page of the logged-in player; an absent or empty id
  // becomes "1". Before login nothing happens.
  void sharePageWith(const std::optional<std::string>& serverId,
                     const std::optional<std::string>& roleId);
  // The address sharePageWith opens; nothing before login.
  std::optional<std::string> sharePageAddress(const std::optional<std::string>& serverId,
                                              const std::optional<std::string>& roleId) const;
  // The share-page signature of `dic`; nothing for an empty dictionary.
  static std::optional<std::string> makeSignStringWithDic(const platform::Dictionary& dic);
  // `base` and `path` joined by exactly one "/".
  static std::string joinPath(const std::string& base, const std::string& path);

  // Set to 2 at creation; nothing reads it.
  unsigned supportedOrientation() const;
  void setSupportedOrientation(unsigned orientation);

 private:
  GameUI() = default;
  mutable std::mutex mutex_;
  unsigned supportedOrientation_ = 2;
};

}  // namespace sdk
