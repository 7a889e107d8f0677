// Preloaded into the synthesizer by bench/tonegen_play_latency.sh: when the first buffer that
// holds a sample other than silence is written to SDL's disk audio file ($SDL_DISKAUDIOFILE),
// writes the time (CLOCK_REALTIME, microseconds) to $FIRST_SAMPLE_STAMP.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

static int stamped;

static int is_disk_audio_file(FILE* stream) {
    const char* path = getenv("SDL_DISKAUDIOFILE");
    struct stat file, disk;
    return path && fstat(fileno(stream), &file) == 0 && stat(path, &disk) == 0 &&
           file.st_dev == disk.st_dev && file.st_ino == disk.st_ino;
}

static int sounds(const void* data, size_t bytes) {
    const unsigned char* p = data;
    for (size_t i = 0; i < bytes; ++i)
        if (p[i])
            return 1;
    return 0;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    static size_t (*real_fwrite)(const void*, size_t, size_t, FILE*);
    if (!real_fwrite)
        real_fwrite = (size_t (*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
    if (!stamped && sounds(data, size * count) && is_disk_audio_file(stream)) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        stamped = 1;
        const char* stamp = getenv("FIRST_SAMPLE_STAMP");
        FILE* out = stamp ? fopen(stamp, "w") : NULL;
        if (out) {
            fprintf(out, "%lld.%06ld\n", (long long)now.tv_sec, now.tv_nsec / 1000);
            fclose(out);
        }
    }
    return real_fwrite(data, size, count, stream);
}
