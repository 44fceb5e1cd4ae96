// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every Qt Test class of one test executable.
//
// Each test file registers its class with TALLYFOLD_TEST(Class). Set
// TALLYFOLD_TEST_CLASS=Class to run one class; the remaining arguments go to
// Qt Test as usual (for example a test function name, or -v2). --classes
// prints the class names, one a line: CMake makes a ctest entry of each.
#pragma once

#include <QByteArray>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace tallyfold::test {

struct Suite
{
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

inline std::vector<Suite>& Suites()
{
    static std::vector<Suite> suites;
    return suites;
}

inline bool Register(const char* name, std::function<std::unique_ptr<QObject>()> make)
{
    Suites().push_back({name, std::move(make)});
    return true;
}

template <typename App> int RunAll(int argc, char** argv)
{
    // Before the application: listing needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--classes") == 0) {
        for (const Suite& suite : Suites())
            std::printf("%s\n", suite.name);
        return 0;
    }
    App app(argc, argv);
    const QByteArray only = qgetenv("TALLYFOLD_TEST_CLASS");
    int failed = 0;
    bool found = only.isEmpty();
    for (const Suite& suite : Suites()) {
        if (!only.isEmpty() && only != suite.name)
            continue;
        found = true;
        const std::unique_ptr<QObject> object = suite.make();
        failed += QTest::qExec(object.get(), argc, argv) != 0 ? 1 : 0;
    }
    // A misspelt or renamed class must not pass by running nothing.
    if (!found) {
        std::fprintf(stderr, "no test class %s here\n", only.constData());
        return 1;
    }
    return failed;
}

} // namespace tallyfold::test

#define TALLYFOLD_TEST(Class)                                                                      \
    static const bool registered##Class =                                                          \
        ::tallyfold::test::Register(#Class, [] { return std::make_unique<Class>(); });
