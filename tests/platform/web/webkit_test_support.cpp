#include "webkit_test_support.h"

#include <chrono>
#include <cstring>
#include <set>

#include "platform/crypto/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/web/webkit_engine.h"

namespace webkit_test {

std::string startEngine() {
  return platform::web::WebKitEngine::start();
}

bool pumpUntil(const std::function<bool()>& done) {
  return platform::Scheduler::shared().pumpUntil(done, std::chrono::seconds(15));
}

std::string taskCentrePath() {
  const std::string uid = "1001";
  const std::string ts = "1700000000";
  const std::string code = "P001";
  return "/account/v1/public/user-center/redirect?productCode=" + code + "&ts=" + ts +
         "&userID=" + uid +
         "&token=" + platform::crypto::md5Hex("userId=" + uid + "&ts=" + ts + "&" + code) +
         "&redirectType=reward";
}

namespace {

std::uint32_t pixelAt(const platform::web::WebSnapshot& picture, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, picture.pixels.data() + static_cast<std::size_t>(y) * picture.stride + x * 4,
              4);
  return pixel;
}

}  // namespace

std::size_t distinctColours(const platform::web::WebSnapshot& picture) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < picture.height; y += 3) {
    for (int x = 0; x < picture.width; x += 3) colours.insert(pixelAt(picture, x, y));
  }
  return colours.size();
}

int alphaAt(const platform::web::WebSnapshot& picture, int x, int y) {
  return static_cast<int>(pixelAt(picture, x, y) >> 24);
}

}  // namespace webkit_test
