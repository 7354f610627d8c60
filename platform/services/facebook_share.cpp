/*
 * Simulates share dialogs against one shared state: a queue of scripted answers, the list of
 * dialogs now open, and the last one shown. show() counts the show, logs the content, adds the
 * dialog to the open list and, if an answer was scripted, takes it and completes, fails or cancels
 * the dialog on the main queue. complete(), fail() and cancel() first take the dialog off the open
 * list, so an open dialog reports to its delegate at most once per show. Dialogs must be owned by
 * a shared_ptr, as make() gives, because show() and the finishers call shared_from_this().
 */
#include "platform/services/facebook_share.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/services/call_log.h"

namespace platform::services {
namespace {

struct ShareState {
  std::mutex mutex;
  // First in, first out: each show() takes the front answer. The code is used only by Fail.
  std::deque<std::pair<FacebookShareControls::Answer, long long>> scripted;
  // Holds strong references, so an open dialog stays alive until it finishes or the state is
  // reset.
  std::vector<std::shared_ptr<FacebookShareDialog>> open;
  std::shared_ptr<FacebookShareDialog> last;
};

ShareState& state() {
  static ShareState* s = new ShareState();  // lives for the whole process
  return *s;
}

// Takes the dialog off the open list; true when it was open.
bool close(const FacebookShareDialog* dialog) {
  std::lock_guard lock(state().mutex);
  auto& open = state().open;
  const auto it = std::find_if(open.begin(), open.end(),
                               [dialog](const auto& entry) { return entry.get() == dialog; });
  if (it == open.end()) return false;
  open.erase(it);
  return true;
}

Value contentRecord(const FacebookShareContent& content, FacebookShareDialogMode mode) {
  // The mode is stored as its integer value. Only the first photo is described, as "<image>" when
  // it has an image, otherwise by its URL.
  Dictionary record{{"mode", static_cast<long long>(mode)}};
  if (!content.photos.empty()) {
    const auto& photo = content.photos.front();
    record.set("photo", photo.image ? Value("<image>") : Value(photo.imageURL));
    if (photo.caption) record.set("caption", *photo.caption);
  }
  if (content.contentURL) record.set("contentURL", *content.contentURL);
  if (content.quote) record.set("quote", *content.quote);
  if (content.hashtag) record.set("hashtag", *content.hashtag);
  return record;
}

}  // namespace

std::string FacebookShareError::description() const {
  // For example, code 2 with message "The share failed" gives Error Domain=com.facebook.sdk.share
  // Code=2 "The share failed". An empty message drops the quoted part.
  return "Error Domain=com.facebook.sdk.share Code=" + std::to_string(code) +
         (message.empty() ? std::string() : " \"" + message + "\"");
}

FacebookShareDialog::FacebookShareDialog(std::weak_ptr<ui::ViewController> from,
                                         FacebookShareContent content,
                                         std::weak_ptr<FacebookSharingDelegate> delegate)
    : from_(std::move(from)), content_(std::move(content)), delegate_(std::move(delegate)) {}

std::shared_ptr<FacebookShareDialog> FacebookShareDialog::make(
    std::weak_ptr<ui::ViewController> from, FacebookShareContent content,
    std::weak_ptr<FacebookSharingDelegate> delegate) {
  return std::make_shared<FacebookShareDialog>(std::move(from), std::move(content),
                                               std::move(delegate));
}

FacebookShareDialogMode FacebookShareDialog::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void FacebookShareDialog::setMode(FacebookShareDialogMode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

int FacebookShareDialog::showCount() const {
  std::lock_guard lock(mutex_);
  return shows_;
}

bool FacebookShareDialog::show() {
  {
    std::lock_guard lock(mutex_);
    ++shows_;
  }
  // mode() locks mutex_ again, so it is called only after the block above has released it.
  CallLog::shared().record("Facebook", "showShareDialog", contentRecord(content_, mode()));
  std::optional<std::pair<FacebookShareControls::Answer, long long>> answer;
  {
    std::lock_guard lock(state().mutex);
    auto self = shared_from_this();
    // Showing a dialog that is already open does not list it twice, but still counts the show and
    // takes a scripted answer.
    if (std::find(state().open.begin(), state().open.end(), self) == state().open.end()) {
      state().open.push_back(self);
    }
    state().last = self;
    if (!state().scripted.empty()) {
      answer = state().scripted.front();
      state().scripted.pop_front();
    }
  }
  if (answer) {
    // Capturing self keeps the dialog alive until the answer runs, even if the caller has dropped
    // it.
    DispatchQueue::main().async([self = shared_from_this(), answer = *answer] {
      switch (answer.first) {
        case FacebookShareControls::Answer::Complete:
          self->complete({{"postId", "stand-in-post"}});
          break;
        case FacebookShareControls::Answer::Fail:
          self->fail(answer.second, "The share failed");
          break;
        case FacebookShareControls::Answer::Cancel:
          self->cancel();
          break;
      }
    });
  }
  return true;
}

void FacebookShareDialog::complete(const Dictionary& results) {
  auto keep = shared_from_this();
  // keep holds the dialog alive while close() drops the open list's reference. A dialog that is
  // not open (already finished, reset, or never shown) reports nothing.
  if (!close(this)) return;
  if (auto delegate = delegate_.lock()) delegate->sharerDidComplete(*this, results);
}

void FacebookShareDialog::fail(long long code, const std::string& message) {
  auto keep = shared_from_this();
  if (!close(this)) return;
  // The delegate is held weakly. If it is gone, the dialog still closes but no one is told.
  if (auto delegate = delegate_.lock()) delegate->sharerDidFail(*this, {code, message});
}

void FacebookShareDialog::cancel() {
  auto keep = shared_from_this();
  if (!close(this)) return;
  if (auto delegate = delegate_.lock()) delegate->sharerDidCancel(*this);
}

void FacebookShareControls::scriptAnswer(Answer answer, long long code) {
  std::lock_guard lock(state().mutex);
  state().scripted.emplace_back(answer, code);
}

std::vector<std::shared_ptr<FacebookShareDialog>> FacebookShareControls::openDialogs() {
  std::lock_guard lock(state().mutex);
  return state().open;
}

std::shared_ptr<FacebookShareDialog> FacebookShareControls::lastShown() {
  std::lock_guard lock(state().mutex);
  return state().last;
}

// Open dialogs are dropped without callbacks. Answers already posted to the main queue still run,
// but find their dialog closed and do nothing.
void FacebookShareControls::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().scripted.clear();
  state().open.clear();
  state().last.reset();
}

}  // namespace platform::services
