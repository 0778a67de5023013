#include "support/TestMain.h"

#include <QGuiApplication>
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
    entries().push_back({name, std::move(factory)});
    return int(entries().size());
}

int runAll(int argc, char** argv)
{
    int failed = 0;
    for (const Entry& entry : entries()) {
        std::unique_ptr<QObject> test(entry.factory());
        if (QTest::qExec(test.get(), argc, argv) != 0)
            ++failed;
    }
    return failed;
}

} // namespace TestRegistry

int main(int argc, char** argv)
{
    // A GUI application on the offscreen platform serves core and platform tests alike.
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("fr.vun"));
    QCoreApplication::setApplicationName(QStringLiteral("TavioTests"));
    return TestRegistry::runAll(argc, argv);
}
