// The text of a dynamic string value. Text of up to 31 bytes lies inside the value itself and
// costs no allocation; longer text lies in one heap block of exactly its size. Most strings of
// stored rich text (node types, marks, short runs of text) are that short, and a whole data folder
// holds hundreds of thousands of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace tessel::gocompat::json::internal {

class AnyText {
 public:
  static constexpr std::size_t kInline = 31;

  AnyText() noexcept { bytes_[kTag] = 0; }
  explicit AnyText(std::string_view text) : AnyText() {
    std::memcpy(reset(text.size()), text.data(), text.size());
  }
  AnyText(const AnyText& other) : AnyText(other.view()) {}
  AnyText(AnyText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTag] = 0;
  }
  AnyText& operator=(const AnyText& other) {
    if (this != &other) *this = AnyText(other);
    return *this;
  }
  AnyText& operator=(AnyText&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.bytes_[kTag] = 0;
    }
    return *this;
  }
  ~AnyText() { release(); }

  [[nodiscard]] std::string_view view() const {
    if (!on_heap()) return std::string_view(bytes_, bytes_[kTag]);
    const Heap heap = load_heap();
    return std::string_view(heap.data, heap.size);
  }

  // Replaces the text with `size` bytes yet to be written and returns where they go.
  char* reset(std::size_t size) {
    release();
    if (size <= kInline) {
      bytes_[kTag] = static_cast<char>(size);
      return bytes_;
    }
    const Heap heap{new char[size], size};
    std::memcpy(bytes_, &heap, sizeof heap);
    bytes_[kTag] = kOnHeap;
    return heap.data;
  }

 private:
  struct Heap {
    char* data;
    std::size_t size;
  };
  static constexpr std::size_t kTag = kInline;
  static constexpr char kOnHeap = static_cast<char>(0xFF);

  [[nodiscard]] bool on_heap() const { return bytes_[kTag] == kOnHeap; }
  [[nodiscard]] Heap load_heap() const {
    Heap heap;
    std::memcpy(&heap, bytes_, sizeof heap);
    return heap;
  }
  void release() {
    if (on_heap()) delete[] load_heap().data;
    bytes_[kTag] = 0;
  }

  // The inline text and its length in the last byte, or a Heap and kOnHeap there.
  alignas(8) char bytes_[kInline + 1];
};

static_assert(sizeof(AnyText) == 32);

}  // namespace tessel::gocompat::json::internal
