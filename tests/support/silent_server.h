// SPDX-License-Identifier: GPL-3.0-or-later
// A server that takes every connection and never says a word, on TCP at 127.0.0.1 or on a UNIX
// socket: what a hung print server looks like to a client.
#pragma once

#include <string>

class SilentServer {
 public:
  enum class Kind { Tcp, Unix };
  explicit SilentServer(Kind kind);
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool listening() const { return fd_ >= 0; }
  // Where a client finds it, as CUPS_SERVER takes it: "127.0.0.1:port" or the socket's path.
  const std::string& address() const { return address_; }

 private:
  int fd_ = -1;
  std::string address_, dir_;
};
