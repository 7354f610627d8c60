// The consent screen's documents on the local service: without a session,
// "v2/system/getAgreement" answers the terms as an address of the service's
// own origin (a page it serves) and the privacy policy as HTML text; under a
// path prefix the address still names the origin's page.
#include <gtest/gtest.h>

#include <string>

#include "dev_service/dev_service.h"
#include "service_client.h"

namespace dev_service::testing {
namespace {

TEST(AgreementTest, TermsAreAPageOfTheOriginAndPrivacyIsHtml) {
  for (const std::string prefix : {"", "api/"}) {
    SCOPED_TRACE("prefix \"" + prefix + "\"");
    ServiceOptions options;
    options.pathPrefix = prefix;
    DevService service(options);
    ASSERT_TRUE(service.start());

    const auto reply = call(service, "v2/system/getAgreement", deviceParams("DEV-A")).json();
    ASSERT_TRUE(reply);
    ASSERT_EQ((*reply)["result"], true) << reply->dump();
    const auto& documents = (*reply)["data"];
    ASSERT_TRUE(documents["agreement"].is_string() && documents["privacy"].is_string());

    const std::string terms = documents["agreement"];
    EXPECT_EQ(terms, service.origin() + "/pages/terms");
    const Reply page = get(service, terms.substr(service.origin().size() + 1));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Terms of Service"), std::string::npos) << page.body;

    const std::string privacy = documents["privacy"];
    EXPECT_EQ(privacy.rfind("http", 0), std::string::npos) << "HTML, not an address";
    EXPECT_NE(privacy.find("<h2>Privacy Policy</h2>"), std::string::npos) << privacy;
    EXPECT_EQ(service.requestCount("v2/system/getAgreement"), 1u);
  }
}

}  // namespace
}  // namespace dev_service::testing
