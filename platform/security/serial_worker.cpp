/*
 * Forwards a named worker's tasks to an IoQueue, the shared one by default, so they run in order
 * with that queue's other tasks. runTask hands its arguments to IoQueue::runFor and returns its
 * answer.
 */
#include "platform/security/serial_worker.h"

#include "platform/foundation/io_queue.h"

namespace platform::security {

SerialWorker::SerialWorker(std::string name) : SerialWorker(std::move(name), IoQueue::shared()) {}

SerialWorker::SerialWorker(std::string name, IoQueue& queue)
    : name_(std::move(name)), queue_(queue) {}

SerialWorker::~SerialWorker() = default;

void SerialWorker::post(std::function<void()> task) {
  queue_.post(std::move(task));
}

bool SerialWorker::runTask(std::function<void()> task, std::chrono::milliseconds limit,
                           const std::function<void()>& onTimeout,
                           std::chrono::milliseconds grace) {
  return queue_.runFor(std::move(task), limit, onTimeout, grace);
}

}  // namespace platform::security
