// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh temporary directory that is the current directory for as long as the object lives.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class ScratchDir {
 public:
  // base: where the directory is made; a memory file system there spares the disk's syncs.
  explicit ScratchDir(const char* base = "/tmp") : old_(std::filesystem::current_path()) {
    std::string tmpl = std::string(base) + "/wfalk-test-XXXXXX";
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_, path_;
};
