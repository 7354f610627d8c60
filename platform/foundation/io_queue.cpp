#include "platform/foundation/io_queue.h"

#include <pthread.h>
#include <unistd.h>

#include "platform/foundation/dispatch.h"

namespace platform {

// What the queue's thread touches.
struct IoQueue::Shared {
  mutable std::mutex mutex;
  std::condition_variable wake;      // a task was posted, or stop was asked
  std::condition_variable finished;  // a task finished
  std::deque<Task> tasks;
  std::uint64_t posted = 0;
  std::uint64_t done = 0;
  bool stopping = false;
  std::thread::id threadId;
};

namespace {

// Bounds the flush at process exit: a stuck Secret Service call must not
// keep a finished program from ending.
constexpr auto kExitFlushLimit = std::chrono::seconds(5);

// Flushes the shared queue while static objects are destroyed at exit.
// Created right after the queue, so it is destroyed before anything that
// was created earlier and that queued writes may still use.
struct ExitFlush {
  explicit ExitFlush(IoQueue& queue) : queue(queue) {}
  ~ExitFlush() { queue.flushFor(kExitFlushLimit); }
  IoQueue& queue;
};

void runTasks(const std::shared_ptr<IoQueue::Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
    if (shared->tasks.empty()) return;
    IoQueue::Task task = std::move(shared->tasks.front());
    shared->tasks.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // what the task captured goes before it counts as done
    lock.lock();
    ++shared->done;
    shared->finished.notify_all();
    lock.unlock();
    Scheduler::shared().endActivity();  // after the count: a settled clock sees it done
    lock.lock();
  }
}

}  // namespace

IoQueue& IoQueue::shared() {
  // The scheduler first, so that it exists for the queue's activities.
  static Scheduler& scheduler = Scheduler::shared();
  (void)scheduler;
  // Never destroyed: late work may still post while the process exits.
  static IoQueue* queue = new IoQueue("sdk-io");
  static ExitFlush exitFlush(*queue);
  return *queue;
}

IoQueue::IoQueue(std::string name) : name_(std::move(name)) {}

IoQueue::~IoQueue() {
  std::lock_guard start(startMutex_);
  if (!thread_ || startedIn_ != ::getpid()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->wake.notify_all();
  }
  thread_->join();
}

std::shared_ptr<IoQueue::Shared> IoQueue::running(bool start) const {
  std::lock_guard lock(startMutex_);
  const pid_t pid = ::getpid();
  if (thread_ && startedIn_ == pid) return shared_;
  if (thread_) {
    // A child forked from the process that started the thread: the thread
    // did not come along, and its state may have been locked. Start afresh;
    // what the parent had queued is the parent's to write.
    (void)thread_.release();
    (void)new std::shared_ptr<Shared>(std::move(shared_));  // never touched again
  }
  if (!start) return nullptr;
  shared_ = std::make_shared<Shared>();
  thread_ = std::make_unique<std::thread>([shared = shared_, name = name_] {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    runTasks(shared);
  });
  startedIn_ = pid;
  std::lock_guard state(shared_->mutex);
  shared_->threadId = thread_->get_id();
  return shared_;
}

std::uint64_t IoQueue::enqueue(Task task) {
  const std::shared_ptr<Shared> shared = running(true);
  Scheduler::shared().beginActivity();
  std::lock_guard lock(shared->mutex);
  shared->tasks.push_back(std::move(task));
  shared->wake.notify_all();
  return ++shared->posted;
}

void IoQueue::post(Task task) {
  enqueue(std::move(task));
}

bool IoQueue::isCurrent() const {
  const std::shared_ptr<Shared> shared = running(false);
  if (!shared) return false;
  std::lock_guard lock(shared->mutex);
  return shared->threadId == std::this_thread::get_id();
}

std::size_t IoQueue::pendingCount() const {
  const std::shared_ptr<Shared> shared = running(false);
  if (!shared) return 0;
  std::lock_guard lock(shared->mutex);
  return static_cast<std::size_t>(shared->posted - shared->done);
}

bool IoQueue::waitForCount(std::uint64_t count, std::chrono::milliseconds realLimit) {
  const std::shared_ptr<Shared> shared = running(false);
  if (!shared) return true;
  std::unique_lock lock(shared->mutex);
  return shared->finished.wait_for(lock, realLimit, [&] { return shared->done >= count; });
}

void IoQueue::flush() {
  while (!flushFor(std::chrono::hours(1))) {
  }
}

bool IoQueue::flushFor(std::chrono::milliseconds realLimit) {
  if (isCurrent()) return true;
  const std::shared_ptr<Shared> shared = running(false);
  if (!shared) return true;
  std::uint64_t count = 0;
  {
    std::lock_guard lock(shared->mutex);
    count = shared->posted;
  }
  return waitForCount(count, realLimit);
}

bool IoQueue::runFor(Task task, std::chrono::milliseconds limit,
                     const std::function<void()>& onTimeout, std::chrono::milliseconds grace) {
  if (isCurrent()) return runInPlaceFor(task, limit, onTimeout);
  const std::uint64_t count = enqueue(std::move(task));
  if (waitForCount(count, limit)) return true;
  if (onTimeout) onTimeout();
  return waitForCount(count, grace);
}

void IoQueue::runAndWait(const Task& task) {
  if (isCurrent()) {
    task();
    return;
  }
  const std::uint64_t count = enqueue([&task] { task(); });  // waited for below
  while (!waitForCount(count, std::chrono::hours(1))) {
  }
}

bool IoQueue::runInPlaceFor(const Task& task, std::chrono::milliseconds limit,
                            const std::function<void()>& onTimeout) {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (cv.wait_for(lock, limit, [&] { return done; })) return;
    lock.unlock();
    if (onTimeout) onTimeout();
  });
  task();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  cv.notify_all();
  watchdog.join();
  return true;
}

}  // namespace platform
