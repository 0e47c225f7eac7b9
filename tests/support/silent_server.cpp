// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// The listening socket's backlog completes the connections; nothing ever reads or answers them.
SilentServer::SilentServer(Kind kind) {
  if (kind == Kind::Tcp) {
    // The port stays 0, so the kernel picks a free one and parallel runs do not collide.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // getsockname has to follow bind: it writes the chosen port into addr, from which the address
    // is built.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return;
    }
    address_ = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    return;
  }
  char tmpl[] = "/tmp/wfalk-silent-XXXXXX";
  // Here fd_ is still -1 and dir_ empty, so the destructor has nothing to undo.
  if (::mkdtemp(tmpl) == nullptr) return;
  dir_ = tmpl;
  address_ = dir_ + "/cups.sock";
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // addr starts zeroed and the last byte is never written, so the path always ends in a NUL.
  std::strncpy(addr.sun_path, address_.c_str(), sizeof addr.sun_path - 1);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
}

SilentServer::~SilentServer() {
  // Closing does not remove a UNIX socket's file; it is unlinked below, before rmdir, which takes
  // only an empty directory.
  if (fd_ >= 0) ::close(fd_);
  if (!dir_.empty()) {
    ::unlink(address_.c_str());
    ::rmdir(dir_.c_str());
  }
}
