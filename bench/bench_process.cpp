// Runs a program many times as a whole process and prints the median wall-clock time from start to
// exit and the median peak resident memory, as one JSON object on standard output:
//
//   bench_process NAME RUNS PROGRAM [ARGUMENTS...]
//   {"name": "NAME", "runs": RUNS, "median_ms": ..., "min_ms": ..., "peak_rss_kib": ...}
//
// The program's standard output is discarded; its standard error is passed on. A run that does not exit
// with status 0 ends the measurement with status 1, so that a failing program never yields a figure.

#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string jsonText(const char *s)
{
    std::string out = "\"";
    for (; *s; ++s) {
        if (*s == '"' || *s == '\\')
            out += '\\';
        out += *s;
    }
    return out + '"';
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_process NAME RUNS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const char *name = argv[1];
    const int runs = std::atoi(argv[2]);
    if (runs < 1) {
        std::fprintf(stderr, "bench_process: RUNS must be a positive number\n");
        return 2;
    }
    std::vector<double> times, rss;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("bench_process: fork");
            return 1;
        }
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
                dup2(null, STDOUT_FILENO);
            execvp(argv[3], argv + 3);
            std::fprintf(stderr, "bench_process: cannot run %s: %s\n", argv[3], std::strerror(errno));
            _exit(127);
        }
        int status = 0;
        rusage usage {};
        if (wait4(pid, &status, 0, &usage) != pid) {
            std::perror("bench_process: wait4");
            return 1;
        }
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_process: %s: run %d of %s failed (status %d)\n", name, i + 1, argv[3],
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        rss.push_back(double(usage.ru_maxrss));
    }
    std::printf("{\"name\": %s, \"runs\": %d, \"median_ms\": %.4f, \"min_ms\": %.4f, \"peak_rss_kib\": %.0f}\n",
        jsonText(name).c_str(), runs, median(times), *std::min_element(times.begin(), times.end()), median(rss));
    return 0;
}
