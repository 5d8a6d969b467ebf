// A probe preloaded into a program (LD_PRELOAD) by the start-up benchmark: it stands in front of SDL_GL_SwapWindow
// and, after the first presented frame that counts, writes the monotonic clock in nanoseconds to the descriptor
// named by QV_PROBE_FD and ends the process at once.
// The time the main thread spent asleep (nanosleep, clock_nanosleep) up to that frame follows on the line: the
// loading run spreads its work over a set time on purpose, and the benchmark reports how much of the start that is.
// QV_PROBE_SKIP lists "offset:size" ranges of the main program (comma separated, hexadecimal, as nm -S prints them):
// a frame presented while one of them is on the stack (the loading screen's frames) does not count.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*swap_fn)(void*);

enum { kProbeMaxRanges = 16, kProbeMaxFrames = 64 };
static uintptr_t g_probeStart[kProbeMaxRanges];
static uintptr_t g_probeEnd[kProbeMaxRanges];
static int g_probeRanges = -1;
static int g_probeSwaps = 0;
static long long g_probeSleptNs = 0;

static long long ProbeNowNs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static int ProbeOnMainThread(void) { return syscall(SYS_gettid) == getpid(); }

int nanosleep(const struct timespec* request, struct timespec* remaining)
{
    typedef int (*fn)(const struct timespec*, struct timespec*);
    static fn real = NULL;
    if (real == NULL)
        real = (fn)dlsym(RTLD_NEXT, "nanosleep");
    const long long start = ProbeNowNs();
    const int result = real(request, remaining);
    if (ProbeOnMainThread())
        g_probeSleptNs += ProbeNowNs() - start;
    return result;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remaining)
{
    typedef int (*fn)(clockid_t, int, const struct timespec*, struct timespec*);
    static fn real = NULL;
    if (real == NULL)
        real = (fn)dlsym(RTLD_NEXT, "clock_nanosleep");
    const long long start = ProbeNowNs();
    const int result = real(clock, flags, request, remaining);
    if (ProbeOnMainThread())
        g_probeSleptNs += ProbeNowNs() - start;
    return result;
}

static int ProbeMainBase(struct dl_phdr_info* info, size_t size, void* data)
{
    (void)size;
    *(uintptr_t*)data = (uintptr_t)info->dlpi_addr;
    return 1;  // the first object is the program itself
}

static void ProbeReadRanges(void)
{
    g_probeRanges = 0;
    uintptr_t base = 0;
    dl_iterate_phdr(ProbeMainBase, &base);
    const char* list = getenv("QV_PROBE_SKIP");
    while (list != NULL && *list != '\0' && g_probeRanges < kProbeMaxRanges) {
        char* end = NULL;
        const unsigned long long offset = strtoull(list, &end, 16);
        if (end == list || *end != ':')
            break;
        const char* sizeText = end + 1;
        const unsigned long long length = strtoull(sizeText, &end, 16);
        if (end == sizeText)
            break;
        g_probeStart[g_probeRanges] = base + (uintptr_t)offset;
        g_probeEnd[g_probeRanges] = base + (uintptr_t)(offset + length);
        ++g_probeRanges;
        list = *end == ',' ? end + 1 : end;
    }
}

static int ProbeInSkippedCode(void)
{
    void* frames[kProbeMaxFrames];
    const int count = backtrace(frames, kProbeMaxFrames);
    for (int i = 0; i < count; ++i) {
        const uintptr_t address = (uintptr_t)frames[i];
        for (int r = 0; r < g_probeRanges; ++r)
            if (address >= g_probeStart[r] && address < g_probeEnd[r])
                return 1;
    }
    return 0;
}

void SDL_GL_SwapWindow(void* window)
{
    static swap_fn real = NULL;
    if (real == NULL)
        real = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (g_probeRanges < 0)
        ProbeReadRanges();
    real(window);
    ++g_probeSwaps;
    if (ProbeInSkippedCode())
        return;
    const long long now = ProbeNowNs();
    const char* fdText = getenv("QV_PROBE_FD");
    if (fdText == NULL)
        return;
    char line[96];
    const int length = snprintf(line, sizeof line, "%lld %d %lld\n", now, g_probeSwaps, g_probeSleptNs);
    if (write(atoi(fdText), line, (size_t)length) < 0)
        _exit(3);
    _exit(0);
}
