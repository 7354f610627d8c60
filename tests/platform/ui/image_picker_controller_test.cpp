// The picker stand-in: which sources this machine has, a picker's screen,
// its pick and cancel answers (told once, to a delegate held weakly), and
// answers scripted ahead that a picker gives when it appears.
#include "platform/ui/navigation/image_picker_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

using Source = ImagePickerSourceType;

// The delegate records each answer as a string and keeps the picked image. It dismisses the picker
// the way an app's delegate would, so the host's presented controller becomes null once the
// animation has run.
class RecordingDelegate : public ImagePickerControllerDelegate {
 public:
  void imagePickerController(ImagePickerController& picker,
                             const ImagePickerMediaInfo& info) override {
    // The tests expect "public.image" as the media type of a picked photo.
    answers.push_back("picked " + info.mediaType);
    image = info.originalImage;
    picker.dismissViewControllerAnimated(true);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    answers.push_back("cancelled");
    picker.dismissViewControllerAnimated(true);
  }
  std::vector<std::string> answers;
  std::shared_ptr<Image> image;
};

// Every test presents pickers over `host`, the root controller of a key window that fills the main
// screen.
class ImagePickerControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ImagePickerControls is static state shared by all tests. Resetting it in both SetUp and
    // TearDown keeps availability settings, library photos and scripted answers from reaching the
    // next test.
    ImagePickerControls::resetForTesting();
    window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    sim.runUntilIdle();
  }
  void TearDown() override { ImagePickerControls::resetForTesting(); }

  // A picker of `source` shown over the host, animation done.
  Ref<ImagePickerController> show(Source source = Source::PhotoLibrary) {
    // After presenting, the helper advances the clock by 0.3 s. The scripted-answers test shows
    // that a picker only counts as appeared at 0.30 s, not at 0.29 s.
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(delegate);
    host->presentViewController(picker, true);
    sim.advance(0.3);
    return picker;
  }

  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  Ref<ViewController> host = std::make_shared<ViewController>();
  Ref<Window> window;
  // The fixture holds the only shared_ptr to the delegate. Since the picker holds it weakly,
  // resetting this pointer leaves the picker with no delegate.
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<Image> photo = Image::solidColor({30, 20}, Color::blue());
};

// For each source, the test resets the controls, checks the default availability, sets the
// opposite and checks that the answer flips.
TEST_F(ImagePickerControllerTest, LibraryIsThereCameraOnlyWhenSet) {
  struct Case {
    Source source;
    bool byDefault;
  };
  for (const Case& c : {Case{Source::PhotoLibrary, true}, Case{Source::SavedPhotosAlbum, true},
                        Case{Source::Camera, false}}) {
    SCOPED_TRACE(static_cast<int>(c.source));
    ImagePickerControls::resetForTesting();
    EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(c.source), c.byDefault);
    ImagePickerControls::setSourceTypeAvailable(c.source, !c.byDefault);
    EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(c.source), !c.byDefault);
  }
}

// The camera is off by default, so it has to be made available before it is shown. After the
// cancel, the clock is advanced so that the dismissal finishes before the library picker is
// presented on the same host.
TEST_F(ImagePickerControllerTest, ScreenShowsTheSourceAndCancel) {
  ImagePickerControls::setSourceTypeAvailable(Source::Camera, true);
  auto camera = show(Source::Camera);
  EXPECT_EQ(camera->className(), "UIImagePickerController");
  EXPECT_EQ(camera->titleLabel()->text(), "Camera");
  EXPECT_EQ(camera->chooseButton(), nullptr) << "no library photo set";
  EXPECT_EQ(ImagePickerControls::lastShown(), camera);
  camera->cancel();
  sim.advance(0.3);
  auto library = show(Source::PhotoLibrary);
  EXPECT_EQ(library->titleLabel()->text(), "Photos");
  EXPECT_NE(sim.findByText("Photos"), nullptr);
}

// Once the cancel is told, the later pick and cancel are ignored, so the answer list stays at one
// entry. The delegate's dismissal then clears the host.
TEST_F(ImagePickerControllerTest, CancelButtonTellsTheDelegateOnce) {
  auto picker = show();
  ASSERT_TRUE(sim.tap(*picker->cancelButton()));
  EXPECT_EQ(delegate->answers, std::vector<std::string>{"cancelled"});
  EXPECT_TRUE(picker->hasAnswered());
  picker->pickImage(photo);  // too late: the picker has answered
  picker->cancel();
  EXPECT_EQ(delegate->answers.size(), 1u);
  sim.advance(0.3);
  EXPECT_EQ(host->presentedViewController(), nullptr);
}

// The choose button appears only when a library photo was set before the picker was shown.
TEST_F(ImagePickerControllerTest, ChooseButtonPicksTheLibraryPhoto) {
  ImagePickerControls::setLibraryPhoto(photo);
  auto picker = show();
  ASSERT_NE(picker->chooseButton(), nullptr);
  ASSERT_TRUE(sim.tap(*picker->chooseButton()));
  EXPECT_EQ(delegate->answers, std::vector<std::string>{"picked public.image"});
  EXPECT_EQ(delegate->image, photo);
  sim.advance(0.3);
  EXPECT_EQ(host->presentedViewController(), nullptr);
}

// Scripted answers are used first in, first out, one for each picker that appears. The first
// picker is presented by hand to check the timing: nothing is answered at 0.29 s, and the pick is
// answered at 0.30 s. After another 0.3 s for the dismissal, the second picker takes the cancel.
// The third picker finds no script left and stays open without an answer.
TEST_F(ImagePickerControllerTest, ScriptedAnswersComeInOrderWhenPickersAppear) {
  ImagePickerControls::scriptPick(photo);
  ImagePickerControls::scriptCancel();
  auto first = std::make_shared<ImagePickerController>();
  first->setDelegate(delegate);
  host->presentViewController(first, true);
  sim.advance(0.29);
  EXPECT_TRUE(delegate->answers.empty()) << "not before the picker has appeared";
  sim.advance(0.01);
  EXPECT_EQ(delegate->answers, std::vector<std::string>{"picked public.image"});
  EXPECT_EQ(delegate->image, photo);
  sim.advance(0.3);
  show();
  EXPECT_EQ(delegate->answers, (std::vector<std::string>{"picked public.image", "cancelled"}));
  sim.advance(0.3);
  auto third = show();
  EXPECT_EQ(delegate->answers.size(), 2u) << "no script left: the picker waits";
  EXPECT_FALSE(third->hasAnswered());
}

// With the delegate gone, the pick still marks the picker as answered, but no one receives it.
TEST_F(ImagePickerControllerTest, GoneDelegateHearsNothing) {
  auto picker = show();
  delegate.reset();
  picker->pickImage(photo);
  EXPECT_TRUE(picker->hasAnswered());
}

}  // namespace
}  // namespace platform::ui
