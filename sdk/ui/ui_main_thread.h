// The SDK's UI runs on the main thread only, as the view toolkit does; debug
// builds check it at each entry point whose header says "main thread only".
// (Included by sdk/ui .cpp files only.)
#pragma once

#include <cassert>

#include "platform/foundation/dispatch.h"

#define SDK_UI_ASSERT_MAIN_THREAD() \
  assert(::platform::isMainThread() && "the SDK's UI is used on the main thread only")
