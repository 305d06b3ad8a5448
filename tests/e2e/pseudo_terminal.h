#pragma once

// A pseudo-terminal for the tests: the program opens the slave path like a serial device, the
// test plays the meter on the master side.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cerrno>

class PseudoTerminal {
  public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            return;
        }
        const char* name = ::ptsname(master_);
        if (name != nullptr) {
            slave_ = QString::fromLocal8Bit(name);
        }
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return master_ >= 0 && !slave_.isEmpty(); }
    QString slavePath() const { return slave_; }

    // Everything the program has written so far, collected across calls.
    QByteArray received() {
        char buffer[256];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            received_.append(buffer, n);
        }
        return received_;
    }

    bool send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done,
                                      static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            }
            done += n > 0 ? n : 0;
        }
        return true;
    }

    // The meter goes away: the program's side sees its port fail.
    void closeMaster() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

  private:
    int master_ = -1;
    QString slave_;
    QByteArray received_;
};

// The slave side of the meter's pseudo-terminal, opened by the test to hold the program's
// output as a line held by CTS does.
class LineHold {
  public:
    explicit LineHold(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~LineHold() {
        if (fd_ >= 0) {
            ::tcflow(fd_, TCOON);
            ::close(fd_);
        }
    }
    LineHold(const LineHold&) = delete;
    LineHold& operator=(const LineHold&) = delete;

    bool hold(bool held) { return fd_ >= 0 && ::tcflow(fd_, held ? TCOOFF : TCOON) == 0; }

  private:
    int fd_;
};
