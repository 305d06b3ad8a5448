// Appends entries to a journal one at a time, each its own commit, as the program does; for the
// tests that run several writers on one journal.
//   journal-append FILE TAG COUNT             COUNT entries tagged TAG, numbered 0..COUNT-1
//   journal-append FILE TAG 0                 until killed
//   journal-append ADDRESS TAG COUNT QUEUE    the same to a postgresql:// journal, QUEUE the
//                                             local file the entries wait in; the server is
//                                             tried at every entry
//   journal-append ADDRESS --deliver QUEUE    delivers what waits in QUEUE, ten a transaction,
//                                             printing the count after each
// Prints the number of each entry on standard output once its commit has returned; with a
// server, each new reason it cannot be used on standard error. Exit code 1 when an append fails
// (the reason on standard error), 2 on bad arguments.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "journal/journal.h"
#include "journal/location.h"
#include "journal/shared_journal.h"
#include "tests/e2e/journal_append.h"

namespace {

void Say(const std::optional<deln::ServerUnavailable>& problem, std::string& said) {
    const std::string text = problem ? problem->what() : std::string();
    if (!text.empty() && text != said) {
        std::fprintf(stderr, "journal-append: %s\n", text.c_str());
    }
    said = text;
}

int ToServer(const deln::ServerAddress& server, const QString& tag, long long count,
             const QString& queue) {
    deln::SharedJournal::Options options;
    options.retryMs = 0;
    options.batch = 10;
    deln::SharedJournal journal(server, queue, options);
    std::string said;
    if (tag == QLatin1String("--deliver")) {
        journal.OnBatch([](qint64 delivered) {
            std::printf("%lld\n", static_cast<long long>(delivered));
            std::fflush(stdout);
        });
        journal.Deliver();
        Say(journal.Problem(), said);
        return journal.Problem() ? 1 : 0;
    }
    for (long long n = 0; count == 0 || n < count; ++n) {
        journal.Append(deln::test::AppendedEntry(tag, n));
        Say(journal.Problem(), said);
        std::printf("%lld\n", n);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: journal-append FILE|ADDRESS TAG COUNT [QUEUE]\n");
        return 2;
    }
    const QString where = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const long long count = std::atoll(argv[3]);
    try {
        const deln::JournalLocation location = deln::ParseJournalLocation(where);
        if (location.server) {
            if (argc != 5 && tag != QLatin1String("--deliver")) {
                std::fprintf(stderr, "journal-append: a server needs its QUEUE file\n");
                return 2;
            }
            return ToServer(*location.server, tag, count,
                            QString::fromLocal8Bit(argv[argc == 5 ? 4 : 3]));
        }
        deln::Journal journal = deln::Journal::Open(where);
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
