// Headers that nearly every test program includes and that cost the most to
// parse: GoogleTest and the standard library's heavier parts. Compiled once
// (with test_support) and reused by every test program when SDK_PCH is on.
// Only third-party and standard headers belong here: the project's own
// headers change too often to be worth it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>
