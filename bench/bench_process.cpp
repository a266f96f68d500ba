// Runs a program many times as a whole process and prints the median wall-clock time from start to
// exit and the median peak resident memory, as one JSON object on standard output:
//
//   bench_process NAME RUNS PROGRAM [ARGUMENTS...] [--and NAME PROGRAM [ARGUMENTS...]]...
//   {"name": "NAME", "runs": RUNS, "median_ms": ..., "min_ms": ..., "peak_rss_kib": ...}
//
// With `--and`, several programs are measured in turns, one run of each per round and every other round
// in the reverse order, and one object is printed for each: a change of the machine's load during the
// measurement then reaches a program and the floor it is compared with alike.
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

struct Program
{
    const char *name = nullptr;
    std::vector<char *> argv; // null-terminated
    std::vector<double> times, rss;
};

// One run of `p`; false (with a message) when it cannot be run or does not exit with status 0.
bool runOnce(Program &p, int run)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_process: fork");
        return false;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(p.argv[0], p.argv.data());
        std::fprintf(stderr, "bench_process: cannot run %s: %s\n", p.argv[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("bench_process: wait4");
        return false;
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_process: %s: run %d of %s failed (status %d)\n", p.name, run + 1, p.argv[0],
            WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    p.times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    p.rss.push_back(double(usage.ru_maxrss));
    return true;
}

int usage()
{
    std::fprintf(
        stderr, "usage: bench_process NAME RUNS PROGRAM [ARGUMENTS...] [--and NAME PROGRAM [ARGUMENTS...]]...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return usage();
    const int runs = std::atoi(argv[2]);
    if (runs < 1) {
        std::fprintf(stderr, "bench_process: RUNS must be a positive number\n");
        return 2;
    }
    std::vector<Program> programs(1);
    programs[0].name = argv[1];
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--and") == 0) {
            if (i + 2 >= argc || programs.back().argv.empty())
                return usage();
            programs.emplace_back();
            programs.back().name = argv[++i];
            continue;
        }
        programs.back().argv.push_back(argv[i]);
    }
    for (Program &p : programs) {
        if (p.argv.empty())
            return usage();
        p.argv.push_back(nullptr);
    }
    for (int round = 0; round < runs; ++round) {
        for (size_t k = 0; k < programs.size(); ++k) {
            Program &p = programs[round % 2 ? programs.size() - 1 - k : k];
            if (!runOnce(p, round))
                return 1;
        }
    }
    for (const Program &p : programs)
        std::printf("{\"name\": %s, \"runs\": %d, \"median_ms\": %.4f, \"min_ms\": %.4f, \"peak_rss_kib\": %.0f}\n",
            jsonText(p.name).c_str(), runs, median(p.times), *std::min_element(p.times.begin(), p.times.end()),
            median(p.rss));
    return 0;
}
