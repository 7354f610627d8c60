// The photo road: the picker over a screen, its pick and cancel answers, the
// crop view it leads to and what the delegate hears (only the messages it
// answers), and the error boxes of a missing camera or photo library.
#include "sdk/ui/image_head_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/ui/navigation/image_picker_controller.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/simulator/view_query.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "resource_bundle_fixture.h"
#include "sdk/ui/image_clip_view.h"
#include "tests/support/game_stand_in.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using Source = ui::ImagePickerSourceType;

// A screen that answers every message of the photo road and records them.
class PhotoScreen : public ui::ViewController,
                    public ImageGetedBeginEdit,
                    public ImageGetedPicked,
                    public ImageGetedCancel {
 public:
  // Recorded as soon as a photo is picked, while the picker is still up; the album test checks it
  // straight after pickImage and before the picker has gone.
  void beginEditImage() override { heard.push_back("beginEditImage"); }
  // The image is written as its size or as "nil" so a whole run of messages can be compared as
  // strings; the crop view's back button hands over nil.
  void imagePickermage(const std::shared_ptr<ui::Image>& image) override {
    heard.push_back(image ? "imagePickermage " + describe(image->size()) : "imagePickermage nil");
  }
  void imagePickermageCancel() override { heard.push_back("imagePickermageCancel"); }
  std::vector<std::string> heard;
};

// A screen that answers none of them.
class PlainScreen : public ui::ViewController {};

// Each test starts with the picker controls reset and the simulator launched on a game whose
// screen is the fixture's screen. ImageHeadTools is one shared instance, so its root view is
// cleared after each test to keep one test's screen out of the next.
class ImageHeadToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::useShippedMainBundle();
    // Reset before launching so scripted picks, cancels or source availability from an earlier
    // test do not act here.
    ui::ImagePickerControls::resetForTesting();
    ASSERT_TRUE(sim.launch(game));
  }
  void TearDown() override {
    tools.setRootView(nullptr);
    ui::ImagePickerControls::resetForTesting();
  }

  // The crop view laid over the screen, if any.
  ImageClipView* clipView() const {
    // Only the screen view's direct subviews are searched, and the first ImageClipView found is
    // returned.
    for (const auto& v : screen->view().subviews()) {
      if (auto* clip = dynamic_cast<ImageClipView*>(v.get())) return clip;
    }
    return nullptr;
  }
  ui::ImagePickerController* picker() const {
    // Null when nothing is presented or when what is presented is not a picker, for instance an
    // error box.
    return dynamic_cast<ui::ImagePickerController*>(screen->presentedViewController());
  }

  ImageHeadTools& tools = ImageHeadTools::sharedInstance();
  std::shared_ptr<PhotoScreen> screen = std::make_shared<PhotoScreen>();
  std::shared_ptr<test_support::GameStandIn> game =
      std::make_shared<test_support::GameStandIn>([this] { return screen; });
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};
  std::shared_ptr<ui::Image> photo = ui::Image::solidColor({300, 200}, ui::Color::red());
};

TEST_F(ImageHeadToolsTest, AlbumPickLeadsToTheCropViewAndOkHandsOverTheCrop) {
  tools.openAlbum(screen);
  EXPECT_EQ(tools.rootView(), screen);
  EXPECT_EQ(tools.delegate(), screen);
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->sourceType(), Source::PhotoLibrary);
  EXPECT_EQ(picker()->delegate().get(), &tools);
  // Waiting lets the presentation finish before the pick is made.
  sim.advance(0.3);  // the picker has appeared

  picker()->pickImage(photo);
  EXPECT_EQ(screen->heard, std::vector<std::string>{"beginEditImage"});
  // Lets the picker's dismissal run to its end before the crop view is looked for.
  sim.runUntilIdle();
  EXPECT_EQ(screen->presentedViewController(), nullptr) << "the picker went";
  ImageClipView* clip = clipView();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->image(), photo);
  EXPECT_EQ(clip->clipType(), ImageClipView::kClipCircle);
  EXPECT_EQ(clip->frame(), ui::Screen::mainScreen().bounds());

  // Ok hands over the crop, 225 by 225 and not the 300 by 200 photo, and then the crop view hides
  // itself within half a second.
  ASSERT_TRUE(sim.tap(clip->okButton()));
  EXPECT_EQ(screen->heard,
            (std::vector<std::string>{"beginEditImage", "imagePickermage (225,225)"}));
  sim.advance(0.5);
  EXPECT_TRUE(clip->isHidden());
}

TEST_F(ImageHeadToolsTest, BackInTheCropViewHandsOverNothing) {
  // The scripted pick makes the picker pick this photo on its own once it has appeared, so no
  // explicit pickImage is needed.
  ui::ImagePickerControls::scriptPick(photo);
  tools.openAlbum(screen);
  sim.advance(0.3);  // appears and gives the scripted photo
  ASSERT_NE(clipView(), nullptr);
  ASSERT_TRUE(sim.tap(clipView()->backButton()));
  EXPECT_EQ(screen->heard, (std::vector<std::string>{"beginEditImage", "imagePickermage nil"}));
}

TEST_F(ImageHeadToolsTest, CancelledPickerClosesWithoutACropView) {
  // Camera availability is set on so that openCamera presents a picker and not the missing-camera
  // box.
  ui::ImagePickerControls::setSourceTypeAvailable(Source::Camera, true);
  ui::ImagePickerControls::scriptCancel();
  tools.openCamera(screen);
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->sourceType(), Source::Camera);
  sim.advance(0.3);
  EXPECT_EQ(screen->heard, std::vector<std::string>{"imagePickermageCancel"});
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_EQ(clipView(), nullptr);
}

TEST_F(ImageHeadToolsTest, SourceTypesAndMissingSources) {
  struct Case {
    const char* name;
    bool camera;
    bool library;
    // The raw value handed to openLib: the rows show 0 giving the photo library, 1 the camera, and
    // 2 giving neither a picker nor an error box.
    long long sourceType;
    bool picker;
    const char* errorText;  // null: no error box
  };
  const Case cases[] = {
      {"no camera", false, true, 1, false, "Please turn on camera"},
      {"no library", true, false, 0, false, "Please open album permissions"},
      {"camera", true, false, 1, true, nullptr},
      {"library", false, true, 0, true, nullptr},
      {"unknown source", true, true, 2, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ImagePickerControls::setSourceTypeAvailable(Source::Camera, c.camera);
    ui::ImagePickerControls::setSourceTypeAvailable(Source::PhotoLibrary, c.library);
    // Cleared on each pass so the next check proves openLib sets the root view every time, even
    // when it shows an error box or nothing.
    tools.setRootView(nullptr);
    tools.openLib(screen, c.sourceType);
    EXPECT_EQ(tools.rootView(), screen);
    EXPECT_EQ(picker() != nullptr, c.picker);
    sim.runUntilIdle();
    // Both texts are checked in every row, so a wrong box fails as surely as a missing one.
    for (const char* text : {"Please turn on camera", "Please open album permissions"}) {
      const bool shown = c.errorText && std::string(c.errorText) == text;
      EXPECT_EQ(sim.findByText(text) != nullptr, shown) << text;
    }
    // Cancelling the picker leaves nothing presented when the next row starts.
    if (picker()) {
      picker()->cancel();
    }
    sim.advance(2);  // the picker and any error box have gone
    EXPECT_EQ(screen->presentedViewController(), nullptr);
  }
}

TEST_F(ImageHeadToolsTest, OpenLibKeepsTheDelegateAndSilentDelegatesHearNothing) {
  auto plain = std::make_shared<PlainScreen>();
  tools.setDelegate(screen);
  ui::ImagePickerControls::scriptPick(photo);
  // The root view passed here is the same screen that was already set as delegate.
  tools.openLib(screen, 0);  // the delegate stays the screen
  sim.advance(0.3);
  EXPECT_EQ(screen->heard, std::vector<std::string>{"beginEditImage"});
  // Removing the first crop view keeps clipView() from finding it instead of the next one.
  clipView()->removeFromSuperview();

  // A delegate that answers nothing: the road runs through all the same.
  tools.setDelegate(plain);
  ui::ImagePickerControls::scriptPick(photo);
  tools.openLib(screen, 0);
  sim.advance(0.3);
  ASSERT_NE(clipView(), nullptr);
  // Calls the ok handler directly rather than tapping the button.
  clipView()->sureAction();
  ui::ImagePickerControls::scriptCancel();
  tools.openLib(screen, 0);
  sim.advance(0.6);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  // The plain delegate took the pick, the ok and the cancel; the screen, still the root view,
  // heard only its first message, so openLib did not make it the delegate again.
  EXPECT_EQ(screen->heard, std::vector<std::string>{"beginEditImage"});
}

// The only owner of the delegate is dropped before the road starts; the pick and the ok then reach
// no one and nothing crashes, and the root-view screen hears nothing either.
TEST_F(ImageHeadToolsTest, GoneDelegateHearsNothing) {
  auto plain = std::make_shared<PhotoScreen>();
  tools.setDelegate(plain);
  plain.reset();
  ui::ImagePickerControls::scriptPick(photo);
  tools.openLib(screen, 0);
  sim.advance(0.3);
  ASSERT_NE(clipView(), nullptr);
  clipView()->sureAction();
  EXPECT_TRUE(screen->heard.empty());
}

TEST_F(ImageHeadToolsTest, PictureOfThePickerOverTheScreen) {
  // A real text measurer is installed so the picker's text is drawn in the picture; it is removed
  // again at the end.
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  ui::ImagePickerControls::setLibraryPhoto(photo);
  tools.openAlbum(screen);
  sim.advance(0.3);
  const auto picture =
      platform::render::Renderer{platform::render::RenderOptions{2}}.renderScreen();
  const auto path = std::filesystem::path(SDK_ARTIFACTS_DIR) / "image-picker-photos.png";
  EXPECT_TRUE(picture.writePNG(path)) << path;
  ASSERT_NE(picker(), nullptr);
  EXPECT_NE(picker()->chooseButton(), nullptr);
  ui::TextMeasurer::install(nullptr);
}

}  // namespace
}  // namespace sdk
