// What both psout methods (the fragment store and the older scratch-file one) do alike with the
// run's projection: its start from psmode and the view, and the page ranges of the extent found.
#pragma once

struct PsProjection;

// The string family and kind psmode chooses, an empty extent, and the view's screen axes.
void start_ps_projection(PsProjection& q);
// The extent's ranges and centre; false, with the message, when a range is zero or not finite.
bool set_ps_projection_ranges(PsProjection& q);
