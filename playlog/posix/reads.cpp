// The POSIX half of the file-system layer: reads, one open and as few reads as a file needs, with the
// stamp of the file opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/posix/shared.h"
#include "playlog/posix/system_calls.h"

namespace tq8 {

using namespace file_system_detail;
using namespace posix;

FileSystem::ReadResult FileSystem::Read(std::string_view path) const {
  const auto native = ReachedPath(path);
  return native ? ReadNative(*native) : ReadResult{};
}

FileSystem::ReadResult FileSystem::ReadNative(const std::string& native, FileStamp& stamp, std::uint64_t limit,
                                              const std::function<void(std::uint64_t)>& admit,
                                              Pieces* pieces) const {
  stamp = FileStamp{};
  ReadResult result;
  if (native.empty()) return result;
  // Without O_NONBLOCK a named pipe would wait for a writer at the open, a terminal at the read.
  const int fd = sys.open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    const int err = errno;
    // A socket, or a terminal without its session, refuses the open: no file, as a pipe or device is.
    struct stat st;
    const bool special = sys.stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    if (!IsNoFile(err, native) && !special) {
      result.status = ReadStatus::kUnreadable;
      result.reason = ReasonOf(err);
    }
    return result;
  }
  // A directory opens, but cannot be read: unreadable. A device or pipe is no file at all.
  struct stat st;
  if (sys.fstat(fd, &st) != 0) {
    // The file opened, so it is there: a look that fails now (an I/O error) makes it unreadable.
    result.status = ReadStatus::kUnreadable;
    result.reason = ReasonOf(errno);
    sys.close(fd);
    return result;
  }
  stamp = StampOf(st);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    sys.close(fd);
    return result;
  }
  result.status = ReadStatus::kUnreadable;
  auto read = [fd](char* buf, size_t n) -> long long {
    for (;;) {
      const ssize_t got = sys.read(fd, buf, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  };
  int sizeErr = 0;
  auto size = [fd, &sizeErr]() -> uint64_t {
    struct stat st;
    if (sys.fstat(fd, &st) == 0) return static_cast<uint64_t>(st.st_size);
    sizeErr = errno;
    return UINT64_MAX;  // beyond every limit: the read ends there
  };
  auto close = [fd] { sys.close(fd); };
  auto reason = [] { return ReasonOf(errno); };
  result = ReadOpened(read, size, close, reason, std::move(result), limit, &admit, pieces);
  // A look at the size that failed ended the read as a file too large would: the reason is its error.
  if (sizeErr != 0) result.reason = ReasonOf(sizeErr);
  return result;
}

}  // namespace tq8
