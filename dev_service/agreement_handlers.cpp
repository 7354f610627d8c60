// The documents of the consent screen: "v2/system/getAgreement" answers the
// terms of service as an address (the page "pages/terms" of this service's
// own origin, so it stays on loopback) and the privacy policy as HTML text,
// the two forms the SDK's agreement screen shows. No session is needed: the
// screen asks before the first login.
#include <atomic>
#include <string>
#include <string_view>

#include "dev_service/handlers.h"

namespace dev_service {

namespace {

constexpr std::string_view kTermsPage = "/pages/terms";

constexpr std::string_view kPrivacyHtml =
    "<html><head><title>Privacy Policy</title></head><body>"
    "<h2>Privacy Policy</h2>"
    "<p>This policy explains what Velmora keeps about you when you play, and why.</p>"
    "<h3>What we keep</h3>"
    "<ul><li>Your account: its e-mail address and a digest of its password.</li>"
    "<li>Your device&#39;s identifier, to keep a guest account on this device.</li>"
    "<li>Your purchases, to deliver what you bought.</li></ul>"
    "<h3>What we do not do</h3>"
    "<p>We never sell your data, and we never show your password to anyone &mdash; "
    "not even to our own support team.</p>"
    "<p>Questions? Write to <a href=\"mailto:privacy@velmora.example\">"
    "privacy@velmora.example</a>.</p>"
    "</body></html>";

}  // namespace

void addAgreementHandlers(HandlerTable& table, const std::atomic<int>& port) {
  table["v2/system/getAgreement"] = [&port](const RequestContext&) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(port.load());
    return okEnvelope(
        {{"agreement", origin + std::string(kTermsPage)}, {"privacy", std::string(kPrivacyHtml)}});
  };
}

}  // namespace dev_service
