// The toolkit is used on the main thread only; debug builds check it.
// (Included by the toolkit's .cpp files only.)
#pragma once

#include <cassert>

#include "platform/foundation/dispatch.h"

#define UI_ASSERT_MAIN_THREAD() \
  assert(::platform::isMainThread() && "the view toolkit is used on the main thread only")
