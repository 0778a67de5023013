#include "support/TestMain.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

namespace {

struct Entry {
    const char* name;
    TestRegistry::Factory factory;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

} // namespace

namespace TestRegistry {

int add(const char* name, Factory factory)
{
    entries().push_back({ name, std::move(factory) });
    return int(entries().size());
}

int runAll(int argc, char** argv)
{
    // "test_support JsonTest escaping" runs one class, with QtTest's own arguments after it.
    std::vector<char*> args(argv, argv + argc);
    const char* only = nullptr;
    if (args.size() > 1) {
        for (const Entry& entry : entries())
            if (qstrcmp(entry.name, args[1]) == 0)
                only = entry.name;
        if (only)
            args.erase(args.begin() + 1);
    }
    int failed = 0;
    for (const Entry& entry : entries()) {
        if (only && entry.name != only)
            continue;
        std::unique_ptr<QObject> test(entry.factory());
        if (QTest::qExec(test.get(), int(args.size()), args.data()) != 0)
            ++failed;
    }
    return failed;
}

} // namespace TestRegistry

int main(int argc, char** argv)
{
    // A widgets application on the offscreen platform serves core, platform and view tests alike.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("fr.vun"));
    QCoreApplication::setApplicationName(QStringLiteral("TavioTests"));
    return TestRegistry::runAll(argc, argv);
}
