// VirnelLoginKit: sharing. The share page (GameUI), the stored share ids,
// and the three Facebook shares through the Facebook sharing client, whose
// dialog answers the facade's sharing delegate: the answer block is chosen
// by whether the shared content has a link address, and a native dialog
// that fails with code 202 is shown once more in the browser.
#include <memory>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/services/facebook_share.h"
#include "sdk/core/facade/game_ui.h"
#include "sdk/core/facade/virnel_login_kit_state.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {
namespace {

namespace fb = platform::services;

// Only this code on a native dialog triggers the browser retry in sharerDidFail.
constexpr long long kNativeUnavailableCode = 202;

// An absent or empty tag gives no hashtag. Only the first character is checked: "sale" becomes
// "#sale", while "#sale" and "##x" stay as they are.
std::optional<std::string> hashtagFor(const std::optional<std::string>& tag) {
  if (!tag || tag->empty()) return std::nullopt;
  return tag->front() == '#' ? *tag : "#" + *tag;
}

}  // namespace

// The facade singleton's role as the dialogs' delegate.
class ShareDialogAnswers : public fb::FacebookSharingDelegate {
 public:
  static std::shared_ptr<ShareDialogAnswers> shared() {
    // The shared_ptr is allocated once and never freed, so this one delegate outlives every
    // dialog. All dialogs share it, so it holds no per-dialog state.
    static auto* instance = new std::shared_ptr<ShareDialogAnswers>(new ShareDialogAnswers());
    return *instance;
  }

  void sharerDidComplete(fb::FacebookShareDialog& sharer, const platform::Dictionary&) override {
    // Result codes: 0 complete, 1 failure with the error text, 2 cancelled. A null block is
    // skipped.
    if (auto block = blockFor(sharer)) block(platform::Value(), 0);
  }

  void sharerDidFail(fb::FacebookShareDialog& sharer,
                     const fb::FacebookShareError& error) override {
    // After switching to Browser the mode is no longer Native, so a second failure goes to the
    // block; the retry happens at most once per dialog.
    if (sharer.mode() == fb::FacebookShareDialogMode::Native &&
        error.code == kNativeUnavailableCode) {
      sharer.setMode(fb::FacebookShareDialogMode::Browser);
      sharer.show();
      // No answer is sent now; the browser dialog's own callbacks deliver it.
      return;
    }
    if (auto block = blockFor(sharer)) block(platform::Value(error.description()), 1);
  }

  void sharerDidCancel(fb::FacebookShareDialog& sharer) override {
    if (auto block = blockFor(sharer)) block(platform::Value(), 2);
  }

  // The answer block for the dialog's content: the link share's when the
  // content has a link address, the photo shares' otherwise.
  static VirnelLoginKit::ShareCompletion blockFor(const fb::FacebookShareDialog& sharer) {
    const auto& url = sharer.content().contentURL;
    // Only fbShareUrl sets contentURL, so photo shares answer through completeResults. An
    // fbShareUrl with an empty url also answers through the photo block.
    return VirnelLoginKit::shareBlock(url && !url->empty());
  }
};

namespace {

void presentShare(fb::FacebookShareContent content) {
  // The dialog is presented from the overlay's root controller, which may be null when there is no
  // window.
  auto dialog = fb::FacebookShareDialog::make(HandOvers::overlay().currentRootViewController(),
                                              std::move(content), ShareDialogAnswers::shared());
  // Every share starts native, so the code-202 browser fallback can apply.
  dialog->setMode(fb::FacebookShareDialogMode::Native);
  dialog->show();
}

}  // namespace

VirnelLoginKit::ShareCompletion VirnelLoginKit::shareBlock(bool link) {
  auto& kit = defaultManager();
  // Read under the kit's mutex and returned by value, so the caller runs its copy outside the
  // lock.
  std::lock_guard lock(kit.mutex_);
  return link ? kit.state().urlCompleteResults : kit.state().completeResults;
}

// Each share replaces the block of its kind before its dialog opens. A second photo share started
// before the first answers sends the first one's answer to the second's block.
void VirnelLoginKit::setShareBlock(bool link, ShareCompletion block) {
  auto& kit = defaultManager();
  std::lock_guard lock(kit.mutex_);
  (link ? kit.state().urlCompleteResults : kit.state().completeResults) = std::move(block);
}

void VirnelLoginKit::shareWith(const std::optional<std::string>& serverId,
                               const std::optional<std::string>& roleId) {
  GameUI::defaultInstance().sharePageWith(serverId, roleId);
}

void VirnelLoginKit::setFBShareServerId(const std::string& serverId, const std::string& roleId) {
  auto& tool = DataTool::sharedInstance();
  // These ids are stored in DataTool for the share page; none of the Facebook shares below reads
  // them.
  tool.setHaldenServerId(serverId);
  tool.setHaldenRoleId(roleId);
}

void VirnelLoginKit::fbSharePhoto(std::shared_ptr<const platform::ui::Image> image,
                                  const std::optional<std::string>& caption,
                                  const std::optional<std::string>& tag,
                                  ShareCompletion completeWithResults) {
  // With no image, this logs and returns before a block is stored, so completeWithResults is never
  // called.
  if (!image) {
    platform::logLine("image not an image,Make sure the parameter image is an image");
    return;
  }
  setShareBlock(false, std::move(completeWithResults));
  fb::FacebookSharePhoto photo;
  photo.image = std::move(image);
  photo.userGenerated = true;
  photo.caption = caption;
  fb::FacebookShareContent content;
  content.photos.push_back(std::move(photo));
  content.hashtag = hashtagFor(tag);
  presentShare(std::move(content));
}

void VirnelLoginKit::fbShareUrlPhoto(const std::optional<std::string>& imageUrl,
                                     const std::optional<std::string>& caption,
                                     const std::optional<std::string>& tag,
                                     ShareCompletion completeWithResults) {
  if (!imageUrl || imageUrl->empty() || imageUrl->rfind("http", 0) != 0) {
    platform::logLine(
        "imageUrl not an string or imageUrl length == 0,Make sure the parameter imageUrl is a "
        "valid");
    return;
  }
  setShareBlock(false, std::move(completeWithResults));
  fb::FacebookSharePhoto photo;
  photo.imageURL = *imageUrl;
  photo.userGenerated = true;
  photo.caption = caption;
  fb::FacebookShareContent content;
  content.photos.push_back(std::move(photo));
  content.hashtag = hashtagFor(tag);
  presentShare(std::move(content));
}

void VirnelLoginKit::fbShareUrl(const std::string& url, const std::optional<std::string>& quote,
                                const std::optional<std::string>& tag,
                                ShareCompletion completeWithResults) {
  // The url is not checked; the link block is stored before the dialog opens.
  setShareBlock(true, std::move(completeWithResults));
  fb::FacebookShareContent content;
  content.contentURL = url;
  // An empty quote leaves the content's quote unset.
  if (quote && !quote->empty()) content.quote = quote;
  content.hashtag = hashtagFor(tag);
  presentShare(std::move(content));
}

}  // namespace sdk
