// Chunk files that fail one step on purpose: a forwarding wrapper around the portable files,
// on a fault plan of its own per file.
// The n-th call of the named step fails as the real one would: CreateChunk and Ascend return
// false without acting, Write writes half of its bytes and returns that count, Close closes
// the file and returns false. Installed for the engine's operations while it lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chunk_file.h"

namespace tavrel::testing {

struct ChunkFileScript {
    std::string failStep;            // "CreateChunk", "Write", "Ascend", "Close", "Read", ...
    int failAt = 1;                  // which call of that step fails, counted from 1 per file
    std::vector<std::string> calls;  // every step of every file, in order
    int openFiles = 0;               // files opened and not yet closed
};

class ScopedFailingChunkFiles {
  public:
    ScopedFailingChunkFiles();
    ~ScopedFailingChunkFiles();
    ScopedFailingChunkFiles(const ScopedFailingChunkFiles&) = delete;
    ScopedFailingChunkFiles& operator=(const ScopedFailingChunkFiles&) = delete;
    ChunkFileScript& script() { return *m_script; }

  private:
    std::shared_ptr<ChunkFileScript> m_script;
    ScopedReplacement<ChunkFiles> m_replacement;
};

}  // namespace tavrel::testing
