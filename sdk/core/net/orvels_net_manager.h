// OrvelsNetManager: the account-service client. One process-wide instance
// sends every request of the SDK: it builds the parameter dictionaries
// (common parameters plus each operation's own), signs and encrypts them,
// posts them with retries through a NetTransport (the URL session unless one
// is set) and classifies the reply into one RequestResult.
//
// Threads:
// - Every operation may be called from any thread; the parameters are built
//   on the caller's thread, the body (signature, encryption) and the
//   transfer in the background: on the transport's request queue, which for
//   the URL session is its own thread, so a request reaches the network
//   after one hand-over.
// - Every RequestCompletion runs once, on the main queue, EXCEPT the -9996
//   refusal of the "check" entry (no product code set), which runs on the
//   caller's thread before the operation returns.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/url_session.h"
#include "platform/foundation/value.h"

namespace sdk {

class NetTransport;

// The outcome of one request, a dictionary with the keys
//   "error_code" (integer): 0 success, -9996 refused (no product code),
//       -9999 transport failure after the last attempt, -10000 empty body,
//       -10001 not a non-empty JSON object, -10002 success marker missing;
//   "error_msg" (string): "" on success, otherwise the failure text;
//   "data" (dictionary): the parsed reply (absent after a transport failure
//       and in the refusal);
//   "result" (bool false): only in the refusal.
using RequestResult = platform::Dictionary;
using RequestCompletion = std::function<void(const RequestResult& result)>;

// Error codes of RequestResult (local to the client, never on the wire).
inline constexpr long long kRequestOk = 0;
inline constexpr long long kRequestRefusedNoProduct = -9996;
inline constexpr long long kRequestTransportFailed = -9999;
inline constexpr long long kRequestEmptyBody = -10000;
inline constexpr long long kRequestParseFailed = -10001;
inline constexpr long long kRequestFormatError = -10002;

// The session as the common parameters see it. The session store installs a
// provider; without one there is no session (placeholder token).
struct SessionSnapshot {
  std::string currentUid;        // "" when nobody is logged in
  std::string currentAuthToken;  // the current user's token
  std::string lastAuthToken;     // the last user's token (keychain)
};
using SessionProvider = std::function<SessionSnapshot()>;

class OrvelsNetManager {
 public:
  // The one instance, created on first call (thread-safe). At creation the
  // base URL is read from "mainurl" of "ColorStyle.plist" in "KQBundle.bundle".
  static OrvelsNetManager& sharedInstance();

  OrvelsNetManager(const OrvelsNetManager&) = delete;
  OrvelsNetManager& operator=(const OrvelsNetManager&) = delete;

  // ---- transport --------------------------------------------------------
  // Refuses with -9996 on the caller's thread when no product code is set,
  // otherwise addRequest().
  void addRequestWithNecessaryCheck(const std::string& path, const platform::Dictionary& param,
                                    RequestCompletion backeBlock);
  // Signed, encrypted form POST to base + path; 2 attempts back to back.
  void addRequest(const std::string& path, const platform::Dictionary& param,
                  RequestCompletion backeBlock);
  // The same POST with a single attempt.
  void addRequestWithoutRetry(const std::string& path, const platform::Dictionary& param,
                              RequestCompletion backeBlock);
  // GET of an absolute URL (gateway); success marker "success".
  void addGetRequestWithUrl(const std::string& url, RequestCompletion backeBlock);
  // POST of `param` as pretty-printed JSON to an absolute URL (gateway).
  void addPostRequestWithUrl(const std::string& url, const platform::Value& param,
                             RequestCompletion backeBlock);

  // The URL session every request of this client goes through (created on
  // first use, thread-safe). Besides each request's idle time-out, a whole
  // exchange, redirects included, ends within kResourceTimeout however slowly
  // the server answers (the platform's default would be days).
  static constexpr platform::Seconds kResourceTimeout = 120;
  static platform::URLSession& urlSession();
  // Replaces what carries each attempt (null: back to the URL session). Set
  // it before requests are sent; a request in flight keeps the transport it
  // started with.
  void setTransport(std::shared_ptr<NetTransport> transport);

  // The parsed dictionary; an empty dictionary when the JSON is valid but not
  // a dictionary; nothing on a parse error (logged).
  static std::optional<platform::Dictionary> dictionaryFromJsonData(const platform::Bytes& data);
  // The parsed value of any type; nothing on a parse error (logged).
  static std::optional<platform::Value> objectFromJsonData(const platform::Bytes& data);

  // The configured base URL as read ("default" reads as "").
  std::string findUrlString() const;
  const std::string& serverStr() const { return serverStr_; }
  const std::vector<std::string>& servers() const { return servers_; }
  std::size_t selectedIndex() const { return selectedIndex_.load(); }

  // ---- codec --------------------------------------------------------------
  // MD5 of "k1=v1&k2=v2...&<ACCOUNT_API_SHARED_KEY>" over the sorted keys;
  // nothing for an empty dictionary.
  std::optional<std::string> makeSignStringWithDic(const platform::Dictionary& dic) const;
  // Base64 of the AES-128-ECB encrypted pretty JSON, "+" written "%2B".
  std::string makeUrlEncodeDataParamWithDictionary(const platform::Dictionary& dic) const;
  // The whole body text "data=%@&sign=%@".
  std::string makeBodyWithDictionary(const platform::Dictionary& dic) const;
  // Base64-decodes and decrypts `text`, then gives nothing: replies arrive as
  // plain JSON (dictionaryFromJsonData), so the decrypted text is dropped.
  std::optional<platform::Dictionary> dicFromEnryptBase64Str(const std::string& text) const;

  // ---- common parameters --------------------------------------------------
  // The common parameters ("P" in the endpoint list), built afresh on every
  // call on the caller's thread so the token and time stamp are current. The
  // set is the same for every request, whatever `path` names.
  // A pair whose value is absent is left out, not sent as "": "idfv" without
  // a vendor id, the currency pair without a currency, the channel pair when
  // the channel is "default" and the locale names no country. Likewise the
  // endpoints leave "uid" out when it is empty (nobody logged in).
  platform::Dictionary getPublicParams(const std::string& path) const;
  // "I" in the endpoint list: the common parameters with "authToken" set to
  // the placeholder ("auth_token" keeps the session token), for requests that
  // do not act as the logged-in user (start-up, sign-in, registration).
  platform::Dictionary getPublicParamsIgnoreAuthToken(const std::string& path) const;
  // "D" in the endpoint list: the device description sent by the two start-up
  // requests ("countryCode" left out when the locale names no country).
  platform::Dictionary getDeviceParams() const;

  // Installs where the session token and current uid come from (session store).
  void setSessionProvider(SessionProvider provider);
  SessionSnapshot session() const;

  // ---- endpoints ----------------------------------------------------------
  // Each entry gives the path, the parameter set the request starts from (P,
  // I, D above), then "check" when it goes through
  // addRequestWithNecessaryCheck (refused with -9996 while no product code is
  // set), and after the colon the request's own pairs. Every body is the
  // signed, encrypted form "data=...&sign=..." of addRequest.
  //
  // "v2/system/init": I merged with D, sent through addRequest, so it goes
  // out without the product-code check.
  void initsdk(RequestCompletion completion);
  // "v2/system/onNewToken": I merged with D, sent through addRequest without
  // the product-code check.
  void updataToken(RequestCompletion completion);
  // "labs/third-party-integration" (only when the host's Info.plist "isDebug"
  // is true; otherwise nothing is sent and the completion is never called).
  void sdkEventChecker(bool success, const std::string& slug,
                       std::optional<platform::Dictionary> extraParams,
                       RequestCompletion completion);
  // "v2/user/registerVisitor" (I, check).
  void loginuAsTeepUser(RequestCompletion completion);
  // "v2/user/autoLogin" (P, check).
  void checkAuth(RequestCompletion completion);
  // "v2/user/loginByName" (I, check): "username", "password" (MD5).
  void loginWithAccount(const std::string& account, const std::string& password,
                        RequestCompletion completion);
  // "v2/user/registerUser" (I, check): "password" (MD5), "username", "vcode" when given.
  void registtererWithaAccount(const std::string& account, const std::string& password,
                               const std::optional<std::string>& code,
                               RequestCompletion completion);
  // "v2/auth/bindMail" (P, check): "uid", "email", "code", "password" (MD5).
  void bindEmail(const std::string& email, const std::string& pwd, const std::string& code,
                 const std::string& uid, RequestCompletion backeBlock);
  // "v2/user/sendCodeByEmail" (P, check): "email", "sendType" (number 1, 2 or 4).
  void getCodeToEmail(const std::string& email, long long type, RequestCompletion completion);
  // "v2/user/ckMaster" (P, check): "email".
  void checkAccountIsExist(const std::string& email, RequestCompletion completion);
  // "v2/auth/bindMaster" (P, check): "email", "password" (MD5).
  void guestBindAccount(const std::string& email, const std::string& password,
                        RequestCompletion completion);
  // "v2/user/findPassByEmail" (I with both tokens the placeholder, check):
  // "newPassword" (MD5), "email", "code".
  void resetPwd(const std::string& pwd, const std::string& email, const std::string& code,
                RequestCompletion completion);
  // "v2/auth/changePassword" (P, check): "oldPassword", "newPassword" (MD5), "uid".
  void updatePwd(const std::string& oldPwd, const std::string& newPwd, const std::string& forUser,
                 RequestCompletion completion);
  // "v2/auth/rmUser" (P, check): "uid", "tStatus" "1".
  void accountDeletion(const std::string& uid, RequestCompletion completion);
  // "v2/system/getAgreement" (P, check).
  void getUserAgreements(RequestCompletion completion);
  // "v2/auth/setGameRoleInfo" (P, check): every pair of the role dictionary.
  void postRoleInfo(const platform::Dictionary& roleInfo, RequestCompletion completion);
  // "v2/auth/createOrder" (P, check): every pair of the order dictionary;
  // the order is described by `param` alone, so the first argument has no
  // effect on what is sent.
  void createOrder(long long unused, const platform::Dictionary& param,
                   RequestCompletion completion);
  // "v2/user/postAppstoreTicket" (P, check): every pair of the receipt dictionary.
  void uploadSuccBuyReceiptInfo(const platform::Dictionary& receipt, RequestCompletion completion);
  // "v2/auth/asyUonline" (P, once, no refusal check, result ignored).
  void logEventUserOnlineTime();

  // Guest binding by user name and third-party sign-in: the SDK's screens
  // do not offer them, so these requests go out only on a direct call.
  // "v2/auth/bindUsername" (P, check): current "uid", "username", "vcode" when given, "password".
  void registerGuestWithAccount(const std::string& account, const std::string& password,
                                const std::optional<std::string>& code,
                                RequestCompletion completion);
  // "v2/user/userLoginByOtherSdk" (I, check): "openType", "access_token", "userOpenId".
  void loginWithOpenFs(long long openType, const std::string& userId,
                       const std::string& accessToken, RequestCompletion backeBlock);
  // "v2/auth/unBindOtherInfo" (P, check): "uid", "openType".
  void unBindOtherSDKFs(long long openType, const std::string& uid, RequestCompletion backeBlock);
  // "v2/auth/userBindOtherSdk" (P, check): "openType", "uid", "access_token", "userOpenId".
  void bindOtherSDKFs(long long openType, const std::string& userId, const std::string& uid,
                      const std::string& accessToken, RequestCompletion backeBlock);
  // Sends nothing; calls the completion at once (caller's thread) with no result.
  void logout(std::function<void()> completion);

  // ---- gateway (orvels_net_gateway.cpp) -----------------------------------
  // The maker's second service, at G = SdkSettings::gatewayBaseUrl(). Not
  // encrypted: each URL or body is built on the caller's thread with
  //   ts    the scheduler's wall time in whole seconds, written "%.0f";
  //   code  the product code ("" when none is set);
  //   token md5String("userId=<uid>&ts=<ts>&<code>").
  // The reads go through addGetRequestWithUrl, the event through
  // addPostRequestWithUrl: success marker "success", completion on the main
  // queue; the callers read "success" in the reply body themselves.
  //
  // GET G/account/v1/public/user-center/<uid>/<ts>/<code>/<token> for `uid`.
  void findUserInfoWithUid(const std::string& uid, RequestCompletion completion);
  // GET G/account/v1/public/games/popup/<uid>/<ts>/<code>/<token> for the
  // current uid (whatever the session holds, "" for none), then, when `dict`
  // has entries, "?k1=v1&k2=v2..." in the dictionary's key order with the
  // values' text forms, not percent-encoded here (the GET escapes its 13
  // characters; an "&" or "=" inside a value is sent as it is).
  void findNoticeWithDict(const std::optional<platform::Dictionary>& dict,
                          RequestCompletion completion);
  // POST G/quest/v1/public/quest/event of the JSON object
  //   {"productCode": code, "ts": ts as an integer,
  //    "userData": {"uid": current uid as an integer},
  //    "eventData": {"name": eventName, "value": eventValue},
  //    "sign": md5String("eventCode=<eventName>&ts=<ts>&uid=<uid>&<code>")}.
  // The integers are read from the texts' leading digits ("abc" gives 0),
  // while the signature covers the texts themselves.
  void logTaskEvent(const std::string& eventName, const platform::Value& eventValue,
                    RequestCompletion completion);

 private:
  OrvelsNetManager();
  ~OrvelsNetManager();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string serverStr_;
  std::vector<std::string> servers_;
  std::atomic<std::size_t> selectedIndex_{0};
};

}  // namespace sdk
