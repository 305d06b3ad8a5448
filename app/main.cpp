// Program entry: the application title, the main window with its device port, the About window,
// and the message loop.

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/calibration/capture_control.h"
#include "app/dialogs/about_window.h"
#include "app/main_window.h"
#include "journal/location.h"
#include "journal/verify.h"
#include "service/port/port_memory.h"
#include "service/port/qt_serial_port.h"
#include "service/port/serial_port.h"
#include "service/text/languages.h"
#include "service/text/texts.h"

namespace {

// The application title, in the window's language once the translations are in.
constexpr const char* kTitle = DELN_TR_NOOP("deln", "Настройка ДЕЛН 4020-Ех");

struct Options {
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Serial port of the device for this run (default: the "
                                           "port opened last, else %1). A name without a slash is "
                                           "looked up in /dev; full paths such as /dev/pts/3 are "
                                           "taken as given.")
                                .arg(deln::FirstSerialPortName()),
                            QStringLiteral("NAME")};
    QCommandLineOption refPort{QStringLiteral("ref-port"),
                               QStringLiteral("Serial port of the reference device for this run "
                                              "(default: the port opened last, else %1).")
                                   .arg(deln::FirstSerialPortName()),
                               QStringLiteral("NAME")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Append every frame written and every packet received "
                                            "on either port to FILE, a line each."),
                             QStringLiteral("FILE")};
    QCommandLineOption noSettings{
        QStringLiteral("no-settings"),
        QStringLiteral("Neither read nor write the remembered ports: each port starts as if "
                       "none had been used before.")};
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("The window's language: ru or en (default: the user's "
                                           "locale, English for an English one, else Russian)."),
                            QStringLiteral("CODE")};
    QCommandLineOption journal{
        QStringLiteral("journal"),
        QStringLiteral("Keep the journal of what is done to the meters in FILE (default: the "
                       "settings file's journal/location, else %1), or on a PostgreSQL server: "
                       "postgresql://user@host:port/database, the password from ~/.pgpass or "
                       "PGPASSWORD; entries the server cannot take yet wait in the default file.")
            .arg(QStringLiteral("~/.local/share/deln-setup/journal.sqlite")),
        QStringLiteral("FILE|ADDRESS")};
    // Handled before the window (JournalToVerify); listed here for --help.
    QCommandLineOption verifyJournal{
        QStringLiteral("verify-journal"),
        QStringLiteral("--verify-journal [FILE|ADDRESS]: check the journal FILE, or on the server "
                       "postgresql://user@host:port/database (default: the settings file's "
                       "journal/location, else %1), for "
                       "changed, deleted or inserted entries, print the verdict and exit: 0 when "
                       "it holds, 1 when not.")
            .arg(QStringLiteral("~/.local/share/deln-setup/journal.sqlite"))};
    QCommandLineOption calibration{
        QStringLiteral("calibration"),
        QStringLiteral("Show the calibration view: the reference device, the calibration menu, "
                       "the chart and the table of points.")};
};

void Describe(QCommandLineParser& parser, const Options& options) {
    QCoreApplication::setOrganizationName(QStringLiteral("deln-setup"));
    QCoreApplication::setApplicationName(QString::fromUtf8(kTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral(DELN_VERSION));
    parser.setApplicationDescription(
        QStringLiteral("Set-up tool for the DELN 4020-Ex gas flow meter on a serial port."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.port);
    parser.addOption(options.refPort);
    parser.addOption(options.lang);
    parser.addOption(options.noSettings);
    parser.addOption(options.calibration);
    parser.addOption(options.trace);
    parser.addOption(options.journal);
    parser.addOption(options.verifyJournal);
}

// --help and --version answer without a display.
bool AsksForInformation(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all" ||
            arg == "--version" || arg == "-v") {
            return true;
        }
    }
    return false;
}

// --verify-journal [FILE] or --verify-journal=FILE: the file to check; an empty string for the
// default one; nullopt when not asked. Its value is optional, which QCommandLineParser cannot say.
std::optional<QString> JournalToVerify(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--verify-journal") {
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                return QString::fromLocal8Bit(argv[i + 1]);
            }
            return QString();
        }
        if (arg.startsWith("--verify-journal=")) {
            return QString::fromLocal8Bit(arg.mid(int(qstrlen("--verify-journal="))));
        }
    }
    return std::nullopt;
}

// The language asked for with --lang, else the user's.
deln::Language TerminalLanguage(int argc, char* argv[]) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--lang") {
            if (const auto asked = deln::LanguageNamed(QString::fromLocal8Bit(argv[i + 1]))) {
                return *asked;
            }
        }
    }
    return deln::LanguageOf(QLocale::system());
}

int RunJournalCheck(int argc, char* argv[], QString path) {
    QCoreApplication core(argc, argv);
    deln::InstallTranslations(core, TerminalLanguage(argc, argv));
    if (path.isEmpty()) {
        // The journal the program would keep: the settings file's, else the default file.
        QCoreApplication::setOrganizationName(QStringLiteral("deln-setup"));
        const bool noSettings = std::any_of(argv + 1, argv + argc, [](const char* arg) {
            return QByteArray(arg) == "--no-settings";
        });
        try {
            const std::unique_ptr<QSettings> settings =
                noSettings ? nullptr : deln::PortMemory::UserSettings();
            path = deln::ChooseJournal(std::nullopt, settings.get()).Name();
        } catch (const deln::TextError& e) {
            std::fprintf(stderr, "%s\n", deln::Tr(e.text()).toUtf8().constData());
            return 1;
        }
    }
    return deln::VerifyJournalCommand(
        path, stdout, stderr, [](std::string_view text) { return deln::Tr(text).toStdString(); });
}

// The help or the version, printed; nothing else runs. Written as UTF-8 on every system: Qt's
// own printing takes Windows' ANSI code page, which has no Cyrillic outside a Russian Windows.
int ShowInformation(int argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    const Options options;
    Describe(parser, options);
    parser.parse(QCoreApplication::arguments());
    QString text;
    if (parser.isSet(QStringLiteral("version"))) {
        text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                             QCoreApplication::applicationVersion());
    } else if (parser.isSet(QStringLiteral("help"))) {
        text = parser.helpText();
    } else {
        parser.process(core);  // --help-all: prints and exits
    }
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

// The window, and Qt's own dialogs and buttons, in the user's language or the one asked for.
// False, said on the terminal, for a language --lang does not know.
bool InstallLanguage(QApplication& app, const QCommandLineParser& parser, const Options& options) {
    deln::Language language = deln::LanguageOf(QLocale::system());
    if (parser.isSet(options.lang)) {
        const std::optional<deln::Language> asked = deln::LanguageNamed(parser.value(options.lang));
        if (!asked) {
            std::fprintf(stderr, "deln-setup: --lang takes ru or en, not %s\n",
                         parser.value(options.lang).toUtf8().constData());
            return false;
        }
        language = *asked;
    }
    const QStringList missing = deln::InstallTranslations(app, language);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "deln-setup: %s\n",
                     deln::Tr(DELN_TR_NOOP("deln", "не найдены переводы: %1"))
                         .arg(missing.join(QStringLiteral(", ")))
                         .toUtf8()
                         .constData());
    }
    return true;
}

// The remembered ports, unless --no-settings; a settings file that cannot be used is said.
std::unique_ptr<deln::PortMemory> OpenPortMemory(const QCommandLineParser& parser,
                                                 const Options& options) {
    if (parser.isSet(options.noSettings)) {
        return nullptr;
    }
    auto memory = std::make_unique<deln::PortMemory>(deln::PortMemory::UserSettings());
    if (!memory->Problem().isEmpty()) {
        std::fprintf(stderr, "deln-setup: %s\n", memory->Problem().toUtf8().constData());
    }
    return memory;
}

std::optional<QString> Given(const QCommandLineParser& parser, const QCommandLineOption& option) {
    return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
}

// The main window on its two ports. A port named on the command line is for this run only: it
// is not remembered.
std::unique_ptr<TForm1> MakeWindow(const QCommandLineParser& parser, const Options& options,
                                   deln::PortMemory* memory) {
    const std::optional<QString> devicePort = Given(parser, options.port);
    const std::optional<QString> referencePort = Given(parser, options.refPort);
    auto form1 = std::make_unique<TForm1>(
        new deln::QtSerialPort(deln::StartSettings(deln::PortRole::Device, devicePort, memory)),
        new deln::QtSerialPort(
            deln::StartSettings(deln::PortRole::Reference, referencePort, memory)));
    if (memory && !devicePort) {
        deln::RememberWhenOpened(*form1->ComPort1, deln::PortRole::Device, *memory);
    }
    if (memory && !referencePort) {
        deln::RememberWhenOpened(*form1->ComPort2, deln::PortRole::Reference, *memory);
    }
    return form1;
}

// The calibration's conditions kept in the settings file; ones it refuses are said.
void RememberConditions(TForm1& form1) {
    const QString refused = form1.Capture().Remember(deln::PortMemory::UserSettings());
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "deln-setup: %s\n",
                     deln::Tr(DELN_TR_NOOP("deln",
                                           "условия калибровки из файла настроек не "
                                           "используются: %1"))
                         .arg(refused)
                         .toUtf8()
                         .constData());
    }
}

// The trace, the journal and the view asked for on the command line, then the device port.
// `withSettings`: the settings file is read (no --no-settings).
void StartWindow(TForm1& form1, const QCommandLineParser& parser, const Options& options,
                 bool withSettings) {
    if (parser.isSet(options.trace)) {
        form1.SetTrace(
            std::make_unique<deln::TraceFile>(parser.value(options.trace).toStdString()));
    }
    // Opened when the first entry comes, not here: start-up never waits for the journal.
    const std::unique_ptr<QSettings> settings =
        withSettings ? deln::PortMemory::UserSettings() : nullptr;
    const deln::JournalLocation journal =
        deln::ChooseJournal(Given(parser, options.journal), settings.get());
    form1.SetJournal(journal.server ? journal.server->Text() : journal.file);
    if (parser.isSet(options.calibration)) {
        form1.ShowCalibrationView();
    }
    form1.OpenAtStart();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<QString> journal = JournalToVerify(argc, argv)) {
        return RunJournalCheck(argc, argv, *journal);
    }
    if (AsksForInformation(argc, argv)) {
        return ShowInformation(argc, argv);
    }

    QApplication app(argc, argv);
    QCommandLineParser parser;
    const Options options;
    Describe(parser, options);
    QApplication::setDesktopFileName(QStringLiteral("deln-setup"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/deln-setup.png")));
    parser.process(app);
    if (!InstallLanguage(app, parser, options)) {
        return 1;
    }
    QCoreApplication::setApplicationName(deln::Tr(kTitle));

    // Outlives the window, whose ports write to it.
    const std::unique_ptr<deln::PortMemory> memory = OpenPortMemory(parser, options);
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    try {
        form1 = MakeWindow(parser, options, memory.get());
        if (memory) {
            RememberConditions(*form1);
        }
        StartWindow(*form1, parser, options, memory != nullptr);
        form2 = std::make_unique<TForm2>(form1.get());
        form1->SetAboutWindow(form2.get());
    } catch (const std::exception& e) {
        // Said on the terminal too, where a box would go unseen (no screen, a script).
        std::fprintf(stderr, "deln-setup: %s\n", deln::TrError(e).toUtf8().constData());
        if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
            QMessageBox::critical(nullptr, deln::Tr(kTitle), deln::TrError(e));
        }
        return 1;
    }
    form1->show();
    const int code = QApplication::exec();
    form1->SetAboutWindow(nullptr);
    form2.reset();
    return code;
}
