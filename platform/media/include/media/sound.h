#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/error.h"

struct Mix_Chunk;

namespace media::detail {
struct SoundAccess;
}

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

// A decoded MP3 sound. Move-only. A sound destroyed while it plays
// is still heard to its end: the channel keeps the samples until then.
class Sound {
 public:
  // Longest sound and largest file the constructor takes. The file is read
  // whole, then decoded a few frames at a time until the samples pass the
  // length: whatever its headers say, a swapped-in file costs at most its
  // bytes and that much sound.
  static constexpr double MAX_SECONDS = 60.0;
  static constexpr std::uintmax_t MAX_FILE_BYTES = std::uintmax_t{16} << 20;

  // Reads only a regular file (never waits on a FIFO or a device), and only an
  // MP3 within the limits. Throws SoundLoadError naming the file and the reason.
  explicit Sound(const std::string& path);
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
  friend struct detail::SoundAccess;  // the layer's tests read the samples

  std::shared_ptr<Mix_Chunk> chunk_;
};

}  // namespace media
