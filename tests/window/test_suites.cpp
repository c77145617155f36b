/*
 * Keeps a table of test suites by name and runs the one named by the first argument. Suites enter
 * it through AddSuite during static initialisation, so the table is filled before main looks a
 * name up; main then builds the application that suite asks for and hands over the remaining
 * arguments. A missing or unknown name prints the list and returns 2.
 */
#include "test_suites.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace splicery::window_tests {
namespace {

std::map<std::string, Suite>& Suites() {
  // Made on the first call, for suites are added from static initialisers of other source files,
  // whose order against this one is not fixed.
  static std::map<std::string, Suite> suites;
  return suites;
}

// The application a suite asks for, set up as QtTest's own main functions do.
std::unique_ptr<QCoreApplication> MakeApplication(Application application, int& argc, char** argv) {
  std::unique_ptr<QCoreApplication> made;
  if (application == Application::kWidgets) made = std::make_unique<QApplication>(argc, argv);
  if (application == Application::kCore) made = std::make_unique<QCoreApplication>(argc, argv);
  if (made) made->setAttribute(Qt::AA_Use96Dpi, true);
  return made;
}

int ListSuites(const char* program) {
  std::fprintf(stderr, "usage: %s SUITE [QtTest options]\nsuites:\n", program);
  for (const auto& [name, suite] : Suites()) std::fprintf(stderr, "  %s\n", name.c_str());
  return 2;
}

}  // namespace

bool AddSuite(const char* file, Suite suite) {
  Suites().emplace(std::filesystem::path(file).stem().string(), suite);
  return true;
}

}  // namespace splicery::window_tests

int main(int argc, char** argv) {
  using splicery::window_tests::Suites;
  const auto found = argc >= 2 ? Suites().find(argv[1]) : Suites().end();
  if (found == Suites().end()) return splicery::window_tests::ListSuites(argv[0]);
  // The suite sees its options alone, as when it was a program of its own.
  std::vector<char*> arguments{argv[0]};
  // A suite was found, so argc is at least 2 and argv + 2 does not pass the end.
  arguments.insert(arguments.end(), argv + 2, argv + argc);
  arguments.push_back(nullptr);
  int count = static_cast<int>(arguments.size()) - 1;
  const auto application = splicery::window_tests::MakeApplication(found->second.application, count, arguments.data());
  return found->second.run(count, arguments.data());
}
