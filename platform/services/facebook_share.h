// Recording stand-in for the Facebook sharing client: photos (from an image
// or an image address), photo and link content with an optional hashtag, and
// the share dialog with its mode. A shown dialog answers its delegate when
// told to: completed, failed with an error code, or cancelled. Answers can
// be scripted ahead (FacebookShareControls::scriptAnswer), and are then
// given on the main queue right after show(); otherwise a test (or the demo)
// answers the dialog itself. Each show is recorded in the shared CallLog
// (client "Facebook", op "showShareDialog"). Nothing is sent anywhere.
// Thread-safe; the SDK shows dialogs on the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace platform::ui {
class Image;
class ViewController;
}  // namespace platform::ui

namespace platform::services {

struct FacebookSharePhoto {
  std::shared_ptr<const ui::Image> image;  // null for a photo made from an address
  std::string imageURL;                    // "" for a photo made from an image
  bool userGenerated = false;
  std::optional<std::string> caption;
};

// Photo content holds photos; link content a content address and a quote.
struct FacebookShareContent {
  std::vector<FacebookSharePhoto> photos;
  std::optional<std::string> contentURL;
  std::optional<std::string> quote;
  std::optional<std::string> hashtag;
};

struct FacebookShareError {
  long long code = 0;
  std::string message;
  std::string description() const;
};

enum class FacebookShareDialogMode {
  Automatic = 0,
  Native = 1,
  ShareSheet = 2,
  Browser = 3,
  Web = 4,
  FeedBrowser = 5,
  FeedWeb = 6
};

class FacebookShareDialog;

class FacebookSharingDelegate {
 public:
  virtual ~FacebookSharingDelegate() = default;
  virtual void sharerDidComplete(FacebookShareDialog& sharer, const Dictionary& results) = 0;
  virtual void sharerDidFail(FacebookShareDialog& sharer, const FacebookShareError& error) = 0;
  virtual void sharerDidCancel(FacebookShareDialog& sharer) = 0;
};

class FacebookShareDialog : public std::enable_shared_from_this<FacebookShareDialog> {
 public:
  // dialogWithViewController:withContent:delegate: (the delegate is held weakly).
  static std::shared_ptr<FacebookShareDialog> make(std::weak_ptr<ui::ViewController> from,
                                                   FacebookShareContent content,
                                                   std::weak_ptr<FacebookSharingDelegate> delegate);

  FacebookShareDialogMode mode() const;
  void setMode(FacebookShareDialogMode mode);
  const FacebookShareContent& content() const { return content_; }
  std::shared_ptr<ui::ViewController> fromViewController() const { return from_.lock(); }
  // Shows the dialog (recorded); it stays alive until it has answered.
  bool show();
  int showCount() const;

  // The user's answer, delivered to the delegate on the calling thread.
  void complete(const Dictionary& results = {});
  void fail(long long code, const std::string& message = {});
  void cancel();

  FacebookShareDialog(std::weak_ptr<ui::ViewController> from, FacebookShareContent content,
                      std::weak_ptr<FacebookSharingDelegate> delegate);

 private:
  std::weak_ptr<ui::ViewController> from_;
  const FacebookShareContent content_;
  std::weak_ptr<FacebookSharingDelegate> delegate_;
  mutable std::mutex mutex_;
  FacebookShareDialogMode mode_ = FacebookShareDialogMode::Automatic;
  int shows_ = 0;
};

class FacebookShareControls {
 public:
  enum class Answer { Complete, Fail, Cancel };
  // The answer the next shown dialog gives (queued in order), on the main
  // queue after show(); `code` is the error code of a failure.
  static void scriptAnswer(Answer answer, long long code = 0);
  // Dialogs shown and not yet answered, oldest first.
  static std::vector<std::shared_ptr<FacebookShareDialog>> openDialogs();
  // The dialog shown last (answered or not), or null.
  static std::shared_ptr<FacebookShareDialog> lastShown();
  static void resetForTesting();
};

}  // namespace platform::services
