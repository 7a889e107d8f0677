/*
 * Gives the sound passed in direction number 1, which is ascending.
 */
#include "model/sound_effect.h"

namespace tonbrix {

void SoundEffect::init_sound(SoundEffect& soundt) const {
    soundt.set_Direction(1);
}

} // namespace tonbrix
