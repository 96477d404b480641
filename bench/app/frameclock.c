/* Preloaded into the aquarium program by measure_saver.sh: counts presented frames (SDL_GL_SwapWindow) and,
   when the process is sent SIGTERM or SIGINT, writes to the file named by FRAMECLOCK_OUT: the time from AQ_START_NS (the wall clock
   in nanoseconds just before the program was started) to the end of the first present, the frames after the
   first with their wall and CPU time (all threads), and the process's peak resident memory (VmHWM). */
#define _GNU_SOURCE
#include <dlfcn.h>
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

static long PeakKilobytes(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status != NULL && fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            kb = strtol(line + 6, NULL, 10);
        }
    }
    if (status != NULL) {
        fclose(status);
    }
    return kb;
}

static void Report(void)
{
    const char* path = getenv("FRAMECLOCK_OUT");
    const char* start = getenv("AQ_START_NS");
    FILE* out = path ? fopen(path, "w") : stderr;
    if (out == NULL || frames < 2 || firstCpu < 0.0) {
        return;
    }
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - firstCpu;
    const double wall = Now(CLOCK_MONOTONIC) - firstWall;
    const double toFirst = start ? firstRealtime - (double)strtoll(start, NULL, 10) * 1e-9 : -1.0;
    fprintf(out, "first_frame_s %.3f frames %lu fps %.2f cpu_s_per_s %.3f cpu_ms_per_frame %.1f peak_mb %.1f\n",
            toFirst, frames - 1, (double)(frames - 1) / wall, cpu / wall, cpu * 1000.0 / (double)(frames - 1),
            (double)PeakKilobytes() / 1024.0);
    if (out != stderr) {
        fclose(out);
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
    /* Installed at every frame: the program puts in its own handlers at start-up, after this library loads. */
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
