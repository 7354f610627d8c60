/*
 * Records each Firebase call in the shared CallLog instead of sending it. Analytics,
 * crash-reporter and messaging setters pass an op name and arguments through record(), which adds
 * a note while the process-wide configured flag is still false. Messaging keeps its auto-init
 * flag, weak delegate and APNs token in a mutex-guarded Impl inside one instance that lives for
 * the whole process. fireRegistrationToken hands a token to whichever delegate is set when the
 * main queue runs it. FirebaseApp and FirebaseMessaging each clear only their own state in
 * resetForTesting.
 */
#include "platform/services/firebase.h"

#include <atomic>
#include <mutex>

#include "platform/foundation/dispatch.h"
#include "platform/services/call_log.h"

namespace platform::services {
namespace {

constexpr const char* kClient = "Firebase";
// Shared by every client here and atomic because any thread may call; it is read when each call is
// recorded, so a call's note reflects the flag at that moment.
std::atomic<bool> configured{false};

// Every op except configure comes through here; the note is empty once configure has run.
void record(std::string op, Value args = {}) {
  CallLog::shared().record(kClient, std::move(op), std::move(args),
                           configured ? "" : "before configure");
}

// A missing text is recorded as a default Value rather than as a string, so clearing a user id
// reads differently in the log from setting an empty one.
Value optionalText(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value();
}

}  // namespace

void FirebaseApp::configure() {
  // exchange sets the flag and returns its old value in one step, so each configure after the
  // first is noted "configured twice", even when two threads race; configure itself is never noted
  // "before configure".
  CallLog::shared().record(kClient, "configure", {},
                           configured.exchange(true) ? "configured twice" : "");
}

bool FirebaseApp::isConfigured() {
  return configured;
}

void FirebaseApp::resetForTesting() {
  // Only clears the flag; the CallLog and the messaging state stay as they are.
  configured = false;
}

void FirebaseAnalytics::logEvent(const std::string& name, const Dictionary& parameters) {
  record("logEvent", Dictionary{{"name", name}, {"parameters", parameters}});
}

void FirebaseAnalytics::setUserID(std::optional<std::string> userID) {
  record("setUserID", optionalText(userID));
}

void FirebaseAnalytics::setUserProperty(std::optional<std::string> value, const std::string& name) {
  record("setUserProperty", Dictionary{{"name", name}, {"value", optionalText(value)}});
}

void FirebaseAnalytics::setAnalyticsCollectionEnabled(bool enabled) {
  record("setAnalyticsCollectionEnabled", enabled);
}

struct FirebaseMessaging::Impl {
  mutable std::mutex mutex;
  bool autoInit = false;
  std::weak_ptr<FirebaseMessagingDelegate> delegate;
  std::optional<Bytes> apnsToken;
};

FirebaseMessaging& FirebaseMessaging::messaging() {
  // Never deleted, so the `this` captured by fireRegistrationToken's main-queue block stays valid
  // even during process exit.
  static FirebaseMessaging* instance = new FirebaseMessaging();  // lives for the whole process
  return *instance;
}

FirebaseMessaging::FirebaseMessaging() : impl_(std::make_unique<Impl>()) {}

void FirebaseMessaging::setAutoInitEnabled(bool on) {
  // Recorded before the lock is taken, so the log entry never waits on the messaging state.
  record("setAutoInitEnabled", on);
  std::lock_guard lock(impl_->mutex);
  impl_->autoInit = on;
}

bool FirebaseMessaging::autoInitEnabled() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->autoInit;
}

void FirebaseMessaging::setDelegate(std::weak_ptr<FirebaseMessagingDelegate> delegate) {
  // Only whether a live delegate was passed is logged, not which one.
  record("setDelegate", !delegate.expired());
  std::lock_guard lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
}

std::shared_ptr<FirebaseMessagingDelegate> FirebaseMessaging::delegate() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->delegate.lock();
}

void FirebaseMessaging::setAPNSToken(const Bytes& token) {
  record("setAPNSToken", token);
  std::lock_guard lock(impl_->mutex);
  impl_->apnsToken = token;
}

std::optional<Bytes> FirebaseMessaging::APNSToken() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->apnsToken;
}

void FirebaseMessaging::fireRegistrationToken(std::string token) {
  // The delegate is looked up when the block runs, not now: a delegate set or dropped in between
  // decides who gets the token, and with none the token is dropped.
  DispatchQueue::main().async([this, token = std::move(token)] {
    if (auto d = delegate()) d->messaging(*this, token);
  });
}

void FirebaseMessaging::resetForTesting() {
  // Unlike the setters, the reset is not recorded in the CallLog.
  std::lock_guard lock(impl_->mutex);
  impl_->autoInit = false;
  impl_->delegate.reset();
  impl_->apnsToken.reset();
}

void FirebaseCrashlytics::setUserID(const std::string& userID) {
  record("crashlyticsSetUserID", userID);
}

}  // namespace platform::services
