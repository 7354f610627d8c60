// The login screen's interface, built in code.
#pragma once

namespace sdk {

// Registers the screen "LoginViewController": its interface and its maker, in
// one call.
void registerLoginScreen();

}  // namespace sdk
