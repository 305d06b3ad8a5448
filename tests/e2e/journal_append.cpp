// Appends entries to a journal one at a time, each its own commit, as the program does; for the
// tests that run several writers on one file.
//   journal-append FILE TAG COUNT     COUNT entries tagged TAG, numbered 0..COUNT-1
//   journal-append FILE TAG 0         until killed
// Prints the number of each entry on standard output once its commit has returned.
// Exit code 1 when an append fails (the reason on standard error), 2 on bad arguments.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "journal/journal.h"
#include "tests/e2e/journal_append.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: journal-append FILE TAG COUNT\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const long long count = std::atoll(argv[3]);
    try {
        deln::Journal journal = deln::Journal::Open(path);
        for (long long n = 0; count == 0 || n < count; ++n) {
            journal.Append(deln::test::AppendedEntry(tag, n));
            std::printf("%lld\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "journal-append %s: %s\n", argv[2], e.what());
        return 1;
    }
    return 0;
}
