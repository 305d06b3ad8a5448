/*
 * Wraps one file descriptor, from exclusive creation to close, behind four small functions that
 * hide the Windows and POSIX calls. The constructor records how creation went; without a
 * descriptor, Write and Sync just return false. Write only hands bytes to the OS, so Sync must
 * follow for them to reach the disk.
 */
#include "trend/sync_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstddef>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace deln {

namespace {

#ifdef _WIN32
int OpenNew(const std::filesystem::path& path) {
    // Binary mode keeps the C runtime from turning each \n into \r\n.
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
int SyncFd(int fd) {
    return _commit(fd);
}
int CloseFd(int fd) {
    return _close(fd);
}
#else
int OpenNew(const std::filesystem::path& path) {
    // 0666 under the umask, as an ofstream would make it.
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
}
long WriteSome(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
int SyncFd(int fd) {
    return ::fsync(fd);
}
int CloseFd(int fd) {
    return ::close(fd);
}
#endif

}  // namespace

SyncFile::SyncFile(const std::filesystem::path& path) : fd_(OpenNew(path)) {
    if (fd_ >= 0) {
        opened_ = Opened::kCreated;
    } else {
        // errno still holds the result of OpenNew here; a call placed in between could overwrite
        // it.
        opened_ = errno == EEXIST ? Opened::kExists : Opened::kFailed;
    }
}

SyncFile::~SyncFile() {
    if (fd_ >= 0) {
        CloseFd(fd_);
    }
}

bool SyncFile::Write(std::string_view data) {
    // The OS may take only part: if 60 of 100 bytes go, the next pass offers the other 40. After a
    // failure, the part already taken stays in the file.
    while (fd_ >= 0 && !data.empty()) {
        const long written = WriteSome(fd_, data.data(), data.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return fd_ >= 0;
}

bool SyncFile::Sync() {
    return fd_ >= 0 && SyncFd(fd_) == 0;
}

}  // namespace deln
