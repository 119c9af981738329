/*
 * Takes decompressed output into fixed buffers and writes it to the received file. The caller
 * fills one buffer at a time through Room and Commit. Each full buffer is queued under the mutex
 * for a writer thread, which starts at the first hand-over, writes queued buffers oldest first and
 * returns each one to the free list. Room creates buffers as they are needed, up to kBuffers.
 */
#include "client/write_behind.h"

#include <string_view>

namespace morvalen::client {

WriteBehind::~WriteBehind() { Stop(true); }

std::span<char> WriteBehind::Room() {
  if (!filling_) {
    std::unique_lock lock(mutex_);
    if (free_.empty() && made_ < kBuffers) {
      buffers_[made_] = std::make_unique<char[]>(kBufferSize);
      free_.push_back(made_++);
    }
    // Once all buffers exist and are queued, this wait ends only when Writer pushes one back onto
    // free_ and notifies.
    changed_.wait(lock, [&] { return !free_.empty(); });
    current_ = free_.back();
    free_.pop_back();
    filling_ = true;
    fill_ = 0;
  }
  return {buffers_[current_].get() + fill_, kBufferSize - fill_};
}

void WriteBehind::Commit(std::size_t n) {
  fill_ += n;
  if (fill_ == kBufferSize) HandOver();
}

void WriteBehind::HandOver() {
  if (!writer_.joinable()) writer_ = std::thread([this] { Writer(); });
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({current_, fill_});
  }
  filling_ = false;
  changed_.notify_all();
}

void WriteBehind::Finish() {
  // With no writer thread, nothing has been handed over yet, so the single partial buffer is
  // written here on the caller's thread.
  if (filling_ && fill_ > 0) {
    if (writer_.joinable()) {
      HandOver();
    } else {
      file_.Write(std::string_view(buffers_[current_].get(), fill_));
      filling_ = false;
    }
  }
  Stop(false);
}

void WriteBehind::Stop(bool drop) {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    drop_ = drop_ || drop;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void WriteBehind::Writer() {
  bool broken = false;  // the file threw: the rest is not written
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
    // Returns only once closing_ is set and the queue is empty. When drop_ is set, it returns at
    // the first wake-up and leaves queued buffers unwritten.
    if (queue_.empty() || drop_) return;
    const Filled next = queue_.front();
    queue_.pop_front();
    lock.unlock();
    try {
      if (!broken) file_.Write(std::string_view(buffers_[next.buffer].get(), next.size));
    } catch (...) {
      broken = true;  // its Size falls short, which fails the file
    }
    lock.lock();
    free_.push_back(next.buffer);
    changed_.notify_all();
  }
}

}  // namespace morvalen::client
