// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard buffer of the real hosts: characters, and extended keys as 0 followed by the scan
// code, in the order they came. Keys that came in one read (a paste, a burst over a slow link)
// are held back behind the first and let in one at a time, each once the program has taken the
// one before and waits again, as if typed one after another: a program that empties its buffer
// before a new field then swallows none of them. Needs nothing of the machine it runs on.
#pragma once

#include <cstdint>

#include "pc/pc_keys.h"

class KeyQueue {
 public:
  static constexpr int kCapacity = 256;

  // A new read from the keyboard begins: its first key is not part of an earlier burst.
  void NewRead() { same_read_ = false; }
  // A key as it came; a key that does not fit is lost, as on the PC when its buffer is full. It
  // is held back when it came in the same read as the key before it, or when that one is held.
  void Push(bool extended, std::uint8_t code) {
    int need = extended ? 2 : 1;
    if (count_ + need > kCapacity) return;
    bool hold = same_read_ || ready_ < count_;
    if (extended) Put(0);
    Put(code);
    if (!hold) ready_ = count_;
    same_read_ = true;
    ++arrived_;
  }
  void Push(KeyStroke k) {
    if (k.kind != KeyStroke::None) Push(k.kind == KeyStroke::Extended, k.code);
  }
  // Whether a byte waits for the program.
  bool Ready() const { return ready_ > 0; }
  // The next byte; Ready() must hold.
  std::uint8_t Take() {
    std::uint8_t b = bytes_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    --ready_;
    return b;
  }
  // Whether keys of a burst are held back.
  bool HeldBack() const { return ready_ < count_; }
  // After a poll that found nothing: once the program has come to wait (settled), the next key
  // of a burst is typed now. Whether a byte waits then.
  bool ReadyAfterPoll(bool settled) {
    if (!Ready() && settled) Release();
    return Ready();
  }
  // Lets in the first key held back (both bytes of an extended key).
  void Release() {
    if (!HeldBack()) return;
    ready_ += bytes_[(head_ + ready_) % kCapacity] == 0 ? 2 : 1;
  }
  // Keys taken into the buffer so far: tells whether a step of decoding gave one.
  std::uint32_t arrived() const { return arrived_; }

 private:
  void Put(std::uint8_t b) { bytes_[(head_ + count_++) % kCapacity] = b; }

  std::uint8_t bytes_[kCapacity] = {};
  int head_ = 0, count_ = 0;
  int ready_ = 0;  // bytes from the head the program may take; the rest are held back
  bool same_read_ = false;
  std::uint32_t arrived_ = 0;
};
