// The running system's version, compared the way release numbers compare:
// component by component as whole numbers, so "14.10" comes after "14.5"
// (reading the text as one decimal number would put it at 14.1).
//
// Thread-safe: reads a copy of the device profile.
#pragma once

#include <string_view>

namespace sdk {

// True when `version` ("14.5", "15.0.1", "16") is `major`.`minor` or later.
// Missing components count as 0; a text without a leading number is 0.
bool versionAtLeast(std::string_view version, int major, int minor);

// versionAtLeast() of the device profile's system version.
bool systemVersionAtLeast(int major, int minor);

// The system version from which the tracking question exists (14.5): the
// tracking gate, the analytics consent default and the attribution client's
// wait for the answer all depend on it.
bool systemHasTrackingQuestion();

}  // namespace sdk
