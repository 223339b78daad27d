#include "media/sound.h"

#include <SDL_mixer.h>

#include <mutex>
#include <vector>

#include "internal.h"
#include "media/life.h"

namespace media {
namespace {

// Which sound each channel plays. The mixer's finished callback runs on the
// audio thread, so the table has its own lock; no mixer call is made under it
// (the mixer takes the audio lock before calling back).
std::mutex table_lock;
std::vector<const Sound*> playing;  // by channel id

void on_channel_finished(int channel) {
  std::lock_guard<std::mutex> lock(table_lock);
  if (channel >= 0 && static_cast<size_t>(channel) < playing.size()) playing[channel] = nullptr;
}

void set_playing(int channel, const Sound* sound) {
  std::lock_guard<std::mutex> lock(table_lock);
  if (channel < 0) return;
  if (static_cast<size_t>(channel) >= playing.size()) playing.resize(channel + 1, nullptr);
  playing[channel] = sound;
}

std::vector<int> channels_of(const Sound* sound) {
  std::lock_guard<std::mutex> lock(table_lock);
  std::vector<int> ids;
  for (size_t i = 0; i < playing.size(); ++i) {
    if (playing[i] == sound) ids.push_back(static_cast<int>(i));
  }
  return ids;
}

void replace_sound(const Sound* from, const Sound* to) {
  std::lock_guard<std::mutex> lock(table_lock);
  for (auto& s : playing) {
    if (s == from) s = to;
  }
}

}  // namespace

const Sound* Channel::get_sound() const {
  std::lock_guard<std::mutex> lock(table_lock);
  if (id_ < 0 || static_cast<size_t>(id_) >= playing.size()) return nullptr;
  return playing[id_];
}

bool Channel::get_busy() const { return mixer::is_open() && Mix_Playing(id_) != 0; }

void Channel::fadeout(int ms) const {
  if (mixer::is_open()) Mix_FadeOutChannel(id_, ms);
}

void Channel::stop() const {
  if (mixer::is_open()) Mix_HaltChannel(id_);
}

Sound::Sound(const std::string& path) {
  chunk_ = Mix_LoadWAV(path.c_str());
  if (!chunk_) throw SoundLoadError("Mix_LoadWAV(" + path + "): " + Mix_GetError());
}

Sound::~Sound() {
  if (!chunk_) return;
  if (mixer::is_open()) {
    for (int id : channels_of(this)) Mix_HaltChannel(id);
  }
  replace_sound(this, nullptr);
  Mix_FreeChunk(chunk_);
}

Sound::Sound(Sound&& other) noexcept : chunk_(other.chunk_) {
  other.chunk_ = nullptr;
  replace_sound(&other, this);
}

Sound& Sound::operator=(Sound&& other) noexcept {
  if (this != &other) {
    Sound gone(std::move(*this));
    chunk_ = other.chunk_;
    other.chunk_ = nullptr;
    replace_sound(&other, this);
  }
  return *this;
}

std::optional<Channel> Sound::play() const {
  if (!chunk_ || !mixer::is_open()) return std::nullopt;
  Mix_ChannelFinished(on_channel_finished);
  const int id = Mix_PlayChannel(-1, chunk_, 0);
  if (id < 0) return std::nullopt;
  set_playing(id, this);
  // A very short sound may have ended before the table knew of it.
  if (!Mix_Playing(id)) set_playing(id, nullptr);
  return Channel(id);
}

double Sound::length_seconds() const {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!chunk_ || Mix_QuerySpec(&freq, &format, &channels) == 0 || freq == 0) return 0.0;
  const int bytes_per_frame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  return static_cast<double>(chunk_->alen) / bytes_per_frame / freq;
}

void Sound::set_volume(double volume) {
  if (!chunk_) return;
  const double v = volume < 0 ? 0 : volume > 1 ? 1 : volume;
  Mix_VolumeChunk(chunk_, static_cast<int>(v * MIX_MAX_VOLUME + 0.5));
}

}  // namespace media

namespace media::detail {

void sound_shutdown() {
  {
    std::lock_guard<std::mutex> lock(table_lock);
    playing.clear();
  }
  close_mixer();
}

}  // namespace media::detail
