// The SDK's identity (version text and number) and its feature switches.
// One process-wide instance, created on first use; any thread may read it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace sdk {

class OrvelsMessage {
 public:
  static OrvelsMessage& sharedInstance();

  OrvelsMessage(const OrvelsMessage&) = delete;
  OrvelsMessage& operator=(const OrvelsMessage&) = delete;

  bool facebukLoginEnabled() const { return facebukLoginEnabled_; }
  void setFacebukLoginEnabled(bool on) { facebukLoginEnabled_ = on; }
  bool facebukBindEnabled() const { return facebukBindEnabled_; }
  void setFacebukBindEnabled(bool on) { facebukBindEnabled_ = on; }
  // The e-mail login switch: the login screen opens only while it is on.
  bool emilLogEnable() const { return emilLogEnable_; }
  void setEmilLogEnable(bool on) { emilLogEnable_ = on; }

  // 6.
  long long sdk_VersionNum() const { return sdk_VersionNum_; }
  void setSdk_VersionNum(long long number) { sdk_VersionNum_ = number; }
  // "2.0.4.3": the common request parameters "sdk_ver" and "sdkVersion".
  std::string sdkVersion_String() const;
  void setSdkVersion_String(std::string version);
  // "''" (two apostrophes).
  std::string skAcces_Token() const;
  void setSkAcces_Token(std::string token);

 private:
  OrvelsMessage();

  std::atomic<bool> facebukLoginEnabled_{true};
  std::atomic<bool> facebukBindEnabled_{true};
  std::atomic<bool> emilLogEnable_{true};
  std::atomic<long long> sdk_VersionNum_{0};
  mutable std::mutex mutex_;
  std::string sdkVersion_String_;
  std::string skAcces_Token_;
};

}  // namespace sdk
