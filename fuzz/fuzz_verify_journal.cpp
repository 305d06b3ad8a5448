// The journal's verifier over whatever bytes a journal file could hold: it gives a verdict or
// refuses the file with its reason, never crashes, and leaves the file exactly as it was, with
// nothing written beside it.
//
// Input: the file's bytes, as they are.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "journal/verify.h"
#include "link/text.h"

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_verify_journal: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt SQL finds its driver through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    if (!dir.isValid()) {
        Finding("no temporary folder");
    }
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            Finding("the input could not be written");
        }
    }
    try {
        const deln::JournalVerdict verdict = deln::VerifyJournal(path);
        if (verdict.Text().empty()) {
            Finding("a verdict without its text");
        }
    } catch (const deln::TextError& e) {
        if (std::string(e.what()).empty()) {
            Finding("a refusal without its reason");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_verify_journal: %s\n", e.what());
        Finding("an error other than a refusal");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes) {
        Finding("the file was changed");
    }
    if (QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() != 1) {
        Finding("files were left beside the journal");
    }
    return 0;
}
