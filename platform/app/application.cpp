/*
 * Keeps the one process-wide application object, with its delegate, life-cycle state,
 * remote-registration script, counters and URL hook in a single record guarded by one mutex. Each
 * life-cycle control is first re-queued onto the main thread if it is called elsewhere. It then
 * changes the state under the lock and releases the lock before calling the delegate and posting
 * the notification. The mutex is not recursive, so a delegate that calls back into the object must
 * not find it held. Remote registration copies the script under the lock and answers later from a
 * main-queue timer. Entering the background and terminating both end by flushing the shared I/O
 * queue.
 */
#include "platform/app/application.h"

#include <random>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"

namespace platform {

// Every field is read and written only under `mutex`; callers copy out what they will call
// (delegate, script, canOpen) and call it after unlocking.
struct Application::Impl {
  mutable std::mutex mutex;
  std::shared_ptr<ApplicationDelegate> delegate;
  State state = State::Inactive;
  bool launched = false;
  // Makes terminate() act once; finishLaunching clears it, so a new launch can terminate again.
  bool terminated = false;
  bool registered = false;
  // Counts every registration call, including those whose script never answers.
  int registrationRequests = 0;
  RemoteRegistrationScript script;
  std::vector<std::string> openedURLs;
  std::function<bool(const std::string&)> canOpen;
};

namespace {

void post(const char* name) {
  NotificationCenter::defaultCenter().post(name);
}

// Runs `work` now when on the main thread, otherwise queues it to main.
bool hopToMain(std::function<void()> work) {
  // Returns true only when it has queued `work`, and the caller must then return at once; the
  // queued copy re-enters the same method, finds itself on main and proceeds. On the main thread
  // it returns false without running `work`, and the caller continues inline.
  if (isMainThread()) return false;
  DispatchQueue::main().async(std::move(work));
  return true;
}

}  // namespace

Application& Application::shared() {
  // Never deleted, so blocks still queued with a captured `this` stay valid until the process
  // ends.
  static Application* application = new Application();  // lives for the whole process
  return *application;
}

Application::Application() : impl_(std::make_unique<Impl>()) {}

std::shared_ptr<ApplicationDelegate> Application::delegate() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->delegate;
}

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
  std::lock_guard lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
}

Application::State Application::applicationState() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state;
}

bool Application::isLaunched() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->launched;
}

bool Application::finishLaunching(const Dictionary& launchOptions) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->launched = true;
    impl_->terminated = false;
    impl_->state = State::Inactive;
  }
  bool answer = true;
  if (auto d = delegate()) answer = d->didFinishLaunching(launchOptions);
  post(kApplicationDidFinishLaunchingNotification);
  // The first activation is queued rather than called, so didBecomeActive follows the return of
  // finishLaunching; under the manual clock it waits until the test runs the main queue.
  DispatchQueue::main().async([this] { becomeActive(); });
  return answer;
}

void Application::becomeActive() {
  if (hopToMain([this] { becomeActive(); })) return;
  // A backgrounded app passes through enterForeground first, so the delegate sees
  // willEnterForeground and then didBecomeActive (Background -> Inactive -> Active).
  if (applicationState() == State::Background) enterForeground();
  {
    std::lock_guard lock(impl_->mutex);
    // The check and the change share one lock, so a second activation (for example the queued
    // first one after a manual call) posts nothing.
    if (impl_->state == State::Active) return;
    impl_->state = State::Active;
  }
  if (auto d = delegate()) d->didBecomeActive();
  post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
  if (hopToMain([this] { resignActive(); })) return;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->state != State::Active) return;
    impl_->state = State::Inactive;
  }
  if (auto d = delegate()) d->willResignActive();
  post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
  if (hopToMain([this] { enterBackground(); })) return;
  // An Active app becomes Inactive here. The check below then accepts only Inactive, so a second
  // call that finds Background returns without posting.
  resignActive();
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->state != State::Inactive) return;
    impl_->state = State::Background;
  }
  if (auto d = delegate()) d->didEnterBackground();
  post(kApplicationDidEnterBackgroundNotification);
  // Runs after the delegate and the observers, so writes they queue on the I/O queue are included
  // in the flush.
  IoQueue::shared().flush();
}

void Application::enterForeground() {
  if (hopToMain([this] { enterForeground(); })) return;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->state != State::Background) return;
    impl_->state = State::Inactive;
  }
  if (auto d = delegate()) d->willEnterForeground();
  post(kApplicationWillEnterForegroundNotification);
}

void Application::terminate() {
  if (hopToMain([this] { terminate(); })) return;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->terminated) return;
    impl_->terminated = true;
  }
  if (auto d = delegate()) d->willTerminate();
  post(kApplicationWillTerminateNotification);
  IoQueue::shared().flush();
}

void Application::registerForRemoteNotifications() {
  RemoteRegistrationScript script;
  {
    std::lock_guard lock(impl_->mutex);
    ++impl_->registrationRequests;
    // The copy is captured by the timer, so changing the script later does not alter an answer
    // that is already pending.
    script = impl_->script;
  }
  logLine("Application: registerForRemoteNotifications");
  if (script.kind == RemoteRegistrationScript::Kind::Never) return;
  // The delegate is looked up when the answer fires, not at the call. A failure leaves
  // `registered` as it was, so an earlier success stays recorded.
  DispatchQueue::main().after(script.delay, [this, script] {
    auto d = delegate();
    if (script.kind == RemoteRegistrationScript::Kind::Failure) {
      if (d) d->didFailToRegisterForRemoteNotifications(script.error);
      return;
    }
    {
      std::lock_guard lock(impl_->mutex);
      impl_->registered = true;
    }
    if (d) {
      // An empty scripted token means the sandbox's stable token.
      d->didRegisterForRemoteNotificationsWithDeviceToken(script.token.empty() ? stableDeviceToken()
                                                                               : script.token);
    }
  });
}

bool Application::isRegisteredForRemoteNotifications() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->registered;
}

void Application::setRemoteRegistrationScript(RemoteRegistrationScript script) {
  std::lock_guard lock(impl_->mutex);
  impl_->script = std::move(script);
}

int Application::remoteRegistrationRequests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->registrationRequests;
}

Bytes Application::stableDeviceToken() {
  // Serialises the read-or-create step, so two callers cannot each create and return a different
  // token.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const auto file = Sandbox::directory() / "apns_device_token";
  // A saved file of any length other than 32 bytes is ignored and overwritten.
  if (auto saved = FileManager::contentsAtPath(file); saved && saved->size() == 32) return *saved;
  Bytes token(32);
  std::random_device random;
  // Each random_device draw contributes its low 8 bits.
  for (auto& byte : token) byte = static_cast<std::uint8_t>(random() & 0xff);
  FileManager::createDirectory(Sandbox::directory());
  // If the write fails the token is still returned, but the next call finds no file and makes a
  // different one.
  if (!FileManager::writeAtomically(file, token, 0600)) {
    logLine("Application: could not keep the device token in the sandbox");
  }
  return token;
}

void Application::receiveRemoteNotification(const Dictionary& userInfo,
                                            std::function<void(BackgroundFetchResult)> answered) {
  if (hopToMain([this, userInfo, answered] { receiveRemoteNotification(userInfo, answered); })) {
    return;
  }
  auto d = delegate();
  // With no delegate, `answered` is never called.
  if (!d) return;
  d->didReceiveRemoteNotification(userInfo, [answered](BackgroundFetchResult result) {
    // The wrapper lets the delegate call its completion even when `answered` is empty.
    if (answered) answered(result);
  });
}

bool Application::canOpenURL(const std::string& url) const {
  std::function<bool(const std::string&)> answer;
  {
    std::lock_guard lock(impl_->mutex);
    answer = impl_->canOpen;
  }
  if (answer) return answer(url);
  const auto colon = url.find(':');
  return colon != std::string::npos && colon > 0;
}

bool Application::openURL(const std::string& url) {
  // Called before the lock is taken, since canOpenURL locks the same mutex.
  if (!canOpenURL(url)) return false;
  logf("Application: openURL %s", url.c_str());
  std::lock_guard lock(impl_->mutex);
  impl_->openedURLs.push_back(url);
  return true;
}

std::vector<std::string> Application::openedURLs() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->openedURLs;
}

void Application::setCanOpenURLAnswer(std::function<bool(const std::string&)> answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->canOpen = std::move(answer);
}

// Calls the delegate on the calling thread without hopping, and answers false when no delegate is
// set.
bool Application::deliverOpenURL(const std::string& url, const Dictionary& options) {
  auto d = delegate();
  return d ? d->openURL(url, options) : false;
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const Value& annotation) {
  auto d = delegate();
  return d ? d->openURL(url, sourceApplication, annotation) : false;
}

bool Application::deliverContinueUserActivity(const Dictionary& activity) {
  auto d = delegate();
  return d ? d->continueUserActivity(activity) : false;
}

void Application::resetForTesting() {
  // Work already queued on the main queue, such as a pending activation or registration answer, is
  // not cancelled and can still run afterwards.
  std::lock_guard lock(impl_->mutex);
  impl_->delegate.reset();
  impl_->state = State::Inactive;
  impl_->launched = false;
  impl_->terminated = false;
  impl_->registered = false;
  impl_->registrationRequests = 0;
  impl_->script = {};
  impl_->openedURLs.clear();
  impl_->canOpen = {};
}

}  // namespace platform
