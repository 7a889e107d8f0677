/* Renders a TONBRIX sound file to a WAV file with the TONBRIX synthesis library's C
   interface, and prints how long the sound is and its loudest sample.

     render_sound_c SOUND.tnf OUT.wav */

#include <tonbrix_synth_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Returns 1 so that main can report and give its exit status in one statement. */
static int fail(const char* what, const char* on) {
    fprintf(stderr, "render_sound_c: %s: %s\n", what, on);
    return 1;
}

/* Low byte first, as WAV wants, whatever the byte order of the machine. */
static void put_u16(unsigned char* at, unsigned value) {
    at[0] = (unsigned char)(value & 0xff);
    at[1] = (unsigned char)((value >> 8) & 0xff);
}

/* The low half goes first: 0x12345678 becomes 78 56 34 12. */
static void put_u32(unsigned char* at, unsigned long value) {
    put_u16(at, (unsigned)(value & 0xffff));
    put_u16(at + 2, (unsigned)(value >> 16));
}

/* The 44-byte header of a 16-bit mono PCM WAV file. */
static void wav_header(unsigned char header[44], unsigned long data_bytes) {
    memcpy(header, "RIFF", 4);
    /* The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples. */
    put_u32(header + 4, 36 + data_bytes);
    memcpy(header + 8, "WAVEfmt ", 8);
    /* Size of the format fields that follow, up to the "data" tag: 2 + 2 + 4 + 4 + 2 + 2. */
    put_u32(header + 16, 16);
    put_u16(header + 20, 1); /* PCM */
    put_u16(header + 22, 1); /* mono */
    put_u32(header + 24, TONBRIX_SYNTH_SAMPLE_RATE);
    put_u32(header + 28, TONBRIX_SYNTH_SAMPLE_RATE * 2UL); /* bytes a second */
    put_u16(header + 32, 2);                               /* bytes a frame */
    put_u16(header + 34, 16);                              /* bits a sample */
    memcpy(header + 36, "data", 4);
    put_u32(header + 40, data_bytes);
}

int main(int argc, char** argv) {
    char line[1024];
    char error[256];
    size_t length;
    FILE* in;
    FILE* out;
    tonbrix_synth_sound sound;
    tonbrix_synth_stream* stream;
    unsigned char header[44];
    int16_t block[4096];
    unsigned char bytes[2 * 4096];
    size_t n, i;
    int loudest = 0;
    int64_t samples;

    if (argc != 3)
        return fail("usage", "render_sound_c SOUND.tnf OUT.wav");
    in = fopen(argv[1], "rb");
    if (!in)
        return fail("cannot read", argv[1]);
    /* The bytes get no terminating NUL, so the length travels with them to the parser. */
    length = fread(line, 1, sizeof line, in);
    fclose(in);
    if (tonbrix_synth_read_sound_line(line, length, &sound, error, sizeof error) !=
        TONBRIX_SYNTH_OK)
        return fail(argv[1], error);
    if (tonbrix_synth_stream_open(&sound, &stream, error, sizeof error) != TONBRIX_SYNTH_OK)
        return fail(argv[1], error);
    samples = tonbrix_synth_stream_total_samples(stream);
    /* The header's sizes are 32-bit. The most samples allowed is 2147483629: 4294967258 bytes of
       data, and 4294967294 with the 36 added, which still fits. From here on, each early return
       has to close the stream. */
    if (samples > (0xffffffffLL - 36) / 2) {
        tonbrix_synth_stream_close(stream);
        return fail(argv[1], "the sound is too long for a WAV file");
    }

    /* Opened only once the sound has been parsed and its length accepted, because "wb" empties an
       existing file. */
    out = fopen(argv[2], "wb");
    if (!out) {
        tonbrix_synth_stream_close(stream);
        return fail("cannot write", argv[2]);
    }
    /* The sizes come from the total the stream announces, so the header goes out before any sample
       is read and needs no later correction. */
    wav_header(header, (unsigned long)(samples * 2));
    fwrite(header, 1, sizeof header, out);
    for (;;) {
        /* Each call fills at most 4096 samples and sets n to the number delivered; success with n
           at 0 ends the loop. */
        if (tonbrix_synth_stream_read(stream, block, 4096, &n, error, sizeof error) !=
            TONBRIX_SYNTH_OK) {
            fclose(out);
            tonbrix_synth_stream_close(stream);
            return fail(argv[1], error);
        }
        if (n == 0)
            break;
        for (i = 0; i < n; ++i) {
            /* The sample is widened to int first, so even -32768 has a magnitude that fits. */
            const int magnitude = abs(block[i]);
            if (magnitude > loudest)
                loudest = magnitude;
            /* Through uint16_t a negative sample keeps its two's complement bits: -2 becomes
               65534, written as FE FF. */
            put_u16(bytes + 2 * i, (unsigned)(uint16_t)block[i]);
        }
        fwrite(bytes, 2, n, out);
    }
    tonbrix_synth_stream_close(stream);
    /* fclose writes out what stdio still holds, so a write error can first appear here. */
    if (fclose(out) != 0)
        return fail("cannot write", argv[2]);

    printf("%s: %lld samples, %g s, loudest sample %d of %d\n", argv[1], (long long)samples,
           (double)samples / TONBRIX_SYNTH_SAMPLE_RATE, loudest, TONBRIX_SYNTH_PEAK);
    return 0;
}
