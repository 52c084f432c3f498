#pragma once

#include <memory>
#include <utility>

// Sole ownership of an object whose class the owner's header does not know (a class of a
// higher layer, or one that comes later): the deleter is fixed where the object is made, so
// the owner destroys it through the incomplete type.
template <class T> using OwnedPtr = std::unique_ptr<T, void (*)(T*)>;

template <class T> OwnedPtr<T> NoOwned() {
    return OwnedPtr<T>(nullptr, [](T*) {});
}

template <class T, class... Args> OwnedPtr<T> MakeOwned(Args&&... args) {
    return OwnedPtr<T>(new T(std::forward<Args>(args)...), [](T* p) { delete p; });
}
