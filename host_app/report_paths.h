// The account-service paths of the two reports the demo waits for.
#pragma once

namespace demo {

inline constexpr const char* kRoleReportPath = "v2/auth/setGameRoleInfo";
inline constexpr const char* kOnlineReportPath = "v2/auth/asyUonline";

}  // namespace demo
