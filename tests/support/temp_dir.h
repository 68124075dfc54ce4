// A private temporary folder for a test's files, made fresh (mkdtemp) and removed with all it
// holds when it goes: no fixed names in /tmp that two runs could share, nothing left behind.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tutor_test {

class TempDir {
  public:
    // A new folder in the system's temporary folder, its name beginning with `prefix`.
    explicit TempDir(std::string_view prefix = "tutor-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file in the folder.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace tutor_test
