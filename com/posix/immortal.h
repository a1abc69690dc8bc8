// An object made on first use and never destroyed, for the state that a module's attach and
// detach share with the rest of the process. A module's ELF destructor runs after the exit
// handlers have already destroyed every function-local static, so whatever it reads must not
// depend on that order. Immortal<T> has a trivial destructor: nothing is registered to run at
// exit, and what the object holds stays reachable to the end.
#pragma once

#include <new>
#include <utility>

namespace tavrel::com {

template <class T>
class Immortal {
  public:
    template <class... Arguments>
    explicit Immortal(Arguments&&... arguments) {
        ::new (static_cast<void*>(m_storage)) T(std::forward<Arguments>(arguments)...);
    }
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }

  private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

}  // namespace tavrel::com
