#pragma once

// A file made new for appending, whose writes go straight to the OS and can be pushed on to the
// disk: what the recording needs to survive a killed process and, up to its last sync, a power
// cut.

#include <filesystem>
#include <string_view>

namespace deln {

class SyncFile {
  public:
    enum class Opened { kCreated, kExists, kFailed };

    // Creates `path` exclusively: an existing file, folder or link is never opened, truncated
    // or followed.
    explicit SyncFile(const std::filesystem::path& path);
    ~SyncFile();
    SyncFile(const SyncFile&) = delete;
    SyncFile& operator=(const SyncFile&) = delete;

    Opened opened() const { return opened_; }
    // Whether the OS took all of `data`.
    bool Write(std::string_view data);
    // Whether what was written is on the disk.
    bool Sync();

  private:
    int fd_ = -1;
    Opened opened_ = Opened::kFailed;
};

}  // namespace deln
