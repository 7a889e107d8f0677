/* The TONBRIX synthesis library for C: a TONBRIX sound in, the samples the synthesizer plays
   out (44100 Hz, mono, 16-bit signed), streamed block by block so that memory stays the same
   whatever the sound's length. The same library as tonbrix_synth.h, for C99 and any language
   that calls C; link with -ltonbrix-synth (pkg-config tonbrix-synth, or CMake's
   find_package(TonbrixSynth) and the target Tonbrix::synth).

   Every function that can fail returns a status, TONBRIX_SYNTH_OK on success, and fills the
   error text it is given (when it is not NULL) with one line saying why, cut to its size. */
#ifndef TONBRIX_SYNTH_C_H
#define TONBRIX_SYNTH_C_H

/* The library's version, as in tonbrix_synth.h. */
#define TONBRIX_SYNTH_VERSION_MAJOR 1
#define TONBRIX_SYNTH_VERSION_MINOR 1
#define TONBRIX_SYNTH_VERSION_PATCH 0

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    TONBRIX_SYNTH_SAMPLE_RATE = 44100,
    TONBRIX_SYNTH_PEAK = 16384 /* about half of full scale; no sample goes beyond it */
};

typedef enum tonbrix_synth_status {
    TONBRIX_SYNTH_OK = 0,
    TONBRIX_SYNTH_NOT_A_SOUND = 1,  /* the text is not a sound line */
    TONBRIX_SYNTH_BAD_ARGUMENT = 2, /* a null pointer, or a value out of its range */
    TONBRIX_SYNTH_OUT_OF_MEMORY = 3
} tonbrix_synth_status;

typedef enum tonbrix_synth_loop {
    TONBRIX_SYNTH_LOOP_NORMAL = 0, /* the notes once, or loop_iterations times */
    TONBRIX_SYNTH_LOOP_WAVE = 1,   /* each pass plays the notes and then the same in reverse */
    TONBRIX_SYNTH_LOOP_STAGGER = 2 /* after the loops, passes that start higher or lower */
} tonbrix_synth_loop;

/* A sound: the values of one line of a TONBRIX sound file (.tnf), as tonbrix_synth::Sound
   describes them. tonbrix_synth_sound_init() gives the defaults. */
typedef struct tonbrix_synth_sound {
    double start_frequency; /* in Hz */
    int16_t notes;          /* per pass */
    double variance;
    int16_t delay_ms;
    int16_t pause_ms;
    int ascending; /* 1 to ascend, 0 to descend; tonbrix_synth_stream_open refuses others */
    int loop;      /* a tonbrix_synth_loop; an int, since a C program may store any number here */
    int16_t loop_iterations;
    int16_t stagger_iterations;
    double stagger_variance;
} tonbrix_synth_sound;

/* The samples of a sound, in order; made by tonbrix_synth_stream_open(). */
typedef struct tonbrix_synth_stream tonbrix_synth_stream;

void tonbrix_synth_sound_init(tonbrix_synth_sound* sound);

/* Reads a sound line (what a .tnf file holds) of that many bytes. */
tonbrix_synth_status tonbrix_synth_read_sound_line(const char* text, size_t length,
                                                   tonbrix_synth_sound* sound, char* error,
                                                   size_t error_size);

/* Begins the samples of a sound; close the stream with tonbrix_synth_stream_close(). */
tonbrix_synth_status tonbrix_synth_stream_open(const tonbrix_synth_sound* sound,
                                               tonbrix_synth_stream** stream, char* error,
                                               size_t error_size);

/* Writes the next samples to out[0], out[1], ..., at most count of them, and sets *written to
   how many: fewer than count only at the end of the sound, 0 once it has ended. The samples
   do not depend on the counts asked for. */
tonbrix_synth_status tonbrix_synth_stream_read(tonbrix_synth_stream* stream, int16_t* out,
                                               size_t count, size_t* written, char* error,
                                               size_t error_size);

/* Whether the stream has ended (1) or not (0); all the samples the sound has, read or not. */
int tonbrix_synth_stream_finished(const tonbrix_synth_stream* stream);
int64_t tonbrix_synth_stream_total_samples(const tonbrix_synth_stream* stream);

/* Ends the stream and frees it; NULL is ignored. */
void tonbrix_synth_stream_close(tonbrix_synth_stream* stream);

#ifdef __cplusplus
}
#endif

#endif
