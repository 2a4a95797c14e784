// A growable list of trivially copyable values that keeps its first few entries inside itself.
// The reader collects short lists (the occurrences of one field, the members of one record) for
// every value it reads; keeping them inline spares an allocation per value in the common case.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

namespace tessel::gocompat::json::internal {

template <typename T, std::size_t InlineCapacity>
class InlineVector {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(InlineCapacity > 0);

 public:
  InlineVector() = default;
  InlineVector(const InlineVector&) = delete;
  InlineVector& operator=(const InlineVector&) = delete;
  ~InlineVector() = default;

  void push_back(const T& value) {
    if (size_ == capacity_) [[unlikely]] {
      const T copy = value;  // `value` may be one of our own entries, which growing frees
      grow();
      std::memcpy(static_cast<void*>(data() + size_), &copy, sizeof(T));
    } else {
      std::memcpy(static_cast<void*>(data() + size_), &value, sizeof(T));
    }
    ++size_;
  }
  void pop_back() { --size_; }
  // Keeps the first `size` entries; `size` must not exceed size().
  void truncate(std::size_t size) { size_ = size; }
  void clear() { size_ = 0; }

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  T* data() { return heap_ ? heap_.get() : reinterpret_cast<T*>(inline_); }
  const T* data() const { return heap_ ? heap_.get() : reinterpret_cast<const T*>(inline_); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }

  std::span<const T> span() const { return {data(), size_}; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

 private:
  struct Release {
    std::size_t capacity;
    void operator()(T* p) const { std::allocator<T>().deallocate(p, capacity); }
  };

  void grow() {
    std::size_t capacity = capacity_ * 2;
    T* fresh = std::allocator<T>().allocate(capacity);
    std::memcpy(static_cast<void*>(fresh), data(), size_ * sizeof(T));
    heap_ = std::unique_ptr<T, Release>(fresh, Release{capacity});
    capacity_ = capacity;
  }

  alignas(T) std::byte inline_[InlineCapacity * sizeof(T)];
  std::unique_ptr<T, Release> heap_{nullptr, Release{0}};
  std::size_t size_ = 0;
  std::size_t capacity_ = InlineCapacity;
};

}  // namespace tessel::gocompat::json::internal
