// The harness cases of the game notice panel and the pop-up notice.
#pragma once

namespace test_support {

void registerNoticeScreenCases();

}  // namespace test_support
