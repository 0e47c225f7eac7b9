// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard buffer of the real hosts: characters, and extended keys as 0 followed by the scan
// code, in the order they came. Needs nothing of the machine it runs on.
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

class KeyQueue {
 public:
  static constexpr int kCapacity = 256;

  // A key as it came; a key that does not fit is lost, as on the PC when its buffer is full.
  void Push(bool extended, std::uint8_t code) {
    int need = extended ? 2 : 1;
    if (count_ + need > kCapacity) return;
    if (extended) Put(0);
    Put(code);
    ++arrived_;
  }
  void Push(KeyStroke k) {
    if (k.kind != KeyStroke::None) Push(k.kind == KeyStroke::Extended, k.code);
  }
  // Whether a byte waits for the program.
  bool Ready() const { return count_ > 0; }
  // The next byte; Ready() must hold.
  std::uint8_t Take() {
    std::uint8_t b = bytes_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return b;
  }
  // Keys taken into the buffer so far: tells whether a step of decoding gave one.
  std::uint32_t arrived() const { return arrived_; }

 private:
  void Put(std::uint8_t b) { bytes_[(head_ + count_++) % kCapacity] = b; }

  std::uint8_t bytes_[kCapacity] = {};
  int head_ = 0, count_ = 0;
  std::uint32_t arrived_ = 0;
};
