// SPDX-License-Identifier: GPL-3.0-or-later
// A real CUPS server for the printing tests: its own configuration, spool and log directories
// in a scratch directory, a unix socket, and a capturing backend that keeps every job's bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Makes this process a client of the given server alone: HOME and CUPS_SERVERROOT where no
// lpoptions or client.conf lie, LPDEST and PRINTER unset. libcups reads HOME once, at its first
// call in a process, so this comes before any.
void IsolateCupsClient(const std::string& server, const std::string& home = "/nonexistent/wfalk-cups-home",
                       const std::string& serverRoot = "/nonexistent/wfalk-cups-root");

class CupsServer {
 public:
  // Starts cupsd; started() is false (and why() says why) when it could not run here. With the
  // system's filters and backends, queues can have real drivers (the system's virtual PDF printer).
  explicit CupsServer(bool systemDrivers = false);
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool started() const { return started_; }
  const std::string& why() const { return why_; }
  const std::string& socket() const { return socket_; }  // for CUPS_SERVER

  // What a client of this server needs so that nothing of the user's own CUPS settings counts:
  // CUPS_SERVER, a HOME of its own (no ~/.cups/lpoptions or client.conf) and CUPS_SERVERROOT
  // (no /etc/cups/lpoptions). LPDEST and PRINTER are to be removed as well.
  std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
  // Puts ClientEnvironment into this process's environment and unsets LPDEST and PRINTER.
  void Isolate() const;

  // A queue whose jobs the backend keeps: with a PDF-accepting driver, or raw (no driver).
  bool AddPdfQueue(const std::string& name);
  bool AddRawQueue(const std::string& name);
  // A PDF queue whose default media is US Letter with the given unprintable margins (points).
  bool AddLetterQueue(const std::string& name, int left, int bottom, int right, int top);
  // A queue of the system's virtual PDF printer on the given paper ("A4", "Letter"): its settings
  // file names a directory of this server's own for its output, and goes when the server does.
  // Returns that directory, or "" with why() saying why the queue cannot be had here.
  // The name given, made this server's own: no other server's settings file has it.
  std::string OwnName(const std::string& base) const;
  std::string AddVirtualPdfQueue(const std::string& name, const std::string& paper);
  bool SetDefault(const std::string& name);
  bool Stop(const std::string& name);  // the queue is stopped (cupsdisable)
  bool Reject(const std::string& name);  // the queue accepts no jobs (cupsreject)

  // The documents the backend received for a queue, waiting up to a few seconds for count of them.
  std::vector<std::string> Captured(const std::string& queue, std::size_t count) const;
  // The job titles the backend was started with for a queue, in the order of the jobs.
  std::vector<std::string> CapturedTitles(const std::string& queue, std::size_t count) const;
  std::string ErrorLog() const;

 private:
  bool Run(const std::vector<std::string>& argv) const;
  std::vector<std::string> CapturedFiles(const std::string& queue, const std::string& suffix, std::size_t count) const;
  std::string dir_, socket_, why_;
  std::vector<std::string> planted_;  // settings files and the printer's directories
  int pid_ = -1;
  bool started_ = false;
};
