// The login screen's interface, built in code.
#pragma once

namespace sdk {

// Registers the interface "LoginViewController" with the screen registry.
void registerLoginInterface();

}  // namespace sdk
