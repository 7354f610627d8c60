/*
 * Simulates the tracking prompt. Each request picks its answer under the lock, logs it, and may
 * make the app resign active. The answer is then scheduled on the manager's own serial queue after
 * its delay. That delayed block stores any answer other than NotDetermined as the status, calls
 * the completion, and reactivates the app if it resigned for the prompt. The controls only change
 * the record under the lock and affect later requests.
 */
#include "platform/app/tracking_manager.h"

#include <deque>
#include <mutex>

#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"

namespace platform {

struct TrackingManager::Impl {
  mutable std::mutex mutex;
  std::deque<TrackingAnswer> answers;
  TrackingAnswer defaultAnswer;
  TrackingAuthorizationStatus status = TrackingAuthorizationStatus::NotDetermined;
  bool zeroWhenNotActive = false;
  bool promptResignsActive = false;
  int requests = 0;
  // Answers run on this queue, so completions never run on the main thread.
  std::shared_ptr<DispatchQueue> queue = DispatchQueue::makeSerial("platform.tracking");
};

TrackingManager& TrackingManager::shared() {
  static TrackingManager* manager = new TrackingManager();  // lives for the whole process
  return *manager;
}

TrackingManager::TrackingManager() : impl_(std::make_unique<Impl>()) {}

void TrackingManager::requestTrackingAuthorization(Completion completion) {
  // Read before this manager's lock is taken, so the two objects' mutexes are never held together.
  const bool active = Application::shared().applicationState() == Application::State::Active;
  TrackingAnswer answer;
  bool prompt = false;
  bool resigns = false;
  {
    std::lock_guard lock(impl_->mutex);
    ++impl_->requests;
    if (impl_->zeroWhenNotActive && !active) {
      // Neither consumes a scripted answer nor counts as a prompt, and its delay is 0.
      answer = {TrackingAuthorizationStatus::NotDetermined, 0};
    } else if (!impl_->answers.empty()) {
      answer = impl_->answers.front();
      impl_->answers.pop_front();
      // Scripted answers are used up even when they are NotDetermined. With answers {0, 0, 3}, the
      // first two calls leave the status alone and the third settles it at 3. A fourth call then
      // gets 3 at once, with no prompt.
      prompt = true;
    } else if (impl_->status != TrackingAuthorizationStatus::NotDetermined) {
      answer = {impl_->status, 0};
    } else {
      answer = impl_->defaultAnswer;
      prompt = true;
    }
    // Only the two prompting branches can resign the app.
    resigns = prompt && impl_->promptResignsActive;
  }
  logf("TrackingManager: requestTrackingAuthorization%s", prompt ? " (prompt)" : "");
  if (resigns) Application::shared().resignActive();
  impl_->queue->after(answer.delay, [this, answer, resigns, completion = std::move(completion)] {
    // A NotDetermined answer leaves the status unsettled, so the next request prompts again.
    if (answer.status != TrackingAuthorizationStatus::NotDetermined) {
      std::lock_guard lock(impl_->mutex);
      impl_->status = answer.status;
    }
    if (completion) completion(answer.status);
    // Reactivation comes after the completion, so the completion still sees the app inactive.
    if (resigns) Application::shared().becomeActive();
  });
}

TrackingAuthorizationStatus TrackingManager::trackingAuthorizationStatus() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->status;
}

void TrackingManager::setAnswers(std::vector<TrackingAnswer> answers) {
  std::lock_guard lock(impl_->mutex);
  // Replaces any answers still queued instead of appending to them.
  impl_->answers.assign(answers.begin(), answers.end());
}

void TrackingManager::setDefaultAnswer(TrackingAnswer answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->defaultAnswer = answer;
}

void TrackingManager::setStatus(TrackingAuthorizationStatus status) {
  std::lock_guard lock(impl_->mutex);
  impl_->status = status;
}

void TrackingManager::setAnswerZeroWhenNotActive(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->zeroWhenNotActive = on;
}

void TrackingManager::setPromptResignsActive(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->promptResignsActive = on;
}

int TrackingManager::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::size_t TrackingManager::scriptedAnswersLeft() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->answers.size();
}

void TrackingManager::resetForTesting() {
  // Answers already scheduled on the queue still run and may set the status after the reset.
  std::lock_guard lock(impl_->mutex);
  impl_->answers.clear();
  impl_->defaultAnswer = {};
  impl_->status = TrackingAuthorizationStatus::NotDetermined;
  impl_->zeroWhenNotActive = false;
  impl_->promptResignsActive = false;
  impl_->requests = 0;
}

}  // namespace platform
