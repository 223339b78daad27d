#pragma once
#include <memory>
#include <optional>
#include <string>

#include "media/error.h"

struct Mix_Chunk;

namespace media {

// A sound file that the mixer cannot decode (missing, corrupt, wrong format).
class SoundLoadError : public MediaError {
 public:
  using MediaError::MediaError;
};

class Sound;

// A mixing channel.
class Channel {
 public:
  explicit Channel(int id) : id_(id) {}
  int id() const { return id_; }
  // The sound this channel plays, or null when it plays none.
  const Sound* get_sound() const;
  bool get_busy() const;
  void fadeout(int ms) const;
  void stop() const;
  friend bool operator==(const Channel&, const Channel&) = default;

 private:
  int id_;
};

// A decoded sound (MP3, WAV, OGG). Move-only. A sound destroyed while it plays
// is still heard to its end: the channel keeps the samples until then.
class Sound {
 public:
  explicit Sound(const std::string& path);  // throws SoundLoadError
  ~Sound();
  Sound(Sound&& other) noexcept;
  Sound& operator=(Sound&& other) noexcept;
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Another sound on the same decoded samples, with a channel identity of its
  // own (Channel::get_sound tells the two apart). The volume is the samples',
  // so set_volume on one changes both.
  Sound share() const;

  // Plays once on a free channel; none when every channel is busy (or no mixer).
  std::optional<Channel> play() const;
  double length_seconds() const;
  void set_volume(double volume);  // 0..1

 private:
  Sound() = default;

  std::shared_ptr<Mix_Chunk> chunk_;
};

}  // namespace media
