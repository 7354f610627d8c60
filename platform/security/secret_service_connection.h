// The session's Secret Service (org.freedesktop.secrets) through libsecret,
// as the keychain uses it: one connection, found once, whose calls all run on
// the process's serial I/O queue and end by a deadline.
//
// A service is usable when it answers, a session can be opened with it, and
// it has a default collection that is unlocked. Without a session bus the
// look-up fails within milliseconds; a service that owns the name but never
// answers would block for D-Bus's 25 s per call, hence the deadlines, after
// which the call is cancelled.
//
// Items are matched by their attributes under the keychain's item schema
// ("service", "account", "sandbox"; all text). Values are bytes.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/security/keychain.h"
#include "platform/security/serial_worker.h"

namespace platform::security {

class SecretServiceConnection {
 public:
  using Attributes = std::map<std::string, std::string>;

  // Finds a usable service; null when there is none, with the reason (for
  // the log) in *whyNot. Blocks the caller up to about the detection
  // deadline; the work itself runs on the connection's worker.
  static std::shared_ptr<SecretServiceConnection> connect(const SecretServiceSettings& settings,
                                                          std::string* whyNot);

  ~SecretServiceConnection();
  SecretServiceConnection(const SecretServiceConnection&) = delete;
  SecretServiceConnection& operator=(const SecretServiceConnection&) = delete;

  // Creates the item with these attributes in the default collection, or
  // replaces its value when it exists (one step in the service).
  KeychainStatus store(const Attributes& attributes, const std::string& label, const Bytes& data);
  // The value of the item with these attributes; ItemNotFound when none.
  KeychainStatus lookup(const Attributes& attributes, Bytes* out);
  // Success when an item has these attributes, else ItemNotFound; does not
  // load the value.
  KeychainStatus find(const Attributes& attributes);
  // Deletes every item whose attributes include these; ItemNotFound when
  // there was none.
  KeychainStatus clear(const Attributes& attributes);

 private:
  struct Service;  // the libsecret service object, touched on the worker only
  struct Call;     // what a call on the worker gets: the service and a cancellable

  explicit SecretServiceConnection(const SecretServiceSettings& settings);
  // Runs `body` on the worker with a cancellable that is cancelled at
  // `deadline`; IOError when it does not finish.
  KeychainStatus run(std::function<KeychainStatus(const Call&)> body,
                     std::chrono::milliseconds deadline);

  SecretServiceSettings settings_;
  SerialWorker worker_;
  std::shared_ptr<Service> service_;
};

}  // namespace platform::security
