// deln-cli: the meter work of the window from a terminal or a script (docs/deln-cli.md).

#include <unistd.h>
#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/texts.h"
#include "journal/verify.h"
#include "service/journal/journal_keeper.h"
#include "service/port/port_memory.h"
#include "service/text/languages.h"
#include "service/text/texts.h"

namespace {

using namespace deln::cli;

void Say(const QString& text) {
    std::fprintf(stderr, "deln-cli: %s\n", text.toUtf8().constData());
}

// The language asked for by --lang, read before the rest so that even a bad command line is
// told in it; the system's when none is asked or it is not known.
deln::Language AskedLanguage(const std::vector<std::string>& args) {
    deln::Language language = deln::LanguageOf(QLocale::system());
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--lang") {
            language = deln::LanguageNamed(QString::fromStdString(args[i + 1])).value_or(language);
        }
    }
    for (const std::string& arg : args) {
        if (arg.starts_with("--lang=")) {
            language =
                deln::LanguageNamed(QString::fromStdString(arg.substr(7))).value_or(language);
        }
    }
    return language;
}

// Only the program's own texts: Qt's are not shown here.
void InstallLanguage(QCoreApplication& app, deln::Language language) {
    const QStringList missing = deln::InstallTranslations(app, language);
    if (language == deln::Language::English && !missing.isEmpty()) {
        Say(deln::Tr(DELN_TR_NOOP("deln", "не найдены переводы: %1"))
                .arg(missing.join(QStringLiteral(", "))));
    }
}

// Prints the usage or the version when that is the command; false for a command for meters.
bool PrintedHelpOrVersion(const Options& options) {
    if (options.command == Command::Help) {
        std::printf("%s\n", deln::Tr(deln::MarkedText{kUsageText,
                                                      {"~/.local/share/deln-setup/journal.sqlite"}})
                                .toUtf8()
                                .constData());
        return true;
    }
    if (options.command == Command::Version) {
        std::printf("deln-cli %s\n", DELN_VERSION);
        return true;
    }
    return false;
}

// As the window chooses it: --journal, else the window's settings (a laboratory's server), else
// the default file.
deln::JournalLocation ChosenJournal(const Options& options) {
    const std::unique_ptr<QSettings> settings = deln::PortMemory::UserSettings();
    return deln::ChooseJournal(
        options.journal.empty() ? std::nullopt
                                : std::optional<QString>(QString::fromLocal8Bit(options.journal)),
        settings.get());
}

std::unique_ptr<deln::JournalKeeper> StartJournal(const deln::JournalLocation& journal) {
    auto keeper = std::make_unique<deln::JournalKeeper>(journal);
    QObject::connect(keeper.get(), &deln::JournalKeeper::unavailable,
                     [](const deln::MarkedText& reason) { Say(deln::Tr(reason)); });
    return keeper;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("deln-setup"));
    QCoreApplication::setApplicationName(QStringLiteral("deln-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DELN_VERSION));

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    InstallLanguage(app, AskedLanguage(args));

    Options options;
    try {
        options = ParseArguments(args);
    } catch (const UsageError& e) {
        Say(deln::TrError(e));
        Say(deln::Tr(deln::MarkedText{kUsageHintText, {"deln-cli"}}));
        return kExitBadInput;
    }
    if (PrintedHelpOrVersion(options)) {
        return kExitDone;
    }
    // Numbers for scripts with a point, whatever the user's locale.
    if (options.json) {
        QLocale::setDefault(QLocale::c());
    }
    Terminal terminal;
    terminal.progress = isatty(fileno(stderr)) != 0;
    // A dry run does nothing to a meter: nothing goes into the journal.
    std::unique_ptr<deln::JournalKeeper> keeper;
    if (!options.dryRun) {
        deln::JournalLocation journal;
        try {
            journal = ChosenJournal(options);
        } catch (const deln::TextError& e) {
            Say(deln::TrError(e));
            return kExitBadInput;
        }
        keeper = StartJournal(journal);
    }
    return RunCommand(options, keeper.get(), terminal);
}
