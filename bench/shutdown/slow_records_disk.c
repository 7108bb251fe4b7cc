/* Preloaded into the client by bench_shutdown_quit: every write and sync of
 * the message records (files named Msg.db*) waits SLOW_RECORDS_US
 * microseconds first, as on a disk busy with other work. */
#define _GNU_SOURCE
#undef _FILE_OFFSET_BITS  /* both entry points are defined here, each as itself */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static long DelayUs(void) {
    static long delay = -1;
    if (delay < 0) {
        const char* text = getenv("SLOW_RECORDS_US");
        delay = text ? atol(text) : 0;
    }
    return delay;
}

static void MaybeWait(int fd) {
    const long us = DelayUs();
    if (us <= 0) return;
    char link[64], path[512];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = 0;
    if (!strstr(path, "/Msg.db")) return;
    struct timespec t = {us / 1000000, (us % 1000000) * 1000};
    nanosleep(&t, NULL);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    static ssize_t (*next)(int, const void*, size_t, off_t);
    if (!next) next = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    MaybeWait(fd);
    return next(fd, buf, count, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static ssize_t (*next)(int, const void*, size_t, off_t);
    if (!next) next = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    MaybeWait(fd);
    return next(fd, buf, count, offset);
}

int fsync(int fd) {
    static int (*next)(int);
    if (!next) next = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    MaybeWait(fd);
    return next(fd);
}

int fdatasync(int fd) {
    static int (*next)(int);
    if (!next) next = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    MaybeWait(fd);
    return next(fd);
}
