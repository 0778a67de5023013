#pragma once

#include <QObject>

#include <functional>

// Puts several QtTest classes in one executable: each test file registers its class with
// TAVIO_TEST(Class), and the runner's main() runs them all in registration order.
namespace TestRegistry {
using Factory = std::function<QObject*()>;
int add(const char* name, Factory factory);
// Runs every registered class, or only the one named by the first argument; the number of
// classes that failed.
int runAll(int argc, char** argv);
} // namespace TestRegistry

#define TAVIO_TEST(Class)                                                                          \
    static const int tavioRegistered##Class = TestRegistry::add(#Class, [] { return new Class; });
