// The consent screen and the agreement screen through the simulator on the
// manual clock: the consent before the first login (through the manager's
// login operation, with the overlay's real hand-overs), its two links,
// "Agree" and what it leaves behind; the agreement screen's reply as a table
// (an address opens on the scripted web engine, HTML shows as text),
// failures in the "Tips" alert, a fetch on every appearance, the progress
// bar, and the layout on a 4.7-inch and a notch phone.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "account_screen_fixture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/label.h"
#include "platform/web/web_engine.h"
#include "sdk/account_screens/agreement_vc.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/account_screens/privacy_policy_tip_vc.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/hand_over_scope.h"

namespace sdk::account_test {
namespace {

namespace web = platform::web;

// The page for this address is defined on the scripted web engine in SetUp. SetUp also scripts it
// as the terms document of the agreement reply.
constexpr const char* kTermsAddress = "http://127.0.0.1:9/pages/terms";
// Both link texts keep their quotes because that is how they appear inside the consent sentence.
// tapLink localizes them before searching.
constexpr const char* kTermsLinkText = "\"Terms of Service\"";
constexpr const char* kPrivacyLinkText = "\"Privacy Policy\"";

// The shared defaults store that holds the consent flag under kConsentKey.
platform::UserDefaults& defaults() {
  return platform::UserDefaults::standard();
}

// The overlay's stack while it is shown.
ui::NavigationController* overlayStack() {
  // Null when there is no login window or it is hidden, which is how the tests tell that the
  // overlay has closed.
  ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
  if (!window || window->isHidden()) return nullptr;
  // Null also when the window's root is not a navigation controller.
  return dynamic_cast<ui::NavigationController*>(window->rootViewController());
}

ui::ViewController* overlayTop() {
  ui::NavigationController* stack = overlayStack();
  return stack ? stack->topViewController() : nullptr;
}

// Returns an empty string when nothing is shown, so a comparison with a class name fails with a
// readable value.
std::string overlayTopClass() {
  ui::ViewController* top = overlayTop();
  return top ? top->className() : "";
}

class ConsentTest : public AccountScreenTest {
 protected:
  // The consent switch is on for every test of this fixture unless a test installs other
  // resources, as the first test does per row.
  void SetUp() override {
    style.set("privacyPolicyTip", true);
    AccountScreenTest::SetUp();
    // Clears the consent flag, sets no current user, an empty last user and no logout by user: the
    // state before a first login.
    defaults().removeObject(PrivacyPolicyTipVC::kConsentKey);
    User::sharedInstance().setCurrentUser(nullptr);
    User::sharedInstance().setLastUser(std::make_shared<CurUserModel>());
    User::sharedInstance().setIsLogoutByUser(false);
    HandOverSet set = orvelsUiHandOvers();
    // The overlay builds its screens through ViewTools here, the way the manager does outside
    // tests.
    set.screens = ViewTools::sharedPointer();
    handOverScope.install(set);
    // The terms page is defined here with a 0.4 s load. The agreement reply then gives terms as
    // that address and privacy as HTML.
    web::WebEngine::shared().definePage(kTermsAddress, termsPage());
    transport->script("v2/system/getAgreement",
                      {ScriptedTransport::accepted(
                          {{"agreement", kTermsAddress},
                           {"privacy", "<h2>Privacy Policy</h2><p>We keep &amp; guard.</p>"}})});
  }
  // Dismisses the window and runs until idle so it is released. It then forgets the defined pages
  // and clears the consent flag, so an Agree in one test is not seen by the next.
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    web::WebEngine::shared().reset();
    defaults().removeObject(PrivacyPolicyTipVC::kConsentKey);
  }

  static web::WebPage termsPage() {
    web::WebPage page;
    page.title = "Terms of Service";
    // The progress test steps 0.25 s and then 0.2 s so that it lands either side of this load
    // finishing.
    page.loadSeconds = 0.4;
    return page;
  }

  // The consent screen as the manager shows it before the first login.
  PrivacyPolicyTipVC* openConsent() {
    // Goes through the manager's login entry as a game would. Running until idle and then waiting
    // out the fade-in leaves the final top of the stack. The cast gives null when that top is not
    // the consent screen.
    PelnorManager::loginWithMenuShow(false);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    return dynamic_cast<PrivacyPolicyTipVC*>(overlayTop());
  }

  // A real tap on the middle of a link of the consent text.
  void tapLink(PrivacyPolicyTipVC& consent, const std::string& linkText) {
    ui::TextView& text = *consent.textView;
    ASSERT_TRUE(text.attributedText());
    const ui::Range16 link =
        text.attributedText()->rangeOfString(LocalizedLanguage::langagelocalSr(linkText));
    ASSERT_TRUE(link.found()) << linkText;
    // Aims at the link's middle character. For example, a link at 40 with length 18 gives 49, so
    // the tap falls inside the link rather than on its edge.
    const std::size_t middle = link.location + link.length / 2;
    // Samples the text view every 2 points from (1,1) until a point maps to that character. The
    // point is then converted to window coordinates so the simulator taps it as a user would.
    for (double y = 1; y < text.bounds().height(); y += 2) {
      for (double x = 1; x < text.bounds().width(); x += 2) {
        if (text.characterIndexAt({x, y}) != middle) continue;
        sim.tap(text.convertPoint({x, y}, nullptr));
        sim.runUntilIdle();
        return;
      }
    }
    // Reached only when no sampled point maps to the middle character.
    FAIL() << "no point of the text view shows " << linkText;
  }

  // Opens the consent, taps the link and waits 0.1 s for the scripted agreement reply. It returns
  // null if either screen is missing.
  AgreementVC* openAgreement(const std::string& linkText) {
    PrivacyPolicyTipVC* consent = openConsent();
    if (!consent) return nullptr;
    tapLink(*consent, linkText);
    sim.advance(0.1);  // the reply
    return dynamic_cast<AgreementVC*>(overlayTop());
  }

  // Counts requests to the agreement endpoint; the count keeps growing for the whole test.
  std::size_t fetches() const { return transport->attempts("v2/system/getAgreement"); }

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

// ---- consent before the first login ----------------------------------------------

TEST_F(ConsentTest, TheConsentComesFirstOnlyWhileTheSwitchIsOnAndNobodyAgreed) {
  // Only the first row, switch on and no agreement, shows the consent. In every row the screen
  // shown must be the root of a fresh stack.
  struct Row {
    bool switchOn;
    bool agreed;
    std::string shown;
  };
  const Row rows[] = {
      {true, false, "PrivacyPolicyTipVC"},
      {true, true, "LoginViewController"},
      {false, false, "LoginViewController"},  // the shipped style list
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.switchOn) + " " + std::to_string(row.agreed));
    // Each row replaces the installed style list, so the switch is on only where the row asks for
    // it.
    installResources(row.switchOn ? platform::Dictionary{{"privacyPolicyTip", true}}
                                  : platform::Dictionary{});
    defaults().setBool(PrivacyPolicyTipVC::kConsentKey, row.agreed);
    PelnorManager::loginWithMenuShow(false);
    sim.runUntilIdle();
    EXPECT_EQ(overlayTopClass(), row.shown);
    ASSERT_NE(overlayStack(), nullptr);
    EXPECT_EQ(overlayStack()->viewControllers().size(), 1u) << "the root of a new stack";
    // Closing the window between rows makes each row open a new stack.
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

TEST_F(ConsentTest, FirstLoginShowsTheConsentThenTheFormAndNeverAgain) {
  PrivacyPolicyTipVC* consent = openConsent();
  ASSERT_NE(consent, nullptr);
  // A weak pointer, so that after Agree the test can show the consent screen was released.
  std::weak_ptr<ui::ViewController> consentAlive = ui::refOf<ui::ViewController>(consent);
  EXPECT_EQ(consent->continueBtn->currentTitle(), "Agree");

  // The terms and back.
  tapLink(*consent, kTermsLinkText);
  sim.advance(0.1);
  ASSERT_NE(dynamic_cast<AgreementVC*>(overlayTop()), nullptr);
  ASSERT_TRUE(sim.tap(*dynamic_cast<AgreementVC*>(overlayTop())->backBtn));
  EXPECT_EQ(overlayTop(), consent);
  // Visiting the terms and coming back must leave the consent flag unset.
  EXPECT_FALSE(defaults().boolForKey(PrivacyPolicyTipVC::kConsentKey)) << "only Agree sets it";

  // Agree: the flag, then the login form in a new stack.
  ASSERT_TRUE(sim.tap(*consent->continueBtn));
  // Agree sets the flag and replaces the stack. After the fade-in the login form is the only
  // controller and the consent screen is gone.
  sim.advance(OrvelsWindow::kFadeInDuration);
  EXPECT_TRUE(defaults().boolForKey(PrivacyPolicyTipVC::kConsentKey));
  EXPECT_EQ(overlayTopClass(), "LoginViewController");
  EXPECT_EQ(overlayStack()->viewControllers().size(), 1u);
  EXPECT_TRUE(consentAlive.expired()) << "the consent went with its window";

  // Closed, and opened again: the form straight away.
  dynamic_cast<LoginViewController*>(overlayTop())->action("actionOnCloseBtn:")(nullptr);
  sim.runUntilIdle();
  EXPECT_EQ(overlayStack(), nullptr);
  PelnorManager::loginWithMenuShow(false);
  sim.runUntilIdle();
  EXPECT_EQ(overlayTopClass(), "LoginViewController");
}

TEST_F(ConsentTest, EachLinkPushesItsDocumentWithItsTitle) {
  struct Row {
    const char* linkText;
    long long type;
    std::string title;
    std::string logLine;
  };
  // Type 0 is the terms and type 1 the privacy policy. Each tap must write its own log line.
  const Row rows[] = {
      {kTermsLinkText, 0, "Terms of Service", "富文本点击 用户协议"},
      {kPrivacyLinkText, 1, "Privacy Policy", "富文本点击 隐私政策"},
  };
  PrivacyPolicyTipVC* consent = openConsent();
  ASSERT_NE(consent, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    // A fresh capture per row, so each row sees only the log lines of its own tap.
    platform::LogCapture log;
    tapLink(*consent, row.linkText);
    auto* agreement = dynamic_cast<AgreementVC*>(overlayTop());
    ASSERT_NE(agreement, nullptr);
    EXPECT_EQ(agreement->type(), row.type);
    EXPECT_EQ(agreement->topTitleLabel->text(), row.title);
    EXPECT_TRUE(log.contains(row.logLine));
    // The agreement is pushed above the consent screen, not in its place.
    EXPECT_EQ(overlayStack()->viewControllers().size(), 2u);
    agreement->action("actionOnBackBtn:")(nullptr);
    sim.runUntilIdle();
    EXPECT_EQ(overlayTop(), consent);
  }
  // A link other than the two documents is left to the system. The tap returns true and pushes
  // nothing.
  EXPECT_TRUE(consent->shouldInteractWithURL("https://velmora.example/"))
      << "another link is left to the system";
  EXPECT_EQ(overlayTop(), consent);
}

TEST_F(ConsentTest, TheTextIsTappableNotSelectableAndSizedAtWidth280) {
  PrivacyPolicyTipVC* consent = openConsent();
  ASSERT_NE(consent, nullptr);
  ui::TextView& text = *consent->textView;
  EXPECT_FALSE(text.isEditable());
  EXPECT_FALSE(text.isScrollEnabled());
  // Only tap recognizers stay enabled, which keeps links tappable while selection is off.
  for (const auto& recognizer : text.gestureRecognizers()) {
    EXPECT_EQ(recognizer->isEnabled(), recognizer->className() == "UITapGestureRecognizer")
        << recognizer->className();
  }
  const ui::AttributedString& shown = *text.attributedText();
  const auto terms = shown.rangeOfString(kTermsLinkText);
  const auto privacy = shown.rangeOfString(kPrivacyLinkText);
  EXPECT_EQ(shown.attributesAtIndex(terms.location).link, PrivacyPolicyTipVC::kTermsLink);
  EXPECT_EQ(shown.attributesAtIndex(privacy.location).link, PrivacyPolicyTipVC::kPrivacyLink);
  EXPECT_FALSE(shown.attributesAtIndex(0).link);

  // The expected height is the text measured by a label with unlimited lines at kTextWidth, plus
  // 40. For example, text that measures 120 high needs a constraint of 160.
  auto measure = ui::Label::make();
  measure->setNumberOfLines(0);
  measure->setAttributedText(shown);
  EXPECT_EQ(consent->textViewHeight->constant(),
            measure->sizeThatFits({PrivacyPolicyTipVC::kTextWidth, 0}).height + 40);
  EXPECT_EQ(consent->textViewTop->constant(), 67) << "the shipped bundle has the logo";
  EXPECT_EQ(text.frame().width(), PrivacyPolicyTipVC::kTextWidth);
}

// A translation that lacks a link's text shows the text without that link.
TEST_F(ConsentTest, ATranslationWithoutALinkTextShowsThatPartPlain) {
  // Rewrites the English table on disk. The consent sentence now names only the terms, and the
  // privacy link's text is set to an empty string, so the sentence has no privacy link to find.
  const auto table = platform::Bundle::main().bundlePath() / "KQBundle.bundle" / "en.plist";
  auto english = platform::plist::readFile(table);
  ASSERT_TRUE(english && english->asDictionary());
  platform::Dictionary changed = *english->asDictionary();
  changed.set(
      "Please make sure you have read our \"Terms of Service\" and \"Privacy Policy\" carefully, "
      "and press \"Agree\" to continue.",
      "Please read our \"Terms of Service\" and our policy, then press \"Agree\".");
  changed.set(kPrivacyLinkText, "");
  ASSERT_TRUE(platform::plist::writeFileAtomically(table, platform::Value(changed), false));
  // Setting the language again reloads the rewritten table before the screen is built.
  LocalizedLanguage::sharedInstance().setCurrentLang("en");

  PrivacyPolicyTipVC* consent = openConsent();
  ASSERT_NE(consent, nullptr);
  const ui::AttributedString& shown = *consent->textView->attributedText();
  EXPECT_EQ(shown.string(),
            "Please read our \"Terms of Service\" and our policy, then press \"Agree\".");
  // Counts runs that carry a link; only the terms run may have one.
  int links = 0;
  for (const auto& run : shown.runs()) links += run.attributes.link ? 1 : 0;
  EXPECT_EQ(links, 1);
  EXPECT_EQ(shown.attributesAtIndex(shown.rangeOfString(kTermsLinkText).location).link,
            PrivacyPolicyTipVC::kTermsLink);

  // Installs the shipped tables and reloads English so later tests read the original text.
  installResources();  // the shipped tables again
  LocalizedLanguage::sharedInstance().setCurrentLang("en");
}

// Measured with the fonts the screen is drawn with, the card holds the consent
// text and "Agree" in every language, and fits a phone held sideways.
TEST_F(ConsentTest, TheCardFitsEveryLanguageOnASidewaysPhone) {
  // Thirteen languages, each built on a fresh screen.
  const char* const languages[] = {"en", "zh-Hans", "zh-Hant", "th", "id", "vi", "ru",
                                   "de", "fr",      "tr",      "ar", "ko", "ja"};
  // The Pango measurer sizes text with real fonts. It is removed after the loop so other tests
  // measure as before.
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  // The main screen's width is used as the height available when the phone is held sideways.
  const double shortSide = ui::Screen::mainScreen().bounds().width();
  for (const char* language : languages) {
    SCOPED_TRACE(language);
    LocalizedLanguage::sharedInstance().setCurrentLang(language);
    // A new screen per language, loaded with view() so its text and constraints are built in that
    // language.
    auto consent = std::make_shared<PrivacyPolicyTipVC>();
    consent->view();
    const ui::AttributedString& text = *consent->textView->attributedText();
    // The terms link's first character must carry a link in every translation.
    EXPECT_TRUE(
        text.attributesAtIndex(
                text.rangeOfString(LocalizedLanguage::langagelocalSr(kTermsLinkText)).location)
            .link)
        << "both links in every translation";
    // The card keeps a 20-point margin. On a screen 375 wide it may be at most 355 high.
    EXPECT_LE(consent->mainViewHeight->constant(), shortSide - 20);
    ui::Label& title = consent->continueBtn->titleLabel();
    // The button's title must fit 20 points inside the text width.
    EXPECT_LE(title.sizeThatFits({}).width, PrivacyPolicyTipVC::kTextWidth - 20);
  }
  ui::TextMeasurer::install(nullptr);
  LocalizedLanguage::sharedInstance().setCurrentLang("en");
}

// ---- the agreement screen ------------------------------------------------------------

struct ReplyRow {
  std::string name;
  ScriptedTransport::Reply reply;
  const char* linkText;
  bool web;
  std::string text;  // shown as text (web: the address loaded)
};

// Lets gtest print a failing row by its name.
void PrintTo(const ReplyRow& row, std::ostream* out) {
  *out << row.name;
}

class AgreementReplyTest : public ConsentTest, public ::testing::WithParamInterface<ReplyRow> {};

// After the 1 s load the wait box is gone and no Tips alert shows. The web view and progress bar
// are visible only for a web row, and the text view only otherwise.
TEST_P(AgreementReplyTest, TheDocumentShowsAsAPageOrAsText) {
  const ReplyRow& row = GetParam();
  transport->script("v2/system/getAgreement", {row.reply});
  AgreementVC* agreement = openAgreement(row.linkText);
  ASSERT_NE(agreement, nullptr);
  sim.advance(1);  // the page loads
  EXPECT_EQ(sim.findByText("Loading..."), nullptr) << "the wait box went";
  EXPECT_EQ(sim.findByText("Tips"), nullptr);
  ASSERT_TRUE(agreement->hasWebView());
  EXPECT_EQ(!agreement->webView().isHidden(), row.web);
  EXPECT_EQ(!agreement->progressView->isHidden(), row.web);
  EXPECT_EQ(agreement->textView->isHidden(), row.web);
  if (row.web) {
    EXPECT_EQ(agreement->webView().URL(), row.text);
    EXPECT_EQ(agreement->webView().title(), "Terms of Service");
    return;
  }
  EXPECT_EQ(agreement->textView->text(), row.text);
  // A text row shows its text in a 15-point font, checked at the first character whenever there is
  // text.
  if (!row.text.empty()) {
    const auto font = agreement->textView->attributedText()->attributesAtIndex(0).font;
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size, 15);
  }
}

// Builds the data of an agreement reply from the two documents.
platform::Dictionary documents(platform::Value agreement, platform::Value privacy) {
  return {{"agreement", std::move(agreement)}, {"privacy", std::move(privacy)}};
}

// Addresses load in the web view. HTML becomes plain text, with entities decoded and the heading
// on its own line. A non-text or missing document, or data that is not a dictionary, leaves the
// text empty without an alert. Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Replies, AgreementReplyTest,
    ::testing::Values(
        ReplyRow{"TermsAddress", ScriptedTransport::accepted(documents(kTermsAddress, "<p>x</p>")),
                 kTermsLinkText, true, kTermsAddress},
        ReplyRow{"PrivacyHtml",
                 ScriptedTransport::accepted(documents(
                     kTermsAddress, "<h2>Privacy Policy</h2><p>We keep &amp; guard.</p>")),
                 kPrivacyLinkText, false, "Privacy Policy\nWe keep & guard."},
        ReplyRow{"PrivacyAddress",
                 ScriptedTransport::accepted(documents("<p>terms</p>", kTermsAddress)),
                 kPrivacyLinkText, true, kTermsAddress},
        ReplyRow{"TermsNotAText", ScriptedTransport::accepted(documents(5, "<p>x</p>")),
                 kTermsLinkText, false, ""},
        ReplyRow{"TermsMissing", ScriptedTransport::accepted({{"privacy", "<p>x</p>"}}),
                 kTermsLinkText, false, ""},
        ReplyRow{"PayloadNotADictionary",
                 ScriptedTransport::json(platform::Dictionary{{"result", true},
                                                              {"data", "not a dictionary"}}),
                 kPrivacyLinkText, false, ""}),
    [](const auto& info) { return info.param.name; });

// A refusal shows its message in the Tips alert. A transport failure shows its own, unchecked
// text. Either way the screen stays empty and OK closes the alert.
TEST_F(ConsentTest, AFailedFetchShowsTheTipsAlertAndLeavesTheScreenEmpty) {
  struct Row {
    std::string name;
    ScriptedTransport::Reply reply;
    std::optional<std::string> message;  // empty: the transport's own text
  };
  const Row rows[] = {
      {"refusal", ScriptedTransport::refusal(40000, "Agreement unavailable"),
       "Agreement unavailable"},
      {"transport", ScriptedTransport::failure(), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    transport->script("v2/system/getAgreement", {row.reply});
    AgreementVC* agreement = openAgreement(kTermsLinkText);
    ASSERT_NE(agreement, nullptr);
    EXPECT_NE(sim.findByText("Tips"), nullptr);
    if (row.message) {
      EXPECT_NE(sim.findByText(*row.message), nullptr);
    }
    EXPECT_EQ(sim.findByText("Loading..."), nullptr);
    EXPECT_EQ(agreement->textView->text(), "");
    EXPECT_TRUE(agreement->webView().isHidden());
    ASSERT_TRUE(sim.tap(*sim.findByText("OK")));
    EXPECT_EQ(sim.findByText("Tips"), nullptr);
    // Each row starts again from a closed overlay.
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

// Covering the screen with another controller does not fetch. Coming back to it fetches again and
// shows the new reply. Leaving for the consent screen and tapping the link again fetches a third
// time.
TEST_F(ConsentTest, TheDocumentIsFetchedOnEveryAppearance) {
  AgreementVC* agreement = openAgreement(kPrivacyLinkText);
  ASSERT_NE(agreement, nullptr);
  EXPECT_EQ(fetches(), 1u);
  ui::NavigationController* stack = overlayStack();
  stack->pushViewController(std::make_shared<ui::ViewController>(), false);
  sim.runUntilIdle();
  EXPECT_EQ(fetches(), 1u);
  stack->popViewControllerAnimated(false);
  sim.advance(0.1);
  EXPECT_EQ(fetches(), 2u) << "appearing again fetches again";
  EXPECT_EQ(agreement->textView->text(), "Privacy Policy\nWe keep & guard.");

  agreement->action("actionOnBackBtn:")(nullptr);
  sim.runUntilIdle();
  tapLink(*dynamic_cast<PrivacyPolicyTipVC*>(overlayTop()), kPrivacyLinkText);
  sim.advance(0.1);
  EXPECT_EQ(fetches(), 3u) << "nothing is kept between visits";
}

// The bar shows partial progress at full alpha while loading and fades once the page loads. After
// the fade it is emptied. A later load moves the bar, but its alpha stays 0.
TEST_F(ConsentTest, TheProgressBarFillsThenFadesAndStaysInvisibleAfterwards) {
  AgreementVC* agreement = openAgreement(kTermsLinkText);
  ASSERT_NE(agreement, nullptr);
  ui::ProgressView& bar = *agreement->progressView;
  EXPECT_FALSE(bar.isHidden());
  sim.advance(0.25);  // committed half-way
  EXPECT_GT(bar.progress(), 0);
  EXPECT_LT(bar.progress(), 1);
  EXPECT_EQ(bar.alpha(), 1);
  sim.advance(0.2);  // loaded: the fade starts
  EXPECT_EQ(bar.progress(), 1);
  EXPECT_EQ(bar.alpha(), 0);
  sim.advance(AgreementVC::kProgressFadeDelay + AgreementVC::kProgressFadeDuration);
  EXPECT_EQ(bar.progress(), 0) << "emptied once faded";

  // Appearing again loads the page again; the bar moves but stays invisible.
  ui::NavigationController* stack = overlayStack();
  stack->pushViewController(std::make_shared<ui::ViewController>(), false);
  sim.runUntilIdle();
  stack->popViewControllerAnimated(false);
  sim.advance(0.35);
  EXPECT_GT(bar.progress(), 0);
  EXPECT_EQ(bar.alpha(), 0);
}

TEST_F(ConsentTest, AReplyAfterBackStillLandsOnTheScreenItKeptAlive) {
  // The reply arrives 1.0 s late, and back is tapped before it arrives.
  transport->script("v2/system/getAgreement",
                    {ScriptedTransport::accepted(documents(kTermsAddress, "<p>late</p>"), 1.0)});
  PrivacyPolicyTipVC* consent = openConsent();
  ASSERT_NE(consent, nullptr);
  tapLink(*consent, kPrivacyLinkText);
  auto* agreement = dynamic_cast<AgreementVC*>(overlayTop());
  ASSERT_NE(agreement, nullptr);
  std::weak_ptr<ui::ViewController> alive = ui::refOf<ui::ViewController>(agreement);
  agreement->action("actionOnBackBtn:")(nullptr);
  sim.runUntilIdle();
  // The pending request holds the screen until the reply comes, and releases it then. The reply
  // does not change what is shown.
  EXPECT_FALSE(alive.expired()) << "the request holds it";
  sim.advance(1.1);
  EXPECT_TRUE(alive.expired()) << "released with the reply";
  EXPECT_EQ(overlayTop(), consent);
}

// ---- layout -----------------------------------------------------------------------------

TEST(AgreementLayoutTest, TallPhonesKeepTheTitleAndTextClearOfTheSensorHousing) {
  // Only the notch phone changes layout. Upright, its title sits at 44. Sideways, its text is
  // inset 30 and its back button 20. Otherwise the title is at 20 with a status bar and 0 without.
  struct Row {
    ui::SimulatedDevice device;
    ui::InterfaceOrientation orientation;
    bool tallUpright;  // the title at 44
    bool tallSideways;
  };
  using O = ui::InterfaceOrientation;
  const Row rows[] = {
      {ui::SimulatedDevice::iPhone8(), O::Portrait, false, false},
      {ui::SimulatedDevice::iPhone8(), O::LandscapeRight, false, false},
      {ui::SimulatedDevice::iPhoneX(), O::Portrait, true, false},
      {ui::SimulatedDevice::iPhoneX(), O::LandscapeRight, false, true},
  };
  installResources();
  registerAccountScreens();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device.name + (row.orientation == O::Portrait ? " portrait" : " landscape"));
    ui::Simulator::Options options;
    options.orientation = row.orientation;
    options.supportedOrientations = ui::OrientationMask::All;
    // A separate simulator per row, because each row needs its own device and orientation.
    ui::Simulator sim(row.device, options);
    auto game = std::make_shared<test_support::GameStandIn>();
    ASSERT_TRUE(sim.launch(game));
    auto agreement =
        std::dynamic_pointer_cast<AgreementVC>(SdkScreens::shared().make("AgreementVC"));
    agreement->view();  // loads
    // Whether a status bar shows in this orientation decides between 20 and 0 for the rows without
    // a notch.
    const bool statusBar = ui::Application::sharedApplication().statusBarFrame().height() > 0;
    EXPECT_EQ(agreement->titltleTop->constant(), row.tallUpright ? 44 : (statusBar ? 20 : 0));
    EXPECT_EQ(agreement->textViewLeading->constant(), row.tallSideways ? 30 : 10);
    EXPECT_EQ(agreement->backBtnLeading->constant(), row.tallSideways ? 20 : 0);
    // Releases the screen and the game's root while this row's simulator still exists.
    agreement.reset();
    game->window()->setRootViewController(nullptr);
    game->root.reset();
    sim.runUntilIdle();
  }
}

// With the project mask 30 the layout follows a rotation of a tall phone.
TEST(AgreementLayoutTest, ARotationLaysTheScreenOutAgain) {
  installResources();
  registerAccountScreens();
  // Lets the project accept every orientation, so the rotation below is followed.
  OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
  ui::Simulator::Options options;
  options.supportedOrientations = ui::OrientationMask::All;
  ui::Simulator sim(ui::SimulatedDevice::iPhoneX(), options);
  auto game = std::make_shared<test_support::GameStandIn>();
  ASSERT_TRUE(sim.launch(game));
  auto agreement = std::dynamic_pointer_cast<AgreementVC>(SdkScreens::shared().make("AgreementVC"));
  agreement->view();
  EXPECT_EQ(agreement->titltleTop->constant(), 44);
  EXPECT_EQ(agreement->textViewLeading->constant(), 10);
  // After the rotation the sideways values apply, and the title leaves 44.
  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  EXPECT_NE(agreement->titltleTop->constant(), 44);
  EXPECT_EQ(agreement->textViewLeading->constant(), 30);
  EXPECT_EQ(agreement->backBtnLeading->constant(), 20);
  agreement.reset();
  game->window()->setRootViewController(nullptr);
  game->root.reset();
  sim.runUntilIdle();
}

}  // namespace
}  // namespace sdk::account_test
