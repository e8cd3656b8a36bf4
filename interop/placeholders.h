// Command words for features this program does not carry, and the device and system queries.
#pragma once

void register_video_commands();        // video, FFmpeg/ffmpeg
void register_placeholder_commands();  // python, triv/trivalent, leap
// The hand-tracking controller: never present here.
bool leap_available();
// which 0: the number of finger tips seen; which 1: the next tip's position. Always 0 fingers.
int finger_tips(int which, double position[3]);
// The kernel's major and minor version (uname); 0 and 0 when it cannot be read.
void system_version(int* major, int* minor);
