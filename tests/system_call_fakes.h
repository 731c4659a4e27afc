// Fakes in the POSIX file-system layer's table of system calls (playlog/posix/system_calls.h): a
// lambda with state stands in for one call for as long as a FakeCall lives. Set a fake before any
// thread that reaches the file system starts, and let it go after they are joined; a fake that
// worker threads call must itself be safe on several threads.
#pragma once

#ifndef _WIN32

#include <limits.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "playlog/posix/system_calls.h"

namespace tq8::test {

using posix::kRealSystemCalls;
using posix::SystemCalls;

template <auto Entry, typename = decltype(Entry)>
class FakeCall;

// FakeCall<&SystemCalls::fsync> full([](int fd) { ... });
template <auto Entry, typename R, typename... Args>
class FakeCall<Entry, R (*SystemCalls::*)(Args...)> {
 public:
  explicit FakeCall(std::function<R(Args...)> fake) { Fake() = std::move(fake); }
  ~FakeCall() = default;
  FakeCall(const FakeCall&) = delete;
  FakeCall& operator=(const FakeCall&) = delete;

 private:
  static std::function<R(Args...)>& Fake() {
    static std::function<R(Args...)> fake;
    return fake;
  }
  static R Call(Args... args) { return Fake()(args...); }

  posix::SystemCallOverride<R (*)(Args...)> override_{Entry, &Call};
};

// The path a descriptor is open on, as the system names it ("" when it cannot tell).
inline std::string PathOfDescriptor(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

// The last name of a path.
inline std::string_view LastName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether a name is one the layer gives its temporary files ("~tq8" and eight digits ".tmp").
inline bool IsTemporaryName(std::string_view name) {
  return name.starts_with("~tq8") && name.ends_with(".tmp");
}

}  // namespace tq8::test

#endif
