#!/bin/sh
# Makes the looping tones of home/utilities/sound (oal demo): one second of a sine, 16-bit mono
# PCM at 22050 Hz, half amplitude, so a loop joins without a click at whole periods.
set -e
cd "$(dirname "$0")/../home/utilities/sound"
for tone in "a4 440" "c5 523.25" "e5 659.26" "g5 783.99"; do
    set -- $tone
    sox -n -r 22050 -b 16 -c 1 -e signed-integer "tone-$1.wav" synth 1 sine "$2" vol 0.5
done
