// A growing array of a trivially copyable type (a record pointer, a table
// word) held in malloc'd storage. It grows and shrinks with realloc, so once
// the block is large glibc can move it with mremap: the part already written
// is neither copied nor touched again, and giving back the spare room at the
// end of a result copies nothing. Iterators are plain pointers, valid until
// the next change of size. Private to the store.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace SybDataSet {

template <typename T> class TGrowArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memmove and realloc");

public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;

    TGrowArray() = default;
    TGrowArray(const TGrowArray& Other) {
        if (Other.FSize == 0) return;
        Reallocate(Other.FSize);
        std::memcpy(FData, Other.FData, Other.FSize * sizeof(T));
        FSize = Other.FSize;
    }
    TGrowArray(TGrowArray&& Other) noexcept { swap(Other); }
    TGrowArray& operator=(TGrowArray Other) noexcept {
        swap(Other);
        return *this;
    }
    ~TGrowArray() { std::free(FData); }

    void swap(TGrowArray& Other) noexcept {
        std::swap(FData, Other.FData);
        std::swap(FSize, Other.FSize);
        std::swap(FCapacity, Other.FCapacity);
    }

    size_t size() const { return FSize; }
    size_t capacity() const { return FCapacity; }
    bool empty() const { return FSize == 0; }
    T* data() { return FData; }
    const T* data() const { return FData; }
    T* begin() { return FData; }
    T* end() { return FData + FSize; }
    const T* begin() const { return FData; }
    const T* end() const { return FData + FSize; }
    T& operator[](size_t Index) { return FData[Index]; }
    const T& operator[](size_t Index) const { return FData[Index]; }
    T& back() { return FData[FSize - 1]; }

    void push_back(T Value) {
        if (FSize == FCapacity) Grow();
        FData[FSize++] = Value;
    }
    void pop_back() { --FSize; }
    // Before Position (begin() to end()); returns where Value went.
    T* insert(T* Position, T Value) {
        const size_t index = static_cast<size_t>(Position - FData);
        if (FSize == FCapacity) Grow();
        std::memmove(FData + index + 1, FData + index, (FSize - index) * sizeof(T));
        FData[index] = Value;
        ++FSize;
        return FData + index;
    }
    // Returns the element that followed the one removed.
    T* erase(T* Position) {
        const size_t index = static_cast<size_t>(Position - FData);
        std::memmove(FData + index, FData + index + 1, (FSize - index - 1) * sizeof(T));
        --FSize;
        return FData + index;
    }
    void reserve(size_t Count) {
        if (Count > FCapacity) Reallocate(Count);
    }
    // Keeps the room, as a vector does.
    void clear() { FSize = 0; }
    // Gives the spare room back; when the heap refuses, the room stays.
    void shrink_to_fit() {
        if (FSize == FCapacity) return;
        if (FSize == 0) {
            std::free(FData);
            FData = nullptr;
            FCapacity = 0;
            return;
        }
        if (T* moved = static_cast<T*>(std::realloc(FData, FSize * sizeof(T)))) {
            FData = moved;
            FCapacity = FSize;
        }
    }

    friend bool operator==(const TGrowArray& A, const TGrowArray& B) {
        return std::equal(A.begin(), A.end(), B.begin(), B.end());
    }

private:
    static constexpr size_t MaxCount = SIZE_MAX / 2 / sizeof(T);

    void Grow() {
        if (FCapacity >= MaxCount) throw std::bad_alloc();
        Reallocate(FCapacity < 16 ? 16 : FCapacity * 2);
    }
    // Unchanged when the heap refuses.
    void Reallocate(size_t Count) {
        if (Count > MaxCount) throw std::bad_alloc();
        T* moved = static_cast<T*>(std::realloc(FData, Count * sizeof(T)));
        if (!moved) throw std::bad_alloc();
        FData = moved;
        FCapacity = Count;
    }

    T* FData = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

} // namespace SybDataSet
