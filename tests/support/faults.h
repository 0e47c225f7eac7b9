// SPDX-License-Identifier: GPL-3.0-or-later
// Fault injection into the file layer, in the manner of a test VFS: a plan records every file
// operation the program asks for and fails the ones it names with a chosen DOS code, once or
// persistently. One plan is active at a time; it installs the file fault hook for its lifetime.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"

class FaultPlan {
 public:
  static constexpr int kPersistent = -1;  // a count of failures: every matching call from then on

  FaultPlan();  // installs the hook; records, fails nothing
  ~FaultPlan();  // removes the hook
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  // Fails the nth call (1-based) counted over every operation, and times calls from there on.
  FaultPlan& FailCall(int nth, int code, int times = 1);
  // Fails the nth call of op (1-based, counted over that operation only), and times calls of
  // op from there on.
  FaultPlan& Fail(FileOp op, int code, int nth = 1, int times = 1);
  // Fails the calls that match accepts (op and the name the caller gave), times of them.
  FaultPlan& FailWhere(std::function<bool(FileOp, std::string_view)> accepts, int code, int times = 1);
  // Forgets the rules and the record; the hook stays installed.
  void Clear();

  // Every operation asked for so far, in order, with its name.
  const std::vector<std::pair<FileOp, std::string>>& ops() const { return ops_; }
  int CallsOf(FileOp op) const;
  int failures() const { return failures_; }  // how many calls the plan failed

 private:
  struct Rule {
    bool any_op = false;  // count over every operation (FailCall)
    FileOp op = FileOp::Lookup;
    std::function<bool(FileOp, std::string_view)> accepts;  // set: counts the accepted calls
    int nth = 1;
    int times = 1;
    int code = 0;
    int seen = 0;  // calls this rule counted so far
  };
  static int Hook(FileOp op, std::string_view name);
  int Ask(FileOp op, std::string_view name);

  std::vector<std::pair<FileOp, std::string>> ops_;
  std::vector<Rule> rules_;
  int failures_ = 0;
};
