// SPDX-License-Identifier: GPL-3.0-or-later
// A real CUPS server for the printing tests: its own configuration, spool and log directories
// in a scratch directory, a unix socket, and a capturing backend that keeps every job's bytes.
#pragma once

#include <string>
#include <vector>

class CupsServer {
 public:
  // Starts cupsd; started() is false (and why() says why) when it could not run here.
  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool started() const { return started_; }
  const std::string& why() const { return why_; }
  const std::string& socket() const { return socket_; }  // for CUPS_SERVER

  // A queue whose jobs the backend keeps: with a PDF-accepting driver, or raw (no driver).
  bool AddPdfQueue(const std::string& name);
  bool AddRawQueue(const std::string& name);
  bool SetDefault(const std::string& name);
  bool Stop(const std::string& name);  // the queue is stopped (cupsdisable)
  bool Reject(const std::string& name);  // the queue accepts no jobs (cupsreject)

  // The documents the backend received for a queue, waiting up to a few seconds for count of them.
  std::vector<std::string> Captured(const std::string& queue, std::size_t count) const;
  std::string ErrorLog() const;

 private:
  bool Run(const std::vector<std::string>& argv) const;
  std::string dir_, socket_, why_;
  int pid_ = -1;
  bool started_ = false;
};
