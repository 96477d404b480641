/* Preloaded into the aquarium program by measure_saver.sh: counts presented frames (SDL_GL_SwapWindow) and,
   when the process is sent SIGTERM or SIGINT, writes to the file named by FRAMECLOCK_OUT: the time from
   AQ_START_NS (the wall clock in nanoseconds just before the program was started) to the end of the first
   present, the frames after the first with their wall and CPU time (all threads), and the process's peak
   resident memory (VmHWM). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static unsigned long frames;
static double firstCpu = -1.0;
static double firstWall;
static double firstRealtime;

static double Now(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Report runs inside the SIGTERM handler, so only async-signal-safe calls here: the handler can interrupt a
   malloc, and stdio's fopen would then wait for its lock for ever. */
static long PeakKilobytes(void)
{
    const int status = open("/proc/self/status", O_RDONLY);
    if (status < 0) {
        return -1;
    }
    char text[4096];
    size_t size = 0;
    ssize_t n;
    while (size + 1 < sizeof text && (n = read(status, text + size, sizeof text - 1 - size)) > 0) {
        size += (size_t)n;
    }
    close(status);
    text[size] = '\0';
    const char* line = strstr(text, "\nVmHWM:");
    return line != NULL ? strtol(line + 7, NULL, 10) : -1;
}

static void Report(void)
{
    const char* path = getenv("FRAMECLOCK_OUT");
    const char* start = getenv("AQ_START_NS");
    if (frames < 2 || firstCpu < 0.0) {
        return;
    }
    const int out = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : STDERR_FILENO;
    if (out < 0) {
        return;
    }
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - firstCpu;
    const double wall = Now(CLOCK_MONOTONIC) - firstWall;
    const double toFirst = start ? firstRealtime - (double)strtoll(start, NULL, 10) * 1e-9 : -1.0;
    char line[256];
    const int n = snprintf(
        line, sizeof line,
        "first_frame_s %.3f frames %lu fps %.2f cpu_s_per_s %.3f cpu_ms_per_frame %.1f peak_mb %.1f\n",
        toFirst, frames - 1, (double)(frames - 1) / wall, cpu / wall, cpu * 1000.0 / (double)(frames - 1),
        (double)PeakKilobytes() / 1024.0);
    if (n > 0 && write(out, line, (size_t)n) < 0) {
        /* Nothing to tell anyone from inside the handler. */
    }
    if (out != STDERR_FILENO) {
        close(out);
    }
}

static void OnTerm(int signal)
{
    (void)signal;
    Report();
    _exit(0);
}

static void CountFrame(void)
{
    if (frames++ == 0) {
        firstRealtime = Now(CLOCK_REALTIME);
        firstCpu = Now(CLOCK_PROCESS_CPUTIME_ID);
        firstWall = Now(CLOCK_MONOTONIC);
    }
    /* Installed at every frame: the program puts in its own handlers at start-up, after this library loads.
     */
    if (frames <= 2) {
        signal(SIGTERM, OnTerm);
        signal(SIGINT, OnTerm);
    }
}

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*);
    if (real == NULL) {
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    }
    real(window);
    CountFrame();
}
