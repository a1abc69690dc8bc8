// A seam: the one current instance of an interface that the code below it calls, held the same
// way for every seam (the devices, the library loader, the Save dialog, the chunk files). The
// platform's instance is made on first use; tests put another in its place for a scope with
// ScopedReplacement. Any thread may read or replace the instance: a caller keeps the instance it
// got for as long as it uses it, so a replacement never pulls one out from under a running call.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tavrel {

template <class Interface>
class Seam {
  public:
    using MakeDefault = std::shared_ptr<Interface> (*)();

    explicit Seam(MakeDefault makeDefault) : m_makeDefault(makeDefault) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    // The replacement if there is one, else the platform's instance (made once, on first use).
    std::shared_ptr<Interface> Current() {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_replacement) {
            return m_replacement;
        }
        if (!m_platform) {
            m_platform = m_makeDefault();
        }
        return m_platform;
    }

    // Puts `replacement` in place; null puts the platform's back. Returns the replacement that
    // was in place before, null when it was the platform's.
    std::shared_ptr<Interface> Replace(std::shared_ptr<Interface> replacement) {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_replacement, std::move(replacement));
    }

  private:
    MakeDefault m_makeDefault;
    std::mutex m_lock;
    std::shared_ptr<Interface> m_platform;  // kept once made
    std::shared_ptr<Interface> m_replacement;
};

// Replaces a seam's instance while it lives; the one in place before comes back when it ends.
// Replacements nest: each restores what it found.
template <class Interface>
class ScopedReplacement {
  public:
    ScopedReplacement(Seam<Interface>& seam, std::shared_ptr<Interface> replacement)
        : m_seam(seam),
          m_replacement(std::move(replacement)),
          m_previous(m_seam.Replace(m_replacement)) {}
    ~ScopedReplacement() { m_seam.Replace(std::move(m_previous)); }
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;

    Interface& operator*() const { return *m_replacement; }
    Interface* operator->() const { return m_replacement.get(); }
    const std::shared_ptr<Interface>& get() const { return m_replacement; }

  private:
    Seam<Interface>& m_seam;
    std::shared_ptr<Interface> m_replacement;
    std::shared_ptr<Interface> m_previous;
};

}  // namespace tavrel
