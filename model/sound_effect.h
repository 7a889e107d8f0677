#pragma once

#include <cstdint>

namespace tonbrix {

// A 16-bit signed whole number, as every Integer of a sound is.
using Integer = std::int16_t;

// Every parameter of the sound being edited. A plain record: it stores what it is given
// and tests nothing; the windows filter what can be typed.
class SoundEffect {
public:
    double frequency() const { return frequency_; }
    void set_frequency(double value) { frequency_ = value; }

    Integer Num_Frequency() const { return Num_Frequency_; }
    void set_Num_Frequency(Integer value) { Num_Frequency_ = value; }

    double mainvariance() const { return mainvariance_; }
    void set_mainvariance(double value) { mainvariance_ = value; }

    double fdelay() const { return fdelay_; }
    void set_fdelay(double value) { fdelay_ = value; }

    double fpause() const { return fpause_; }
    void set_fpause(double value) { fpause_ = value; }

    // 0 Normal, 1 Wave, 2 Stagger.
    Integer stype() const { return stype_; }
    void set_stype(Integer value) { stype_ = value; }

    // 1 ascend, 0 descend.
    Integer Direction() const { return Direction_; }
    void set_Direction(Integer value) { Direction_ = value; }

    // The times the sound is played; 0 means no looping.
    Integer nloops() const { return nloops_; }
    void set_nloops(Integer value) { nloops_ = value; }

    Integer staggernumiters() const { return staggernumiters_; }
    void set_staggernumiters(Integer value) { staggernumiters_ = value; }

    double staggervarfactor() const { return staggervarfactor_; }
    void set_staggervarfactor(double value) { staggervarfactor_ = value; }

    // A new sound ascends, matching the editor's initially selected "Ascend".
    void init_sound(SoundEffect& soundt) const;

private:
    double frequency_ = 0;
    Integer Num_Frequency_ = 0;
    double mainvariance_ = 0;
    double fdelay_ = 0;
    double fpause_ = 0;
    Integer stype_ = 0;
    Integer Direction_ = 0;
    Integer nloops_ = 0;
    Integer staggernumiters_ = 0;
    double staggervarfactor_ = 0;
};

} // namespace tonbrix
