// The one home of the sound-signal hook table (core/sound_signals.h).
#include "core/sound_signals.h"

SoundSignals sound_signals;
