// Helpers of the PNG snapshots of the alerts and boxes: a 375 x 667 phone
// whose game shows a plain coloured screen, Pango text metrics (what the
// renderer draws with), the texts of one language, and where the PNGs go.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "overlay_test_support.h"
#include "platform/render/renderer.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/ui/localized_language.h"

namespace sdk::ui_test {

// ${build}/artifacts, where the tests leave PNGs for people to look at.
inline std::filesystem::path artifactsDir() {
  return SDK_ARTIFACTS_DIR;
}

// The languages of the snapshots: English, one CJK language and German (long
// words).
inline const char* const kSnapshotLanguages[] = {"en", "zh-Hans-CN", "de"};

class SnapshotTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    platform::ui::TextMeasurer::install(std::make_shared<platform::ui::PangoTextMeasurer>());
    allowEveryOrientation();
    ASSERT_TRUE(sim.launch(game));
    game->screen->view().setBackgroundColor(platform::ui::Color::rgb255(64, 112, 96));
    game->screen->button->setBackgroundColor(platform::ui::Color::rgb255(230, 180, 60));
    sim.runUntilIdle();
    texts.setCurrentLang(GetParam());
  }
  void TearDown() override { platform::ui::TextMeasurer::install(nullptr); }

  // The text of the snapshot's language.
  std::string text(const std::string& english) const { return texts.local(english); }
  // "alert-one-button-en.png", "box-wait-zh.png" ...
  std::filesystem::path pngPath(const std::string& what) const {
    return artifactsDir() / (what + "-" + texts.currentTable() + ".png");
  }
  // Renders the screen as it stands into the PNG.
  platform::render::RenderedImage snapshot(const std::string& what) {
    sim.runUntilIdle();
    const auto image = renderer.renderScreen();
    EXPECT_EQ(image.width(), 750);
    EXPECT_EQ(image.height(), 1334);
    EXPECT_TRUE(image.writePNG(pngPath(what))) << pngPath(what);
    return image;
  }

  platform::ui::Simulator sim{platform::ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<Game> game = std::make_shared<Game>();
  LocalizedLanguage texts;
  platform::render::Renderer renderer{platform::render::RenderOptions{2}};
};

// Distance between two colours (sum of channel differences).
inline double colourDistance(const platform::ui::Color& a, const platform::ui::Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The colour at a point (in points) of a picture rendered at scale 2.
inline platform::ui::Color at(const platform::render::RenderedImage& image, platform::ui::Point p) {
  return image.pixel(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
}

}  // namespace sdk::ui_test
