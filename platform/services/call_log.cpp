/*
 * Appends each client call to one vector under a mutex, after printing its console line. record()
 * builds "[Client] op args (note)", writes it, then stores the call with the calling thread's id
 * and main-thread flag. calls(), names(), count() and last() read that same vector in the order
 * calls were recorded.
 */
#include "platform/services/call_log.h"

#include <optional>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"

namespace platform::services {

CallLog& CallLog::shared() {
  static CallLog* log = new CallLog();  // lives for the whole process
  return *log;
}

void CallLog::record(std::string client, std::string op, Value args, std::string note) {
  std::string line = "[" + client + "] " + op;
  if (!args.isNull()) line += " " + args.description();
  if (!note.empty()) line += " (" + note + ")";
  // The console line is written before the lock is taken, so lines from two threads can print in a
  // different order than their stored entries.
  logLine(line);
  std::lock_guard lock(mutex_);
  calls_.push_back({std::move(client), std::move(op), std::move(args), std::this_thread::get_id(),
                    isMainThread(), std::move(note)});
}

std::vector<ServiceCall> CallLog::calls(std::string_view client) const {
  std::lock_guard lock(mutex_);
  // An empty client name selects every call.
  if (client.empty()) return calls_;
  std::vector<ServiceCall> selected;
  for (const auto& call : calls_) {
    if (call.client == client) selected.push_back(call);
  }
  return selected;
}

std::vector<std::string> CallLog::names(std::string_view client) const {
  std::vector<std::string> result;
  // calls() returns a copy, so names() builds its strings without holding the lock. Each entry is
  // "Client.op".
  for (const auto& call : calls(client)) result.push_back(call.client + "." + call.op);
  return result;
}

std::size_t CallLog::count(std::string_view client, std::string_view op) const {
  // Unlike calls(), count() and last() treat an empty client as a name to match exactly, not as
  // "all".
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& call : calls_) n += (call.client == client && call.op == op) ? 1 : 0;
  return n;
}

std::optional<ServiceCall> CallLog::last(std::string_view client, std::string_view op) const {
  std::lock_guard lock(mutex_);
  // Scans backwards so the most recent matching call is returned.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->client == client && it->op == op) return *it;
  }
  return std::nullopt;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace platform::services
