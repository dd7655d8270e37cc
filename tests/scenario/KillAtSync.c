/* Preloaded into the game by the kill drill: the process kills itself with SIGKILL right after
 * its N-th fsync/fdatasync (N from DG_KILL_AT_SYNC), that is at the end of one store commit and
 * before the next, the moment where two writes that belong together come apart. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

static int syncs;

static void counted(void) {
  const char* at = getenv("DG_KILL_AT_SYNC");
  if (at && ++syncs == atoi(at)) raise(SIGKILL);
}

int fsync(int fd) {
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  const int rc = real(fd);
  counted();
  return rc;
}

int fdatasync(int fd) {
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  const int rc = real(fd);
  counted();
  return rc;
}
