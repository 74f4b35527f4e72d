// Preloaded into a process (LD_PRELOAD), ends it with SIGKILL just before its Nth call that
// changes a file (a write, a sync, a truncation, a rename or an unlink), N taken from
// LARKSPAN_KILL_AT. Run with N = 1, 2, 3 ... a program is killed at each step of what it
// writes, as a power cut or kill -9 would stop it.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long calls = 0;

void step() {
    static const long killAt = [] {
        const char* value = std::getenv("LARKSPAN_KILL_AT");
        return value ? std::atol(value) : 0L;
    }();
    if (killAt > 0 && ++calls >= killAt)
        ::kill(::getpid(), SIGKILL);
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    step();
    return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    step();
    return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    step();
    return real(fd, buffer, size, offset);
}

int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    step();
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    step();
    return real(fd);
}

int ftruncate(int fd, off_t length) {
    static auto real = next<int (*)(int, off_t)>("ftruncate");
    step();
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    static auto real = next<int (*)(int, off64_t)>("ftruncate64");
    step();
    return real(fd, length);
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    step();
    return real(from, to);
}

int unlink(const char* path) {
    static auto real = next<int (*)(const char*)>("unlink");
    step();
    return real(path);
}
}
