// Drives one store from its own process, for the tests that run several writers at once or
// kill one in the middle of its work:
//   store-writer <file name> <path> <writer> <count>
// makes `count` updates (0: until killed), saying "ok" on a line after each one.
#include "Base/Failure.h"
#include "Stores/StoreCatalogue.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const StoreKind* kind = arguments.size() == 5 ? StoreCatalogue::find(arguments[1]) : nullptr;
    if (!kind) {
        std::fputs("usage: store-writer <file name> <path> <writer> <count>\n", stderr);
        return 64;
    }
    const int writer = arguments[3].toInt();
    const int count = arguments[4].toInt();
    for (int n = 0; count == 0 || n < count; ++n) {
        try {
            kind->update(arguments[2], StoreCatalogue::mark(writer, n));
        } catch (const Failure& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            return 1;
        }
        std::fputs("ok\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}
