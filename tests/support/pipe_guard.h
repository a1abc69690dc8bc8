// Calls that may open a named pipe for reading, which blocks until a writer comes: run so that
// a call stuck there fails its test instead of hanging it.
#pragma once

#include <functional>
#include <string>

namespace tavrel::testing {

// Runs `call` on a thread of its own. When it has not returned within a generous limit, the pipe
// at `fifoPath` is opened for writing until the call goes on. True when it returned by itself.
bool ReturnsWithoutAWriter(const std::string& fifoPath, const std::function<void()>& call);

}  // namespace tavrel::testing
