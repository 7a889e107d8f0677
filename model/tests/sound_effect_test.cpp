/*
 * Pins down the sound object's plain state: a default one reads zero from the accessors tested,
 * init_sound changes its argument rather than the object it is called on, and setters keep values
 * exactly.
 */
#include "model/sound_effect.h"

#include <gtest/gtest.h>

using namespace tonbrix;

TEST(SoundEffect, StartsAtZeroEverywhere) {
    const SoundEffect sound;
    EXPECT_EQ(sound.frequency(), 0);
    EXPECT_EQ(sound.Num_Frequency(), 0);
    EXPECT_EQ(sound.mainvariance(), 0);
    EXPECT_EQ(sound.fdelay(), 0);
    EXPECT_EQ(sound.fpause(), 0);
    EXPECT_EQ(sound.stype(), 0);
    EXPECT_EQ(sound.Direction(), 0);
    EXPECT_EQ(sound.nloops(), 0);
    EXPECT_EQ(sound.staggernumiters(), 0);
    EXPECT_EQ(sound.staggervarfactor(), 0);
}

TEST(SoundEffect, InitSoundMakesTheGivenSoundAscendOnly) {
    SoundEffect a, b;
    a.init_sound(b);
    EXPECT_EQ(b.Direction(), 1);
    EXPECT_EQ(a.Direction(), 0);
}

TEST(SoundEffect, StoresValuesUnchanged) {
    SoundEffect sound;
    sound.set_fdelay(250);
    // 440.25 is exact in binary, so comparing doubles for equality holds; -32768 and 32767 are the
    // ends of a signed 16-bit range.
    sound.set_frequency(440.25);
    sound.set_Num_Frequency(-32768);
    sound.set_nloops(32767);
    EXPECT_EQ(sound.fdelay(), 250.0);
    EXPECT_EQ(sound.frequency(), 440.25);
    EXPECT_EQ(sound.Num_Frequency(), -32768);
    EXPECT_EQ(sound.nloops(), 32767);
}
