// The layering of the tree, read from every #include line: each folder may
// include only the layers below it. Headers are included from the repository
// root, so include directories cannot enforce this; this test does.
//   platform/*   nothing of sdk/, dev_service/, host_app/; and only its own
//                folder or one below it, in the order
//                foundation < crypto < security < app < services < storekit
//                < ui < widgets < web < render (a new folder joins the order)
//   dev_service  nothing of sdk/ or platform/
//   sdk/core     no UI layer or screen (sdk/ui, sdk/purchases,
//                sdk/account_screens, sdk/user_center, platform/ui,
//                platform/web, platform/widgets, platform/render); this holds
//                for each of its folders (facade, manager, net, session,
//                config, events, hand_overs, support)
//   sdk/include  nothing of sdk/ but sdk/include (platform/ is allowed)
//   sdk/ui       no purchase flow or screen
//   sdk/purchases no screen (sdk/account_screens, sdk/user_center)
//   screens      account_screens and user_center not each other (they
//                create each other by name)
//   sdk/wiring   (the one place that installs every layer) anything of sdk/
//   no sdk layer but sdk/include includes sdk/wiring
//   host_app     of sdk/, only sdk/include
// The view toolkit's folders (platform/ui/views, layout, text, navigation,
// simulator, graphics, scene) are one layer: they use each other.
// The tests and benchmarks are not checked.
// The platform headers installed with the public headers are declared in
// sdk/include/platform_headers.txt: "public" ones are exactly what
// sdk/include reaches through its #include lines, "run" ones what a game
// needs beyond them, "desktop_shell" ones what it needs to show the SDK's
// screens in a desktop window (a component of its own); what any of them
// includes is installed with them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  std::string_view from;                        // folder of the including file
  std::vector<std::string_view> forbidden;      // include prefixes it may not use
  std::vector<std::string_view> allowedAnyway;  // exceptions among them
};

const std::vector<Rule>& rules() {
  static const std::vector<Rule> table = {
      {"platform/", {"sdk/", "dev_service/", "host_app/"}, {}},
      {"dev_service/", {"sdk/", "platform/", "host_app/"}, {}},
      {"sdk/core/",
       {"sdk/ui/", "sdk/purchases/", "sdk/account_screens/", "sdk/user_center/", "sdk/wiring/",
        "platform/ui/", "platform/web/", "platform/widgets/", "platform/render/", "host_app/"},
       {}},
      {"sdk/include/", {"sdk/", "host_app/", "dev_service/"}, {"sdk/include/"}},
      {"sdk/ui/",
       {"sdk/purchases/", "sdk/account_screens/", "sdk/user_center/", "sdk/wiring/", "host_app/"},
       {}},
      {"sdk/purchases/",
       {"sdk/account_screens/", "sdk/user_center/", "sdk/wiring/", "host_app/"},
       {}},
      {"sdk/account_screens/", {"sdk/user_center/", "sdk/wiring/", "host_app/"}, {}},
      {"sdk/user_center/", {"sdk/account_screens/", "sdk/wiring/", "host_app/"}, {}},
      {"sdk/wiring/", {"host_app/"}, {}},
      {"host_app/", {"sdk/"}, {"sdk/include/"}},
  };
  return table;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The platform folders, bottom up: each may include its own folder and the
// ones before it.
constexpr std::string_view kPlatformOrder[] = {"foundation", "crypto",   "security", "app",
                                               "services",   "storekit", "ui",       "widgets",
                                               "web",        "render"};

// "ui" of "platform/ui/views/view.h"; nothing outside platform/.
std::optional<std::string_view> platformFolder(std::string_view path) {
  constexpr std::string_view kPlatform = "platform/";
  if (!startsWith(path, kPlatform)) return std::nullopt;
  path.remove_prefix(kPlatform.size());
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return path.substr(0, slash);
}

// Position of a platform folder in kPlatformOrder; nothing for a folder the
// order does not name.
std::optional<std::size_t> platformRank(std::string_view folder) {
  for (std::size_t i = 0; i < std::size(kPlatformOrder); ++i) {
    if (kPlatformOrder[i] == folder) return i;
  }
  return std::nullopt;
}

// The breach of the platform order by `file` including `included`, or nothing.
std::optional<std::string> platformOrderBreach(std::string_view file, std::string_view included) {
  const auto from = platformFolder(file);
  const auto to = platformFolder(included);
  if (!from || !to) return std::nullopt;
  const auto fromRank = platformRank(*from);
  const auto toRank = platformRank(*to);
  if (!fromRank) return "platform/" + std::string(*from) + " is not in the platform order";
  if (!toRank) return "platform/" + std::string(*to) + " is not in the platform order";
  if (*toRank <= *fromRank) return std::nullopt;
  return "platform/" + std::string(*from) + " may not include platform/" + std::string(*to) +
         " (a higher platform layer)";
}

// The rule text a file at `file` (relative to the root) breaks by including
// `included`, or nothing.
std::optional<std::string> breach(std::string_view file, std::string_view included) {
  if (auto upward = platformOrderBreach(file, included)) return upward;
  for (const Rule& rule : rules()) {
    if (!startsWith(file, rule.from)) continue;
    for (std::string_view prefix : rule.forbidden) {
      if (!startsWith(included, prefix)) continue;
      bool allowed = false;
      for (std::string_view exception : rule.allowedAnyway) {
        allowed = allowed || startsWith(included, exception);
      }
      if (!allowed) return std::string(rule.from) + " may not include " + std::string(prefix);
    }
  }
  return std::nullopt;
}

TEST(IncludeLayers, RulesTable) {
  const struct {
    const char* file;
    const char* included;
    bool breaks;
  } cases[] = {
      {"platform/ui/views/view.cpp", "platform/foundation/value.h", false},
      {"platform/ui/views/view.cpp", "sdk/core/session/user.h", true},
      {"platform/foundation/url.cpp", "dev_service/dev_service.h", true},
      {"dev_service/store.cpp", "platform/foundation/json.h", true},
      {"dev_service/store.cpp", "dev_service/store.h", false},
      {"sdk/core/session/user.cpp", "platform/foundation/value.h", false},
      {"sdk/core/session/user.cpp", "sdk/include/virnel_login_kit.h", false},
      {"sdk/core/session/user.cpp", "sdk/ui/orvels_window.h", true},
      {"sdk/core/session/user.cpp", "sdk/wiring/sdk_launch_wiring.h", true},
      {"sdk/account_screens/login_view_controller.cpp", "sdk/ui/sdk_screens.h", false},
      {"sdk/account_screens/login_view_controller.cpp", "sdk/user_center/center.h", true},
      {"sdk/wiring/sdk_launch_wiring.cpp", "sdk/user_center/center.h", false},
      {"sdk/core/session/user.cpp", "sdk/account_screens/login_view.h", true},
      {"sdk/core/session/user.cpp", "platform/widgets/progress_hud.h", true},
      {"sdk/core/session/user.cpp", "platform/render/renderer.h", true},
      {"sdk/include/virnel_login_kit.h", "platform/app/application.h", false},
      {"sdk/include/virnel_login_kit.h", "sdk/core/session/user.h", true},
      {"sdk/ui/orvels_window.cpp", "sdk/core/session/user.h", false},
      {"sdk/ui/orvels_window.cpp", "sdk/user_center/center.h", true},
      {"sdk/purchases/receipt_history.cpp", "sdk/core/session/data_cipher.h", false},
      {"sdk/purchases/receipt_history.cpp", "sdk/ui/orvels_window.h", false},
      {"sdk/purchases/receipt_history.cpp", "sdk/account_screens/login_view.h", true},
      {"sdk/purchases/receipt_history.cpp", "sdk/user_center/center.h", true},
      {"host_app/demo_main.cpp", "sdk/include/virnel_login_kit.h", false},
      {"host_app/demo_main.cpp", "sdk/core/manager/pelnor_manager.h", true},
      {"host_app/demo_main.cpp", "dev_service/dev_service.h", false},
      {"sdk/core/net/request_codec.cpp", "sdk/core/session/data_cipher.h", false},
      {"sdk/core/facade/virnel_login_kit.cpp", "platform/ui/graphics/image.h", true},
      {"sdk/core/hand_overs/hand_overs.cpp", "sdk/ui/orvels_window.h", true},
      // The platform order: down and sideways within a folder pass, up fails.
      {"platform/foundation/url.cpp", "platform/foundation/value.h", false},
      {"platform/foundation/url.cpp", "platform/ui/views/view.h", true},
      {"platform/foundation/url.cpp", "platform/crypto/crypto.h", true},
      {"platform/crypto/crypto.cpp", "platform/foundation/value.h", false},
      {"platform/security/keychain.cpp", "platform/app/application.h", true},
      {"platform/app/application.cpp", "platform/services/firebase.h", true},
      {"platform/services/firebase.cpp", "platform/app/application.h", false},
      {"platform/storekit/store.cpp", "platform/ui/graphics/image.h", true},
      {"platform/ui/views/view.cpp", "platform/app/application.h", false},
      {"platform/ui/views/view.cpp", "platform/ui/layout/layout_solver.h", false},
      {"platform/ui/views/view.cpp", "platform/widgets/progress_hud.h", true},
      {"platform/ui/views/view.cpp", "platform/render/renderer.h", true},
      {"platform/widgets/progress_hud.cpp", "platform/web/web_view.h", true},
      {"platform/web/web_view.cpp", "platform/ui/views/view.h", false},
      {"platform/web/web_view.cpp", "platform/render/renderer.h", true},
      {"platform/render/renderer.cpp", "platform/web/web_view.h", false},
      {"platform/render/renderer.cpp", "platform/widgets/progress_hud.h", false},
      {"platform/newfolder/thing.cpp", "platform/foundation/value.h", true},
      {"platform/foundation/url.cpp", "platform/newfolder/thing.h", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(breach(c.file, c.included).has_value(), c.breaks) << c.file << " -> " << c.included;
  }
}

TEST(IncludeLayers, EveryPlatformFolderHasItsPlaceInTheOrder) {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "SDK_SOURCE_DIR names the repository root";
  std::size_t folders = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(source) / "platform")) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(platformRank(entry.path().filename().string()).has_value())
        << entry.path().filename().string();
    ++folders;
  }
  EXPECT_EQ(folders, std::size(kPlatformOrder));
}

TEST(IncludeLayers, EveryIncludeLineKeepsItsLayer) {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "SDK_SOURCE_DIR names the repository root";
  const fs::path root(source);
  const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::size_t checkedFiles = 0;
  std::vector<std::string> breaches;
  for (const char* top : {"platform", "sdk", "dev_service", "host_app"}) {
    ASSERT_TRUE(fs::is_directory(root / top)) << top;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, includeLine)) continue;
        if (auto rule = breach(file, match[1].str())) {
          breaches.push_back(file + ":" + std::to_string(number) + ": " + match[1].str() + " (" +
                             *rule + ")");
        }
      }
      ++checkedFiles;
    }
  }
  EXPECT_GT(checkedFiles, 100u);
  for (const auto& line : breaches) ADD_FAILURE() << line;
}

// The root-relative headers a file includes with quotes.
std::vector<std::string> quotedIncludes(const fs::path& file) {
  static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> included;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    if (std::regex_search(line, match, includeLine)) included.push_back(match[1].str());
  }
  return included;
}

// Every header the `start` headers reach through their #include lines,
// themselves included.
std::set<std::string> includeClosure(const fs::path& root, std::vector<std::string> start) {
  std::set<std::string> reached;
  while (!start.empty()) {
    std::string header = std::move(start.back());
    start.pop_back();
    if (!reached.insert(header).second) continue;
    for (std::string& included : quotedIncludes(root / header)) start.push_back(included);
  }
  return reached;
}

// The headers of one kind ("public", "run" or "desktop_shell") in
// sdk/include/platform_headers.txt.
std::set<std::string> declaredPlatformHeaders(const fs::path& root, std::string_view kind) {
  std::ifstream in(root / "sdk/include/platform_headers.txt");
  std::set<std::string> headers;
  const std::string prefix = std::string(kind) + " ";
  std::string line;
  while (std::getline(in, line)) {
    if (startsWith(line, prefix)) headers.insert(line.substr(prefix.size()));
  }
  return headers;
}

std::set<std::string> withPrefix(const std::set<std::string>& headers, std::string_view prefix) {
  std::set<std::string> out;
  for (const std::string& header : headers) {
    if (startsWith(header, prefix)) out.insert(header);
  }
  return out;
}

TEST(IncludeLayers, PublicHeadersReachExactlyTheDeclaredPlatformHeaders) {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "SDK_SOURCE_DIR names the repository root";
  const fs::path root(source);
  std::vector<std::string> publicHeaders;
  for (const auto& entry : fs::directory_iterator(root / "sdk/include")) {
    if (entry.path().extension() == ".h") {
      publicHeaders.push_back("sdk/include/" + entry.path().filename().string());
    }
  }
  ASSERT_FALSE(publicHeaders.empty());
  const std::set<std::string> reached = includeClosure(root, publicHeaders);
  const std::set<std::string> declared = declaredPlatformHeaders(root, "public");
  EXPECT_FALSE(declared.empty()) << "platform_headers.txt declares the public ones";
  EXPECT_EQ(withPrefix(reached, "platform/"), declared)
      << "sdk/include reaches other platform headers than platform_headers.txt declares";
  for (const std::string& header : reached) {
    EXPECT_TRUE(startsWith(header, "platform/") || startsWith(header, "sdk/include/")) << header;
  }
}

// Each install component's headers include only headers installed with it or
// with the components it needs: the "sdk" component installs the public and
// the run headers; the "desktop_shell" component adds its own kind to those.
TEST(IncludeLayers, InstalledPlatformHeadersIncludeOnlyInstalledHeaders) {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "SDK_SOURCE_DIR names the repository root";
  const fs::path root(source);
  const struct {
    const char* component;
    std::vector<std::string_view> kinds;  // beside "public"
  } components[] = {
      {"sdk", {"run"}},
      {"desktop_shell", {"run", "desktop_shell"}},
  };
  std::set<std::string> declaredOnce = declaredPlatformHeaders(root, "public");
  for (const auto& component : components) {
    SCOPED_TRACE(component.component);
    std::set<std::string> installed = declaredPlatformHeaders(root, "public");
    for (std::string_view kind : component.kinds) {
      const std::set<std::string> ofKind = declaredPlatformHeaders(root, kind);
      EXPECT_FALSE(ofKind.empty()) << "platform_headers.txt declares the " << kind << " ones";
      installed.insert(ofKind.begin(), ofKind.end());
    }
    for (const std::string& header : installed) {
      EXPECT_TRUE(fs::is_regular_file(root / header)) << header << " is declared but missing";
    }
    const std::set<std::string> reached =
        includeClosure(root, std::vector<std::string>(installed.begin(), installed.end()));
    for (const std::string& header : reached) {
      EXPECT_TRUE(installed.count(header) == 1) << header << " is included by an installed header";
    }
  }
  // One kind per header: each is installed with one component.
  for (std::string_view kind : {"run", "desktop_shell"}) {
    for (const std::string& header : declaredPlatformHeaders(root, kind)) {
      EXPECT_TRUE(declaredOnce.insert(header).second) << header << " is declared twice";
    }
  }
}

}  // namespace
