#pragma once
// A table of plain entries that either owns them, as a build fills them, or
// views entries that lie in a mapped file, as an opened tree file holds
// them. Readers see one array either way. A viewed table that is changed
// in size first takes a copy of what it views; a viewed entry written in
// place changes the mapping only, which is private to the run.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

template <class T, class Alloc = std::allocator<T>>
class MappableTable {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using Owned = std::vector<T, Alloc>;

  MappableTable() = default;
  explicit MappableTable(size_type n) : owned_(n) { Sync(); }
  MappableTable(size_type n, const T& value) : owned_(n, value) { Sync(); }
  MappableTable(std::initializer_list<T> entries) : owned_(entries) { Sync(); }
  MappableTable(Owned&& entries) : owned_(std::move(entries)) { Sync(); }
  MappableTable(const MappableTable& other) : owned_(other.begin(), other.end()) { Sync(); }
  MappableTable(MappableTable&& other) noexcept { *this = std::move(other); }
  MappableTable& operator=(const MappableTable& other) {
    if (this != &other) *this = Owned(other.begin(), other.end());
    return *this;
  }
  MappableTable& operator=(MappableTable&& other) noexcept {
    if (this == &other) return *this;
    owned_ = std::move(other.owned_);
    viewing_ = std::exchange(other.viewing_, false);
    data_ = viewing_ ? other.data_ : owned_.data();
    size_ = viewing_ ? other.size_ : owned_.size();
    other.Sync();
    return *this;
  }
  MappableTable& operator=(Owned&& entries) {
    owned_ = std::move(entries);
    viewing_ = false;
    Sync();
    return *this;
  }

  // The table becomes a view of n entries at entries, which outlive it.
  void View(T* entries, size_type n) {
    Owned().swap(owned_);
    viewing_ = true;
    data_ = entries;
    size_ = n;
  }
  bool Viewing() const { return viewing_; }

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_type k) { return data_[k]; }
  const T& operator[](size_type k) const { return data_[k]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& front() { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  size_type capacity() const { return viewing_ ? size_ : owned_.capacity(); }

  void reserve(size_type n) { Changed([&] { owned_.reserve(n); }); }
  void resize(size_type n) { Changed([&] { owned_.resize(n); }); }
  void resize(size_type n, const T& value) { Changed([&] { owned_.resize(n, value); }); }
  void assign(size_type n, const T& value) {
    viewing_ = false;
    owned_.assign(n, value);
    Sync();
  }
  void push_back(const T& value) { Changed([&] { owned_.push_back(value); }); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    Changed([&] { owned_.emplace_back(std::forward<Args>(args)...); });
    return back();
  }
  void clear() {
    viewing_ = false;
    owned_.clear();
    Sync();
  }
  // Gives the entries back: a view is dropped, owned memory freed.
  void Release() {
    viewing_ = false;
    Owned().swap(owned_);
    Sync();
  }

 private:
  template <class Change>
  void Changed(const Change& change) {
    if (viewing_) {
      owned_.assign(data_, data_ + size_);
      viewing_ = false;
    }
    change();
    Sync();
  }
  void Sync() {
    data_ = owned_.data();
    size_ = owned_.size();
  }

  Owned owned_;
  bool viewing_ = false;
  T* data_ = nullptr;
  size_type size_ = 0;
};
