// The window in a process of its own, for the journal test that kills it during a write:
//   e2e_journal_child --port PTY --journal FILE
// reads the meter (F1) and prints "read" once the journal holds the read; on a line "write" on
// its standard input types a new speed coefficient, starts the parameter write (Ctrl+F1) and
// prints "writing" once the first write intent is in the journal; on a line "record PATH" turns
// "Цикл" on, records the trend to PATH and prints "recorded" once three polls are in the file.
// Then it only runs its loop, until it is killed or its standard input closes.

#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/trend/trend_feed.h"
#include "journal/journal.h"
#include "link/register_table.h"
#include "link/registers.h"
#include "service/journal/window_journal.h"
#include "service/port/qt_serial_port.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"

namespace {

void Say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Whether the journal holds an entry of `kind`. Read through the window's own connection.
bool Holds(TForm1& form, deln::EntryKind kind) {
    deln::Journal* journal = form.Journal() != nullptr ? form.Journal()->Keeper().Get() : nullptr;
    if (journal == nullptr) {
        return false;
    }
    deln::EntryFilter filter;
    filter.kind = kind;
    filter.limit = 1;
    return !journal->Entries(filter).empty();
}

// Calls `then` once the journal holds an entry of `kind`, looking every few milliseconds.
void WhenJournalHolds(TForm1& form, deln::EntryKind kind, std::function<void()> then) {
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &form, kind, then = std::move(then)] {
        if (Holds(form, kind)) {
            poll->stop();
            poll->deleteLater();
            then();
        }
    });
    poll->start(5);
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("meter's port"),
                                  QStringLiteral("PTY"));
    const QCommandLineOption journalFile(QStringLiteral("journal"), QStringLiteral("journal"),
                                         QStringLiteral("FILE"));
    parser.addOption(port);
    parser.addOption(journalFile);
    parser.process(app);
    if (!parser.isSet(port) || !parser.isSet(journalFile)) {
        std::fputs("e2e_journal_child: --port PTY --journal FILE\n", stderr);
        return 2;
    }

    // The ports as main() makes them.
    TForm1 form(new deln::QtSerialPort(deln::DevicePortSettings(parser.value(port))),
                new deln::QtSerialPort(deln::ReferencePortSettings(deln::FirstSerialPortName())));
    // Nothing may wait for a click: messages and questions go to the test's output.
    form.SetMessageHook([](const QString& text) {
        std::fprintf(stderr, "e2e_journal_child: message: %s\n", text.toUtf8().constData());
    });
    form.SetQuestionHook([](const QString& text) {
        std::fprintf(stderr, "e2e_journal_child: question: %s\n", text.toUtf8().constData());
        return false;
    });
    form.SetJournal(parser.value(journalFile));
    form.OpenAtStart();
    if (!form.ComPort1->isOpen()) {
        std::fputs("e2e_journal_child: the port did not open\n", stderr);
        return 1;
    }
    form.show();

    form.N18->trigger();
    WhenJournalHolds(form, deln::EntryKind::Read, [] { Say("read"); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray typed;
    QObject::connect(&input, &QSocketNotifier::activated, &form, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // The test has gone: so does the window.
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        typed.append(buffer, n);
        if (typed.startsWith("record ") && typed.endsWith('\n')) {
            const QString path = QString::fromUtf8(typed.mid(7).trimmed());
            typed.clear();
            form.CheckBox1->setChecked(true);
            form.Trend().StartRecording(path);
            auto polls = std::make_shared<int>(0);
            QObject::connect(&form.Trend(), &deln::TrendFeed::sampled, &form, [polls] {
                if (++*polls == 3) {
                    Say("recorded");
                }
            });
            return;
        }
        if (!typed.contains("write\n")) {
            return;
        }
        typed.clear();
        form.MeterSession().Device().SetEdit(
            {deln::Grid::Parameters, deln::param_row::kSpeedCoefficient}, "2",
            deln::EditOrigin::Typed);
        form.N26->trigger();
        WhenJournalHolds(form, deln::EntryKind::WriteIntent, [] { Say("writing"); });
    });
    return QApplication::exec();
}
