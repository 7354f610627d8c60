// The names of the SDK's screens, each declared once: the interface-file name
// a screen registers under (SdkScreens::registerScreen) and that its opener
// asks for. The account screens and the user centres open each other by
// these names, since neither folder includes the other.
#pragma once

namespace sdk::screen_name {

// Account screens.
inline constexpr const char* kPrivacyPolicyTip = "PrivacyPolicyTipVC";
inline constexpr const char* kAgreement = "AgreementVC";
inline constexpr const char* kLogin = "LoginViewController";
inline constexpr const char* kGuestTip = "GuestTipViewController";
inline constexpr const char* kRegister = "UserCenterRegisterViewController";
inline constexpr const char* kRegisteredEmailTip = "AccountBindedTipViewController";
inline constexpr const char* kBind = "UserCenterBindViewController";
inline constexpr const char* kChangePassword = "ChangePasswordViewController";
inline constexpr const char* kAccountDelete = "AccountDeleteViewController";
inline constexpr const char* kForgotPassword = "BindAccountViewController";
inline constexpr const char* kForgotPasswordSecond = "BindAccountSecondViewController";

// User centres, web pages and notices.
inline constexpr const char* kGuestCentre = "UserCenterViewController";
inline constexpr const char* kRegisteredCentre = "AccountUserCenterViewController";
inline constexpr const char* kWebPage = "UserCenterMoreViewController";
inline constexpr const char* kNotice = "ShowNoticeViewController";
inline constexpr const char* kPopUp = "PopUpViewController";

}  // namespace sdk::screen_name
