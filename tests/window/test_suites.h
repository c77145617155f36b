// Several QtTest suites in one program, each run by its name as the first
// argument: Qt, the window and the sanitizers' runtime are linked once for
// every suite rather than once a suite.
#pragma once

#include <QTest>

namespace splicery::window_tests {

// What a suite runs in, as QTEST_MAIN, QTEST_GUILESS_MAIN and
// QTEST_APPLESS_MAIN give it.
enum class Application { kWidgets, kCore, kNone };

using SuiteRun = int (*)(int argc, char** argv);

struct Suite {
  Application application;
  SuiteRun run;
};

// Adds the suite of the source file `file`, named as its stem
// ("wizard_flow_test"); true, for a static initialiser.
bool AddSuite(const char* file, Suite suite);

template <typename TestObject>
int RunSuite(int argc, char** argv) {
  TestObject test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace splicery::window_tests

// In place of QTEST_MAIN and its kin: SPLICERY_TEST_SUITE(WizardFlowTest, kWidgets).
#define SPLICERY_TEST_SUITE(TestObject, application)                                             \
  [[maybe_unused]] static const bool TestObject##Added = splicery::window_tests::AddSuite(       \
      __FILE__, {splicery::window_tests::Application::application, &splicery::window_tests::RunSuite<TestObject>});
