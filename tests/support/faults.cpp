// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/faults.h"

#include <cassert>

namespace {
// Makes chosen file operations fail. The living plan registers Hook, which passes each call to
// Ask; Ask records it and returns the error code of a matching rule, or 0 to let it proceed. Only
// one plan may exist at a time, since Hook finds it through this pointer.
FaultPlan* g_active = nullptr;
}  // namespace

FaultPlan::FaultPlan() {
  assert(g_active == nullptr && "one fault plan at a time");
  g_active = this;
  SetFileFaultHook(&FaultPlan::Hook);
}

FaultPlan::~FaultPlan() {
  SetFileFaultHook(nullptr);
  g_active = nullptr;
}

FaultPlan& FaultPlan::FailCall(int nth, int code, int times) {
  Rule r;
  r.any_op = true;
  r.nth = nth;
  r.times = times;
  r.code = code;
  rules_.push_back(std::move(r));
  return *this;
}

FaultPlan& FaultPlan::Fail(FileOp op, int code, int nth, int times) {
  Rule r;
  r.op = op;
  r.nth = nth;
  r.times = times;
  r.code = code;
  rules_.push_back(std::move(r));
  return *this;
}

FaultPlan& FaultPlan::FailWhere(std::function<bool(FileOp, std::string_view)> accepts, int code, int times) {
  Rule r;
  r.accepts = std::move(accepts);
  r.times = times;
  r.code = code;
  rules_.push_back(std::move(r));
  return *this;
}

void FaultPlan::Clear() {
  ops_.clear();
  rules_.clear();
  failures_ = 0;
}

int FaultPlan::CallsOf(FileOp op) const {
  int n = 0;
  for (const auto& [o, name] : ops_) n += o == op;
  return n;
}

int FaultPlan::Hook(FileOp op, std::string_view name) { return g_active != nullptr ? g_active->Ask(op, name) : 0; }

int FaultPlan::Ask(FileOp op, std::string_view name) {
  ops_.emplace_back(op, std::string(name));
  int code = 0;
  // Every rule counts the calls it covers, also those an earlier rule already failed.
  for (Rule& r : rules_) {
    // A predicate, where given, decides alone; otherwise the operation must match unless the rule
    // takes any.
    bool covered = r.accepts ? r.accepts(op, name) : r.any_op || r.op == op;
    if (!covered) continue;
    int n = ++r.seen;
    // With nth 2 and times 3, calls 2, 3 and 4 fail.
    bool due = n >= r.nth && (r.times == kPersistent || n < r.nth + r.times);
    // When several rules are due, the earliest added supplies the code.
    if (due && code == 0) code = r.code;
  }
  if (code != 0) ++failures_;
  return code;
}
