// A request that the service carried out gets its answer: the time a whole
// request waits for the one handler thread does not count against its
// deadline, so neither a database held by another process for longer than
// the deadline nor a thousand requests at once on two cores leave an account
// created without the reply that announces it. Against the real program,
// with real time; every wait is bounded.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/sandbox.h"
#include "raw_client.h"
#include "service_client.h"
#include "service_process.h"

namespace dev_service::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kRegisterPath = "v2/user/registerVisitor";

// A database file of this test, removed before and after: on the memory
// file system when there is one, so that a thousand registrations measure
// the service and not the disk's flushes.
class ScratchDatabase {
 public:
  explicit ScratchDatabase(const std::string& name) {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const auto directory =
        std::filesystem::is_directory(memory, error) ? memory : platform::Sandbox::directory();
    path_ = (directory / ("dev_service-" + std::to_string(::getpid()) + "-" + name)).string();
    removeFiles();
  }
  ~ScratchDatabase() { removeFiles(); }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;
  operator const std::string&() const { return path_; }

 private:
  void removeFiles() {
    std::error_code error;
    std::filesystem::remove(path_, error);
    std::filesystem::remove(path_ + "-journal", error);
  }
  std::string path_;
};

// A connection to the same database file, as another program would hold it.
class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) db_ = nullptr;
    if (db_) sqlite3_busy_timeout(db_, 5000);
  }
  ~Database() {
    if (db_) sqlite3_close(db_);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // The device of every guest account.
  std::multiset<std::string> guestDevices() {
    std::multiset<std::string> devices;
    sqlite3_stmt* statement = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, "SELECT IFNULL(guest_device_id, '') FROM accounts", -1,
                                   &statement, nullptr) != SQLITE_OK) {
      return devices;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      devices.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return devices;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Sends each request on a connection of its own, all before any reply is
// read, and reads every reply (the server closes each connection after it),
// for at most `bound`. `tick` runs between reads.
std::vector<RawReply> sendAllThenRead(
    int port, const std::vector<std::string>& requests, std::chrono::seconds bound,
    const std::function<void()>& tick = [] {}) {
  std::vector<std::unique_ptr<RawClient>> connections;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    connections.push_back(std::make_unique<RawClient>(port));
    EXPECT_TRUE(connections.back()->connected());
  }
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (connections[i]->connected()) {
      EXPECT_TRUE(connections[i]->send(requests[i])) << i;
    }
  }
  std::vector<std::string> received(requests.size());
  std::vector<bool> open(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) open[i] = connections[i]->connected();
  const auto end = Clock::now() + bound;
  char buffer[16384];
  while (std::count(open.begin(), open.end(), true) > 0 && Clock::now() < end) {
    tick();
    std::vector<pollfd> watched;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      if (!open[i]) continue;
      watched.push_back({connections[i]->fd(), POLLIN, 0});
      index.push_back(i);
    }
    if (::poll(watched.data(), watched.size(), 50) <= 0) continue;
    for (std::size_t k = 0; k < watched.size(); ++k) {
      if (watched[k].revents == 0) continue;
      const std::size_t i = index[k];
      const ssize_t got = ::recv(watched[k].fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        received[i].append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        open[i] = false;
      }
    }
  }
  std::vector<RawReply> replies;
  for (const auto& bytes : received) replies.push_back(RawReply::parse(bytes));
  return replies;
}

std::string registration(const std::string& device) {
  return postRequest(kRegisterPath, *encodeRequestBody(deviceParams(device).dump(2),
                                                       std::string(kDefaultSharedKey)));
}

// Every reply is a whole envelope; the devices whose replies announced an
// account.
std::multiset<std::string> announcedAccounts(const std::vector<RawReply>& replies,
                                             const std::vector<std::string>& devices) {
  std::multiset<std::string> announced;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(devices[i]);
    EXPECT_TRUE(replies[i].whole) << "no reply: " << replies[i].head;
    const Reply reply{replies[i].status, replies[i].body};
    const auto json = reply.json();
    if (!json || !json->is_object()) {
      ADD_FAILURE() << "status " << replies[i].status << ": " << replies[i].body.substr(0, 200);
      continue;
    }
    if ((*json)["result"] == true) {
      EXPECT_FALSE((*json)["data"]["user_data"]["uid"].get<std::string>().empty());
      announced.insert(devices[i]);
    } else {
      EXPECT_TRUE(isRefusal(reply));
    }
  }
  return announced;
}

// Another program holds the database for longer than the request deadline
// (10 s) while twenty registrations arrive whole: each waits behind the
// handler that waits for the database, and each still gets its reply.
TEST(DevServiceCarriedOut, RequestsWaitingBehindAHeldDatabaseAreAllAnswered) {
  const ScratchDatabase path("held.sqlite");
  ServiceProcess service;
  ASSERT_TRUE(service.start({"--db", path}));

  Database other(path);
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
  const auto heldUntil = Clock::now() + 11s;
  bool held = true;
  const auto releaseInTime = [&] {
    if (held && Clock::now() >= heldUntil) held = !other.exec("ROLLBACK");
  };

  std::vector<std::string> devices;
  std::vector<std::string> requests;
  for (int i = 0; i < 20; ++i) {
    devices.push_back("HELD-" + std::to_string(i));
    requests.push_back(registration(devices.back()));
  }
  const auto replies = sendAllThenRead(service.port(), requests, 100s, releaseInTime);
  releaseInTime();
  EXPECT_FALSE(held);
  const auto announced = announcedAccounts(replies, devices);
  EXPECT_LT(announced.size(), devices.size()) << "the database was not held";
  EXPECT_EQ(other.guestDevices(), announced);
}

// The CPUs this process may run on, the first `count` of them.
std::string firstCpus(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::string list;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return "0";
  for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    list += (list.empty() ? "" : ",") + std::to_string(cpu);
    --count;
  }
  return list;
}

TEST(DevServiceCarriedOut, AThousandConcurrentRegistrationsOnTwoCoresAreAllAnswered) {
  allowOpenFiles(4096);
  const ScratchDatabase path("thousand.sqlite");
  ServiceProcess service;
  ASSERT_TRUE(service.start({"--db", path}, {"/usr/bin/taskset", "-c", firstCpus(2)}));

  std::vector<std::string> devices;
  std::vector<std::string> requests;
  for (int i = 0; i < 1000; ++i) {
    devices.push_back("MANY-" + std::to_string(i));
    requests.push_back(registration(devices.back()));
  }
  const auto replies = sendAllThenRead(service.port(), requests, 110s);
  const auto announced = announcedAccounts(replies, devices);
  service.stop();
  Database database(path);
  EXPECT_EQ(database.guestDevices(), announced);
  EXPECT_EQ(announced.size(), devices.size());
}

}  // namespace
}  // namespace dev_service::testing
