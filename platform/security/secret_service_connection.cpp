/*
 * Runs the keychain's libsecret calls on one serial worker, each bounded by a deadline. connect()
 * runs detect() on the worker and keeps the service only when a session opens and the default
 * collection exists and is unlocked. store, lookup, find and clear each wrap one synchronous
 * libsecret call in run(), which cancels the call's GCancellable at the deadline and answers
 * IOError when no result comes back. The lambdas sent to the worker hold their own references
 * (service, cancellable, copies of arguments), because a call past its deadline keeps running
 * after the caller returns.
 */
#include "platform/security/secret_service_connection.h"

#include <libsecret/secret.h>

#include <utility>

namespace platform::security {

namespace {

using namespace std::chrono_literals;

// After a cancel, the call ends as soon as GLib sees it; this bounds the
// wait for that.
constexpr std::chrono::milliseconds kCancelGrace = 1000ms;

// The keychain's items: generic passwords keyed by service and account, and
// by the sandbox they belong to, so that two sandboxes never see each
// other's items.
const SecretSchema kItemSchema = {"com.velmora.sdk.Keychain.GenericPassword",
                                  SECRET_SCHEMA_NONE,
                                  {
                                      {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"sandbox", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  },
                                  0,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};

// Lets unique_ptr free GLib objects with their own release function; a null pointer is skipped, so
// an empty holder needs no check.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
void unrefObject(void* object) {
  g_object_unref(object);
}
using ErrorPtr = std::unique_ptr<GError, Deleter<GError, g_error_free>>;
using TablePtr = std::unique_ptr<GHashTable, Deleter<GHashTable, g_hash_table_unref>>;
using ValuePtr = std::unique_ptr<SecretValue, Deleter<void, secret_value_unref>>;
using CollectionPtr = std::unique_ptr<SecretCollection, Deleter<void, unrefObject>>;
using CancellablePtr = std::unique_ptr<GCancellable, Deleter<void, unrefObject>>;

TablePtr attributeTable(const SecretServiceConnection::Attributes& attributes) {
  // The table owns duplicates of every name and value and frees them with g_free, so the caller's
  // strings need not outlive it.
  TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  for (const auto& [name, value] : attributes) {
    g_hash_table_insert(table.get(), g_strdup(name.c_str()), g_strdup(value.c_str()));
  }
  return table;
}

KeychainStatus statusOf(const GError* error) {
  // A locked collection is the one error told apart, as InteractionNotAllowed; every other
  // failure, cancellation included, becomes IOError.
  if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
    return KeychainStatus::InteractionNotAllowed;
  }
  return KeychainStatus::IOError;
}

std::string messageOf(const GError* error, const char* fallback) {
  return error && error->message ? error->message : fallback;
}

}  // namespace

struct SecretServiceConnection::Service {
  explicit Service(SecretService* object) : object(object) {}
  ~Service() { g_object_unref(object); }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  SecretService* const object;
};

struct SecretServiceConnection::Call {
  SecretService* service;
  GCancellable* cancellable;
};

SecretServiceConnection::SecretServiceConnection(const SecretServiceSettings& settings)
    : settings_(settings), worker_("secret-service") {}

// Moving service_ into the posted task makes this reference drop on the worker, queued after any
// call still there; calls in flight hold their own copy.
SecretServiceConnection::~SecretServiceConnection() {
  // The service object is released on the worker, after any call still
  // running there.
  worker_.post([service = std::move(service_)]() mutable { service.reset(); });
}

namespace {

// Finds the service and checks its default collection. Runs on the worker.
struct Detection {
  SecretService* service = nullptr;  // a reference, when usable
  std::string whyNot;
};

Detection detect(GCancellable* cancellable) {
  Detection result;
  GError* rawError = nullptr;
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &rawError);
  ErrorPtr error(rawError);
  if (!service) {
    result.whyNot = messageOf(error.get(), "no Secret Service");
    return result;
  }
  // Reset because the first call's error already belongs to error; the second call needs a null
  // slot.
  rawError = nullptr;
  // A missing default collection is NULL without an error.
  CollectionPtr collection(secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &rawError));
  error.reset(rawError);
  if (!collection) {
    result.whyNot = messageOf(error.get(), "the Secret Service has no default collection");
  } else if (secret_collection_get_locked(collection.get())) {
    result.whyNot = "the Secret Service's default collection is locked";
  } else {
    result.service = service;
    return result;
  }
  // Every unusable outcome releases the reference taken by secret_service_get_sync; only the
  // usable one hands it to the caller.
  g_object_unref(service);
  return result;
}

}  // namespace

std::shared_ptr<SecretServiceConnection> SecretServiceConnection::connect(
    const SecretServiceSettings& settings, std::string* whyNot) {
  std::shared_ptr<SecretServiceConnection> connection(new SecretServiceConnection(settings));
  CancellablePtr cancellable(g_cancellable_new());
  // The worker gets its own reference, released by held when detection ends, so the cancellable
  // stays alive if detection runs on after this function returns.
  GCancellable* forWorker = G_CANCELLABLE(g_object_ref(cancellable.get()));
  auto found = connection->worker_.runFor<Detection>(
      [forWorker] {
        CancellablePtr held(forWorker);
        return detect(forWorker);
      },
      settings.detectionDeadline, [&] { g_cancellable_cancel(cancellable.get()); }, kCancelGrace);
  std::string reason;
  // An empty result is read as detection not answering in time.
  if (!found) {
    reason = "the Secret Service did not answer in time";
  } else if (g_cancellable_is_cancelled(cancellable.get())) {
    reason = "the Secret Service did not answer within " +
             std::to_string(settings.detectionDeadline.count()) + " ms";
    if (found->service) g_object_unref(found->service);
  } else if (!found->service) {
    reason = found->whyNot;
  } else {
    // The connection takes over the reference from detect(); Service releases it when its last
    // holder goes.
    connection->service_ = std::make_shared<Service>(found->service);
    return connection;
  }
  if (whyNot) *whyNot = reason;
  return nullptr;
}

KeychainStatus SecretServiceConnection::run(std::function<KeychainStatus(const Call&)> body,
                                            std::chrono::milliseconds deadline) {
  CancellablePtr cancellable(g_cancellable_new());
  GCancellable* forWorker = G_CANCELLABLE(g_object_ref(cancellable.get()));
  auto status = worker_.runFor<KeychainStatus>(
      [service = service_, forWorker, body = std::move(body)] {
        CancellablePtr held(forWorker);
        return body(Call{service->object, forWorker});
      },
      deadline, [&] { g_cancellable_cancel(cancellable.get()); }, kCancelGrace);
  return status.value_or(KeychainStatus::IOError);
}

KeychainStatus SecretServiceConnection::store(const Attributes& attributes,
                                              const std::string& label, const Bytes& data) {
  return run(
      // Copies: a call that outlives its deadline must not use the caller's
      // arguments.
      [attributes, label, data](const Call& call) {
        const TablePtr table = attributeTable(attributes);
        static const char kNothing[] = "";
        // For empty data a static empty array supplies the pointer, with length 0, rather than
        // data.data().
        const char* bytes = data.empty() ? kNothing : reinterpret_cast<const char*>(data.data());
        ValuePtr value(
            secret_value_new(bytes, static_cast<gssize>(data.size()), "application/octet-stream"));
        GError* rawError = nullptr;
        const bool stored = secret_service_store_sync(call.service, &kItemSchema, table.get(),
                                                      SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                      value.get(), call.cancellable, &rawError);
        ErrorPtr error(rawError);
        return stored ? KeychainStatus::Success : statusOf(error.get());
      },
      settings_.callDeadline);
}

KeychainStatus SecretServiceConnection::lookup(const Attributes& attributes, Bytes* out) {
  // The result goes through a buffer the task also owns, so a lookup that ends after its deadline
  // writes into memory that is still alive; out is filled only on Success.
  auto found = std::make_shared<Bytes>();
  const KeychainStatus status = run(
      [attributes, found](const Call& call) {
        const TablePtr table = attributeTable(attributes);
        GError* rawError = nullptr;
        ValuePtr value(secret_service_lookup_sync(call.service, &kItemSchema, table.get(),
                                                  call.cancellable, &rawError));
        ErrorPtr error(rawError);
        // An error takes precedence; a null value without an error means no item matched.
        if (error) return statusOf(error.get());
        if (!value) return KeychainStatus::ItemNotFound;
        gsize length = 0;
        const auto* bytes =
            reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
        found->assign(bytes, bytes + length);
        return KeychainStatus::Success;
      },
      settings_.callDeadline);
  if (status == KeychainStatus::Success && out) *out = std::move(*found);
  return status;
}

KeychainStatus SecretServiceConnection::find(const Attributes& attributes) {
  return run(
      [attributes](const Call& call) {
        const TablePtr table = attributeTable(attributes);
        GError* rawError = nullptr;
        GList* items = secret_service_search_sync(call.service, &kItemSchema, table.get(),
                                                  SECRET_SEARCH_NONE, call.cancellable, &rawError);
        ErrorPtr error(rawError);
        // Only whether the list is non-empty matters. The items are freed at once, before the
        // error is checked, so a partial list never leaks.
        const bool any = items != nullptr;
        g_list_free_full(items, g_object_unref);
        if (error) return statusOf(error.get());
        return any ? KeychainStatus::Success : KeychainStatus::ItemNotFound;
      },
      settings_.callDeadline);
}

KeychainStatus SecretServiceConnection::clear(const Attributes& attributes) {
  return run(
      [attributes](const Call& call) {
        const TablePtr table = attributeTable(attributes);
        GError* rawError = nullptr;
        const bool removed = secret_service_clear_sync(call.service, &kItemSchema, table.get(),
                                                       call.cancellable, &rawError);
        ErrorPtr error(rawError);
        if (error) return statusOf(error.get());
        // secret_service_clear_sync answers false without an error when nothing matched, which
        // becomes ItemNotFound.
        return removed ? KeychainStatus::Success : KeychainStatus::ItemNotFound;
      },
      settings_.callDeadline);
}

}  // namespace platform::security
