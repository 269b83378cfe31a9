// Runs a command and reports the peak resident memory it reached, from the kernel's own
// account of the finished child (ru_maxrss), as one JSON line on standard error:
//   {"peak_rss_mb":31.9,"exit":0}
// The command's own output passes through untouched. Exits with the command's exit code.
//
//   ./peak_rss farebox --autoplay --level 3
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peak_rss COMMAND [ARGS...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "peak_rss: cannot start a process: %s\n", std::strerror(errno));
        return 2;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "peak_rss: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "peak_rss: %s\n", std::strerror(errno));
            return 2;
        }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Linux gives ru_maxrss in KiB.
    std::fprintf(stderr, "{\"peak_rss_mb\":%.1f,\"exit\":%d}\n", usage.ru_maxrss / 1024.0, code);
    return code;
}
