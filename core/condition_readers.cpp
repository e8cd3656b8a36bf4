// Owns the table of readers the conditions and argument forms use to look at the layers above; an
// empty reader gives the stand-in answer written beside each call.
#include "core/condition_readers.h"

static ConditionReaders readers = {};

void install_condition_readers(const ConditionReaders& replacement) { readers = replacement; }
const ConditionReaders& condition_readers() { return readers; }

int read_bead_count() { return readers.bead_count ? readers.bead_count() : 0; }
int read_component_count() { return readers.component_count ? readers.component_count() : 0; }
int read_position_is_safe() { return readers.position_is_safe ? readers.position_is_safe() : 1; }
bool read_two_eye_view() { return readers.two_eye_view && readers.two_eye_view(); }
bool read_accum_buffer_usable() { return readers.accum_buffer_usable && readers.accum_buffer_usable(); }

int read_max_pending_event_delay(double* longest) {
    if (readers.max_pending_event_delay) return readers.max_pending_event_delay(longest);
    *longest = 0.0;
    return 0;
}
