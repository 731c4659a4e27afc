/* A network share without a client cache, simulated for the benchmarks (never shipped): preloaded
 * with LD_PRELOAD, it makes every metadata call and every open of a file under a folder wait as
 * a round trip to the server would.
 *
 *   TQ8_SHARE=/mnt/music TQ8_ROUND_TRIP_US=200 LD_PRELOAD=build/native/bench/libround_trip_shim.so \
 *       build/native/cli/tq8report osa ...
 *
 * Calls on a name under TQ8_SHARE wait TQ8_ROUND_TRIP_US microseconds (default 200): stat and its
 * kin, access, open, opendir; so do the calls relative to a folder handle (openat, fstatat), which
 * the program makes only beneath a share's root. At exit it prints the calls it delayed. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char* share;
static size_t shareLength;
static long delayNs = 200000;
static atomic_long delayed;

static void Report(void) {
  if (share) fprintf(stderr, "round_trip_shim: %ld calls delayed by %ld us\n", (long)delayed, delayNs / 1000);
}

__attribute__((constructor)) static void Setup(void) {
  share = getenv("TQ8_SHARE");
  if (share) shareLength = strlen(share);
  const char* us = getenv("TQ8_ROUND_TRIP_US");
  if (us) delayNs = atol(us) * 1000;
  // The default timer slack (50 us) would lengthen every wait by a quarter.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  atexit(Report);
}

static void RoundTrip(void) {
  atomic_fetch_add(&delayed, 1);
  struct timespec t = {delayNs / 1000000000, delayNs % 1000000000};
  while (nanosleep(&t, &t) != 0) {
  }
}

static void Maybe(int dirfd, const char* path) {
  if (!share || !path) return;
  if ((path[0] != '/' && dirfd != AT_FDCWD) || strncmp(path, share, shareLength) == 0) RoundTrip();
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int stat(const char* path, struct stat* st) {
  Maybe(AT_FDCWD, path);
  return NEXT(stat)(path, st);
}
int lstat(const char* path, struct stat* st) {
  Maybe(AT_FDCWD, path);
  return NEXT(lstat)(path, st);
}
int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  Maybe(dirfd, path);
  return NEXT(fstatat)(dirfd, path, st, flags);
}
int access(const char* path, int mode) {
  Maybe(AT_FDCWD, path);
  return NEXT(access)(path, mode);
}
int faccessat(int dirfd, const char* path, int mode, int flags) {
  Maybe(dirfd, path);
  return NEXT(faccessat)(dirfd, path, mode, flags);
}
int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (mode_t)va_arg(args, int);
  va_end(args);
  Maybe(AT_FDCWD, path);
  return NEXT(open)(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (mode_t)va_arg(args, int);
  va_end(args);
  Maybe(AT_FDCWD, path);
  return NEXT(open64)(path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (mode_t)va_arg(args, int);
  va_end(args);
  Maybe(dirfd, path);
  return NEXT(openat)(dirfd, path, flags, mode);
}
DIR* opendir(const char* path) {
  Maybe(AT_FDCWD, path);
  return NEXT(opendir)(path);
}
