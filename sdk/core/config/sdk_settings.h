// Key material and service addresses of the SDK. Each value is read once, on
// first use, from the SDK's configuration: the key in "ColorStyle.plist" of
// "KQBundle.bundle", overridden by the same key in the host's Info.plist; a
// missing or empty value gives the built-in default. These values are never
// logged.
//
// Keys: "ACCOUNT_API_SHARED_KEY", "SHARE_PAGE_SIGN_SALT", "ORDER_DES_KEY",
// "HISTORY_DES_KEY", "GATEWAY_BASE_URL".
//
// Thread-safe: the first call creates the instance (one-time creation); reads
// afterwards are of immutable data.
#pragma once

#include <string>
#include <string_view>

namespace sdk {

class SdkSettings {
 public:
  static const SdkSettings& shared();

  // The built-in defaults.
  static constexpr std::string_view kDefaultAccountApiSharedKey = "5d1c8e0f3a7b9246";
  static constexpr std::string_view kDefaultSharePageSignSalt = "9e4f2a61c03b7d58";
  static constexpr std::string_view kDefaultOrderDesKey = "qVxmTeBd";
  static constexpr std::string_view kDefaultHistoryDesKey = "VELMORA_HISTORY_KEYS";
  static constexpr std::string_view kDefaultGatewayBaseUrl = "https://gateway.velmora.com";
  // The session token sent when there is no session.
  static constexpr std::string_view kPlaceholderAuthToken = "anon";

  // AES-128 key of every account-service payload and salt of its signature
  // (16 lower-case hex characters).
  const std::string& accountApiSharedKey() const { return accountApiSharedKey_; }
  // Salt of the share-page signature (16 lower-case hex characters).
  const std::string& sharePageSignSalt() const { return sharePageSignSalt_; }
  // DES key string of the locally stored order number (8 letters).
  const std::string& orderDesKey() const { return orderDesKey_; }
  // DES key string of the purchase history (20 upper-case letters and "_").
  const std::string& historyDesKey() const { return historyDesKey_; }
  // The gateway G: scheme and host, without a trailing "/".
  const std::string& gatewayBaseUrl() const { return gatewayBaseUrl_; }

  SdkSettings(const SdkSettings&) = delete;
  SdkSettings& operator=(const SdkSettings&) = delete;

 private:
  SdkSettings();

  std::string accountApiSharedKey_;
  std::string sharePageSignSalt_;
  std::string orderDesKey_;
  std::string historyDesKey_;
  std::string gatewayBaseUrl_;
};

}  // namespace sdk
