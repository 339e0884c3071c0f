/*
 * Runs throwing callables through the failure wrappers and checks what comes back, false or a
 * fallback value, and what the swallow hook was told. The hook is shared by the whole program, so
 * each test that replaces it puts the previous one back, by TCaught's destructor or by hand.
 */
#include "base/failure_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qv {
namespace {

struct TCaught {
  TCaught() {
    // The lambda keeps this object's address, so a TCaught must stay where it is until its
    // destructor swaps the old hook back.
    FPrevious = SetSwallowHook(
        [this](const char* where, const char* what) { Seen.emplace_back(where, what); });
  }
  ~TCaught() { SetSwallowHook(FPrevious); }
  std::vector<std::pair<std::string, std::string>> Seen;
  TSwallowHook FPrevious;
};

TEST(FailureGuard, SwallowsEveryFailureAndReportsWhereAndWhat) {
  TCaught caught;
  int steps = 0;
  EXPECT_TRUE(SwallowFailures("fine", [&] { ++steps; }));
  EXPECT_FALSE(SwallowFailures("std", [&] {
    ++steps;
    throw std::runtime_error("disk gone");
    ++steps;  // never reached: the state stays as far as it got
  }));
  // A thrown int has no what(), so the hook must get an empty text; a null pointer could not
  // become the std::string in Seen.
  EXPECT_FALSE(SwallowFailures("other", [] { throw 42; }));
  EXPECT_EQ(steps, 2);
  ASSERT_EQ(caught.Seen.size(), 2u);
  EXPECT_EQ(caught.Seen[0], std::make_pair(std::string("std"), std::string("disk gone")));
  EXPECT_EQ(caught.Seen[1], std::make_pair(std::string("other"), std::string()));
}

// A named function, because the test searches the reported place for this name; a longer signature
// around it passes too.
void NamedCaller() {
  SwallowFailures([] { throw std::logic_error("bad"); });
}

TEST(FailureGuard, WithoutANameTheCallingFunctionIsNamed) {
  TCaught caught;
  NamedCaller();
  ASSERT_EQ(caught.Seen.size(), 1u);
  EXPECT_NE(caught.Seen[0].first.find("NamedCaller"), std::string::npos) << caught.Seen[0].first;
  EXPECT_EQ(caught.Seen[0].second, "bad");
}

TEST(FailureGuard, ValueOrFallback) {
  TCaught caught;
  EXPECT_EQ(SwallowFailuresOr(7, "value", [] { return 3; }), 3);
  EXPECT_EQ(SwallowFailuresOr(7, "failed", []() -> int { throw std::runtime_error("x"); }), 7);
  ASSERT_EQ(caught.Seen.size(), 1u);
  EXPECT_EQ(caught.Seen[0].first, "failed");
}

TEST(FailureGuard, AFailingHookIsSwallowedToo) {
  TSwallowHook previous = SetSwallowHook([](const char*, const char*) { throw 1; });
  EXPECT_FALSE(SwallowFailures("hook", [] { throw 2; }));
  SetSwallowHook(previous);
}

}  // namespace
}  // namespace qv
