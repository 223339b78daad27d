#pragma once

namespace media {

// Initialises every module (video, audio, timer, events, fonts, pictures).
void init();
// Shuts every module down, with the window and the mixer; again: no effect.
void quit();
bool is_initialized();

}  // namespace media

namespace media::mixer {

// Opens the audio mixer; `size` -16 means signed 16-bit samples.
void init(int frequency, int size, int channels, int buffer);
void set_num_channels(int count);
int get_num_channels();
bool is_open();

}  // namespace media::mixer
