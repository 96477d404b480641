/* Counts a GL program's frames for measure_hack.sh: wraps glXSwapBuffers and eglSwapBuffers and, when the
   process ends, prints the frames and the process's CPU time (all threads) to the file named by
   SWAPCOUNT_OUT. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static unsigned long frames;
static double firstCpu = -1.0;
static double firstWall;

static double Now(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Runs inside the SIGTERM handler, so only async-signal-safe calls: the handler can interrupt a malloc, and
   stdio's fopen would then wait for its lock for ever. */
static void Report(void)
{
    const char* path = getenv("SWAPCOUNT_OUT");
    if (frames < 2 || firstCpu < 0.0) {
        return;
    }
    const int out = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : STDERR_FILENO;
    if (out < 0) {
        return;
    }
    /* Frames after the first, so start-up is left out. */
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - firstCpu;
    const double wall = Now(CLOCK_MONOTONIC) - firstWall;
    char line[160];
    const int n =
        snprintf(line, sizeof line, "frames %lu cpu_ms_per_frame %.2f wall_ms_per_frame %.2f\n", frames - 1,
                 cpu * 1000.0 / (double)(frames - 1), wall * 1000.0 / (double)(frames - 1));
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
        signal(SIGTERM, OnTerm);
        signal(SIGINT, OnTerm);
        firstCpu = Now(CLOCK_PROCESS_CPUTIME_ID);
        firstWall = Now(CLOCK_MONOTONIC);
    }
}

void glXSwapBuffers(void* display, unsigned long drawable)
{
    static void (*real)(void*, unsigned long);
    if (real == NULL) {
        real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    }
    real(display, drawable);
    CountFrame();
}

unsigned eglSwapBuffers(void* display, void* surface)
{
    static unsigned (*real)(void*, void*);
    if (real == NULL) {
        real = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
    }
    const unsigned result = real(display, surface);
    CountFrame();
    return result;
}
