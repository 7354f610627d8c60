// Product requests answer on a thread of their own: a response and then
// requestDidFinish on that one thread, or a failure alone.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/foundation/log.h"
#include "platform/storekit/sk_products_request.h"
#include "tests/platform/storekit/store_test_support.h"

namespace storekit_test {
namespace {

// Records callbacks from the store's threads.
class RecordingDelegate : public SKProductsRequestDelegate {
 public:
  // One record per delegate callback. It keeps which thread ran it, whether that was the main
  // thread, and which request it was for, so names() can filter by request.
  struct Call {
    std::string name;  // "response", "finish", "fail"
    std::thread::id thread;
    bool onMain;
    const SKProductsRequest* request;
  };

  // The lock is needed because the store calls in from its own threads while the test thread
  // reads. A later response overwrites an earlier one.
  void productsRequest(SKProductsRequest& request, const SKProductsResponse& response) override {
    std::lock_guard lock(mutex_);
    response_ = response;
    calls_.push_back({"response", std::this_thread::get_id(), isMainThread(), &request});
  }
  void requestDidFinish(SKProductsRequest& request) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({"finish", std::this_thread::get_id(), isMainThread(), &request});
  }
  // The failure callback keeps only the latest error and records a "fail" entry.
  void request(SKProductsRequest& request, const SKError& error) override {
    std::lock_guard lock(mutex_);
    error_ = error;
    calls_.push_back({"fail", std::this_thread::get_id(), isMainThread(), &request});
  }

  // Returns a copy taken under the lock, so callers can iterate without holding the mutex.
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // With no argument, returns every callback name in arrival order; given a request, returns only
  // that request's names. The function takes no lock itself because calls() already does, which
  // avoids locking the mutex twice.
  std::vector<std::string> names(const SKProductsRequest* only = nullptr) const {
    std::vector<std::string> list;
    for (const auto& call : calls()) {
      if (!only || call.request == only) list.push_back(call.name);
    }
    return list;
  }
  SKProductsResponse response() const {
    std::lock_guard lock(mutex_);
    return response_;
  }
  std::optional<SKError> error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  // Declared mutable so the const readers can still lock it.
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  SKProductsResponse response_;
  std::optional<SKError> error_;
};

class ProductsRequestTest : public StoreTest {
 protected:
  // The delegate is set before start() so no early callback is lost. The request is returned so
  // tests can filter by its pointer or call start() again.
  std::shared_ptr<SKProductsRequest> startRequest(std::vector<std::string> identifiers) {
    auto request = SKProductsRequest::make(std::move(identifiers), store_);
    request->setDelegate(delegate_);
    request->start();
    return request;
  }
  // Runs the shared scheduler until its pending work is done, and fails if settle() reports it
  // could not.
  void settle() { ASSERT_TRUE(Scheduler::shared().settle()); }

  // One delegate is shared by every request a test starts.
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

// One request should produce exactly two callbacks, a response and then finish. Both must arrive
// on the same thread, which is neither the test's own thread nor the main thread.
TEST_F(ProductsRequestTest, TheResponseComesBeforeFinishOnOneThreadThatIsNotMain) {
  startRequest({kGold});
  settle();
  const auto calls = delegate_->calls();
  ASSERT_EQ(delegate_->names(), (std::vector<std::string>{"response", "finish"}));
  // Indexing calls[0] and calls[1] is valid only because the ASSERT above has already ended the
  // test if there were not exactly two calls.
  EXPECT_EQ(calls[0].thread, calls[1].thread);
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_FALSE(calls[0].onMain);
  const auto response = delegate_->response();
  ASSERT_EQ(response.products.size(), 1u);
  const SKProduct& gold = response.products[0];
  EXPECT_EQ(gold.productIdentifier(), kGold);
  EXPECT_EQ(gold.price().description(), "0.99");
  EXPECT_EQ(gold.localizedTitle(), "100 Gold");
  EXPECT_EQ(gold.localizedDescription(), "A pouch of 100 gold coins");
  EXPECT_EQ(gold.priceLocale().currencyCode(), "USD");
  EXPECT_EQ(gold.priceLocale().currencySymbol(), "$");
}

// The input holds an unknown identifier and kNoAds twice. The response lists kNoAds then kGold,
// which is the first-seen order with the duplicate kept once, and it reports only the unknown
// identifier as invalid.
TEST_F(ProductsRequestTest, UnknownIdentifiersAreListedAsInvalidAndTheOrderIsKept) {
  startRequest({kNoAds, "com.velmora.unknown", kGold, kNoAds});
  settle();
  const auto response = delegate_->response();
  ASSERT_EQ(response.products.size(), 2u);
  EXPECT_EQ(response.products[0].productIdentifier(), kNoAds);
  EXPECT_EQ(response.products[1].productIdentifier(), kGold);
  EXPECT_EQ(response.invalidProductIdentifiers, std::vector<std::string>{"com.velmora.unknown"});
  EXPECT_EQ(delegate_->names(), (std::vector<std::string>{"response", "finish"}));
}

// When no identifier is known, the request still succeeds: it delivers an empty product list and
// then finish, not a failure.
TEST_F(ProductsRequestTest, NoKnownProductGivesAnEmptyResponseThenFinish) {
  startRequest({"com.velmora.unknown"});
  settle();
  EXPECT_TRUE(delegate_->response().products.empty());
  EXPECT_EQ(delegate_->names(), (std::vector<std::string>{"response", "finish"}));
}

// The scripted failure is consumed by the next request only. The delegate's call list keeps
// growing across both requests, so the later success appends "response" and "finish" after "fail".
TEST_F(ProductsRequestTest, AScriptedFailureIsTheOnlyCallback) {
  store_->scriptProductsRequestFailure(
      SKError::withCode(SKErrorCloudServiceNetworkConnectionFailed));
  startRequest({kGold});
  settle();
  EXPECT_EQ(delegate_->names(), std::vector<std::string>{"fail"});
  EXPECT_FALSE(delegate_->calls()[0].onMain);
  const auto error = delegate_->error();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, SKErrorCloudServiceNetworkConnectionFailed);
  EXPECT_EQ(error->description(),
            "Error Domain=SKErrorDomain Code=7 \"Cannot connect to iTunes Store\" "
            "UserInfo={NSLocalizedDescription=Cannot connect to iTunes Store}");
  startRequest({kGold});  // the script held one failure only
  settle();
  EXPECT_EQ(delegate_->names(), (std::vector<std::string>{"fail", "response", "finish"}));
}

// Both requests are in flight before the scheduler runs, and one delegate serves both. Filtering
// names() by request pointer checks that each request got its own pair and that neither request's
// answers went to the other.
TEST_F(ProductsRequestTest, TwoRequestsAtOnceAnswerOnceEach) {
  const auto first = startRequest({kGold});
  const auto second = startRequest({"com.velmora.unknown"});
  settle();
  EXPECT_EQ(delegate_->names(first.get()), (std::vector<std::string>{"response", "finish"}));
  EXPECT_EQ(delegate_->names(second.get()), (std::vector<std::string>{"response", "finish"}));
}

// The second start() comes while the first is still pending. It must leave one log line and add no
// callbacks, so the request still answers exactly once.
TEST_F(ProductsRequestTest, ASecondStartIsLoggedAndIgnored) {
  LogCapture log;
  const auto request = startRequest({kGold});
  request->start();
  settle();
  EXPECT_EQ(log.count("SKProductsRequest: start ignored"), 1u);
  EXPECT_EQ(delegate_->names(), (std::vector<std::string>{"response", "finish"}));
}

// Cancelling before start means nothing is delivered. After the test drops its reference and the
// scheduler settles, the weak pointer must be expired, so nothing keeps the request alive after it
// has answered.
TEST_F(ProductsRequestTest, ACancelledRequestOrAGoneDelegateHearsNothing) {
  auto request = SKProductsRequest::make({kGold}, store_);
  request->setDelegate(delegate_);
  request->cancel();
  request->start();
  std::weak_ptr<SKProductsRequest> watch = request;
  request.reset();
  settle();
  EXPECT_TRUE(delegate_->calls().empty());
  EXPECT_TRUE(watch.expired()) << "the request is released once it has answered";

  // Here the delegate is released before the request answers. The test asserts nothing and passes
  // as long as settling completes.
  auto other = std::make_shared<RecordingDelegate>();
  auto orphan = SKProductsRequest::make({kGold}, store_);
  orphan->setDelegate(other);
  orphan->start();
  other.reset();
  settle();
}

// SKProductsRequest::make without a store answers from the process-wide default. Resetting the
// default queue before and after keeps its state from reaching other tests run in the same
// process.
TEST_F(ProductsRequestTest, TheProcessStoreAnswersWhenNoneIsGiven) {
  SKPaymentQueue::resetDefaultQueueForTesting();
  auto request = SKProductsRequest::make({kVip});
  request->setDelegate(delegate_);
  request->start();
  settle();
  const auto response = delegate_->response();
  ASSERT_EQ(response.products.size(), 1u);
  const SKProduct& vip = response.products[0];
  EXPECT_EQ(vip.price().description(), "6");
  EXPECT_EQ(vip.type(), SKProductType::AutoRenewable);
  EXPECT_EQ(vip.priceLocale().currencySymbol(), "€");
  SKPaymentQueue::resetDefaultQueueForTesting();
}

}  // namespace
}  // namespace storekit_test
