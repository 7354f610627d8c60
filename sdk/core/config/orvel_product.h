// The product configuration: the game's product code, the channel id, the
// initialisation flag, the address and country the init reply reports, the
// orientation settings, the flag that an SDK screen is shown, and the
// agreement cache.
//
// One process-wide instance, filled once at creation from the main bundle
// ("ChannelID" directory, "KQBundle.bundle/pjInfo.txt", the style list's
// "interfaceOrientation", the Info.plist's orientation lists and version).
// Every accessor is thread-safe: the init flow writes from the main queue and
// the tracking-answer queue, requests read from worker threads.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace sdk {

// Orientation-mask bits: 2 portrait, 24 both landscape orientations, 30 all four.
inline constexpr long long kOrientationMaskPortrait = 2;
inline constexpr long long kOrientationMaskLandscape = 24;
inline constexpr long long kOrientationMaskAll = 30;

class OrvelProduct {
 public:
  static OrvelProduct& sharedInstance();

  OrvelProduct(const OrvelProduct&) = delete;
  OrvelProduct& operator=(const OrvelProduct&) = delete;

  // YES after the first init success; read by the quick start.
  bool isDidInitailized() const { return isDidInitailized_; }
  void setIsDidInitailized(bool on) { isDidInitailized_ = on; }
  // YES suppresses the guest-binding tip after a purchase.
  bool guestBindAfterOrder() const { return guestBindAfterOrder_; }
  void setGuestBindAfterOrder(bool on) { guestBindAfterOrder_ = on; }
  bool isTextEditing() const { return isTextEditing_; }
  void setIsTextEditing(bool on) { isTextEditing_ = on; }
  // Set by the facade's orientation answer; input of the orientation rule.
  bool hasCallSupportedInterfaceOrientations() const {
    return hasCallSupportedInterfaceOrientations_;
  }
  void setHasCallSupportedInterfaceOrientations(bool on) {
    hasCallSupportedInterfaceOrientations_ = on;
  }
  // YES exactly when the project mask is 30.
  bool shouldAutorotate() const { return shouldAutorotate_; }
  void setShouldAutorotate(bool on) { shouldAutorotate_ = on; }
  // An SDK screen stack is shown (written by the overlay window).
  bool hasShowLogin() const { return hasShowLogin_; }
  void setHasShowLogin(bool on) { hasShowLogin_ = on; }

  // The channel id ("default" when the bundle names none).
  std::string productQudiD() const;
  void setProductQudiD(std::string channel);
  // The host's short version with every "." removed, as an integer.
  long long productVer_Num() const { return productVer_Num_; }
  void setProductVer_Num(long long number) { productVer_Num_ = number; }
  // The host's "CFBundleShortVersionString" (absent when the host has none).
  std::optional<std::string> productVerStr() const;
  void setProductVerStr(std::optional<std::string> version);
  // The game's product code ("" until initSDKWithProductCode).
  std::string productID() const;
  void setProductID(std::string code);
  // The client address the init reply reports ("reqt_ip"), "0.0.0.0" before.
  std::string intellectua() const;
  void setIntellectua(std::string address);
  // The country code the init reply reports ("countryCode"), "" before.
  std::string intellectuaCountryCode() const;
  void setIntellectuaCountryCode(std::string code);
  // The style list's "interfaceOrientation": 1 landscape, 2 portrait,
  // anything else no preference (0 when absent).
  long long interfaceOrientation() const { return interfaceOrientation_; }
  void setInterfaceOrientation(long long value) { interfaceOrientation_ = value; }
  // The orientation mask of the host's supported orientations.
  long long projectInterfaceOrientation() const { return projectInterfaceOrientation_; }
  void setProjectInterfaceOrientation(long long mask) { projectInterfaceOrientation_ = mask; }

  // The channel id from the main bundle: the first sub-path of "ChannelID",
  // else the value after "=" in the first comma-separated field of
  // "KQBundle.bundle/pjInfo.txt", else "default". Stores it and returns it.
  std::string updateProductChannelID();
  // The project mask from the Info.plist's orientation lists (the "~ipad"
  // list on a pad); sets shouldAutorotate.
  void updateProjectInterfaceOrientation();
  // The host's "CFBundleShortVersionString" (absent when missing).
  std::optional<std::string> updateProuctVersionString();
  // The same with every "." removed, as an integer (0 when missing).
  long long updateProuctVersionNumber();

  // Agreement cache: a non-empty text is stored in the user defaults with
  // the current date ("KEY_PRODUCT_AGREEMENT", "KEY_PRODUCT_AGREEMENT_DATE").
  void saveAgreements(const std::string& text);
  std::optional<std::string> getUserAgreements() const;
  // YES only when a date is stored and the whole seconds since it are below 1.
  bool isAgreementValid() const;

  // The orientation rule every SDK screen, the SDK window's navigation root
  // and the facade's orientation answer apply: 24 or 2 when the host asked
  // (hasCallSupportedInterfaceOrientations) and interfaceOrientation is 1 or
  // 2; otherwise the project mask.
  long long supportedInterfaceOrientations() const;

 private:
  OrvelProduct();

  std::atomic<bool> isDidInitailized_{false};
  std::atomic<bool> guestBindAfterOrder_{false};
  std::atomic<bool> isTextEditing_{false};
  std::atomic<bool> hasCallSupportedInterfaceOrientations_{false};
  std::atomic<bool> shouldAutorotate_{false};
  std::atomic<bool> hasShowLogin_{false};
  std::atomic<long long> productVer_Num_{0};
  std::atomic<long long> interfaceOrientation_{0};
  std::atomic<long long> projectInterfaceOrientation_{0};

  mutable std::mutex mutex_;
  std::string productQudiD_;
  std::optional<std::string> productVerStr_;
  std::string productID_;
  std::string intellectua_ = "0.0.0.0";
  std::string intellectuaCountryCode_;
};

}  // namespace sdk
