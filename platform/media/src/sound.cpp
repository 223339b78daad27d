#include "media/sound.h"

#include <SDL_mixer.h>

#include <mutex>
#include <vector>

#include "internal.h"
#include "media/life.h"
#include "mp3_decode.h"

namespace media {
namespace {

// What each channel plays: the Sound object (null once it is gone) and the
// samples, kept until the channel has finished so that a sound whose owner
// dies mid-play (a dwarf exploding as it leaves) is still heard. The mixer's
// finished callback runs on the audio thread, so it only clears the owner;
// samples are released on the game thread (reap) because freeing a chunk takes
// the audio lock. Allocated once and never freed: sounds held in statics may
// be destroyed after this file's statics at exit.
struct Entry {
  const Sound* owner = nullptr;
  std::shared_ptr<Mix_Chunk> samples;
};

struct Table {
  std::mutex lock;
  std::vector<Entry> channels;
};

Table& table() {
  static Table* t = new Table;
  return *t;
}

void on_channel_finished(int channel) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (channel >= 0 && static_cast<size_t>(channel) < t.channels.size()) t.channels[channel].owner = nullptr;
}

// Drops the samples of channels that have stopped. Game thread only.
void reap() {
  std::vector<std::shared_ptr<Mix_Chunk>> done;
  {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (size_t i = 0; i < t.channels.size(); ++i) {
      Entry& e = t.channels[i];
      if (e.samples && (!mixer::is_open() || !Mix_Playing(static_cast<int>(i)))) {
        done.push_back(std::move(e.samples));
        e.owner = nullptr;
      }
    }
  }
  // `done` frees the chunks here, outside the table's lock.
}

void set_playing(int channel, const Sound* sound, std::shared_ptr<Mix_Chunk> samples) {
  std::shared_ptr<Mix_Chunk> old;
  {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (channel < 0) return;
    if (static_cast<size_t>(channel) >= t.channels.size()) t.channels.resize(channel + 1);
    old = std::move(t.channels[channel].samples);
    t.channels[channel] = Entry{sound, std::move(samples)};
  }
}

void replace_owner(const Sound* from, const Sound* to) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (auto& e : t.channels) {
    if (e.owner == from) e.owner = to;
  }
}

// A chunk over samples of our own: the mixer frees the chunk, never the samples.
struct Samples {
  std::vector<std::uint8_t> bytes;
  Mix_Chunk* chunk = nullptr;

  Samples() = default;
  Samples(const Samples&) = delete;
  Samples& operator=(const Samples&) = delete;
  ~Samples() { Mix_FreeChunk(chunk); }
};

}  // namespace

const Sound* Channel::get_sound() const {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (id_ < 0 || static_cast<size_t>(id_) >= t.channels.size()) return nullptr;
  return t.channels[id_].owner;
}

bool Channel::get_busy() const { return mixer::is_open() && Mix_Playing(id_) != 0; }

void Channel::fadeout(int ms) const {
  if (mixer::is_open()) Mix_FadeOutChannel(id_, ms);
}

void Channel::stop() const {
  if (mixer::is_open()) Mix_HaltChannel(id_);
}

Sound::Sound(const std::string& path) {
  const std::string call = "Mix_LoadWAV(" + path + ")";
  const std::vector<std::uint8_t> bytes = detail::read_file<SoundLoadError>(call, path, MAX_FILE_BYTES);
  detail::MixerFormat to;
  if (!mixer::is_open() || Mix_QuerySpec(&to.rate, &to.format, &to.channels) == 0) {
    throw SoundLoadError(call + ": the mixer is not open");
  }
  to.buffer_frames = detail::mixer_buffer_frames();
  // We decode rather than the mixer: it would decode the whole file, however
  // long, before anyone could count the samples.
  auto samples = std::make_shared<Samples>();
  samples->bytes = detail::decode_mp3(bytes, to, MAX_SECONDS, call);
  samples->chunk = Mix_QuickLoad_RAW(samples->bytes.data(), static_cast<Uint32>(samples->bytes.size()));
  if (!samples->chunk) throw SoundLoadError(call + ": Mix_QuickLoad_RAW: " + Mix_GetError());
  chunk_ = std::shared_ptr<Mix_Chunk>(samples, samples->chunk);
}

Sound::~Sound() {
  if (!chunk_) return;
  // The channels keep their own reference to the samples until they finish.
  replace_owner(this, nullptr);
}

Sound::Sound(Sound&& other) noexcept : chunk_(std::move(other.chunk_)) {
  replace_owner(&other, this);
}

Sound& Sound::operator=(Sound&& other) noexcept {
  if (this != &other) {
    if (chunk_) replace_owner(this, nullptr);
    chunk_ = std::move(other.chunk_);
    replace_owner(&other, this);
  }
  return *this;
}

Sound Sound::share() const {
  Sound other;
  other.chunk_ = chunk_;
  return other;
}

std::optional<Channel> Sound::play() const {
  if (!chunk_ || !mixer::is_open()) return std::nullopt;
  reap();
  Mix_ChannelFinished(on_channel_finished);
  const int id = Mix_PlayChannel(-1, chunk_.get(), 0);
  if (id < 0) return std::nullopt;
  set_playing(id, this, chunk_);
  // A very short sound may have ended before the table knew of it.
  if (!Mix_Playing(id)) on_channel_finished(id);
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
  Mix_VolumeChunk(chunk_.get(), static_cast<int>(v * MIX_MAX_VOLUME + 0.5));
}

}  // namespace media

namespace media::detail {

void sound_shutdown() {
  std::vector<Entry> gone;
  {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    gone = std::move(t.channels);
    t.channels.clear();
  }
  // Halt first so that freeing the kept samples cannot race the mixer.
  if (mixer::is_open()) Mix_HaltChannel(-1);
  gone.clear();
  close_mixer();
}

}  // namespace media::detail
