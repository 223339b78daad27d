#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "landmarker/landmarker_error.h"

// Output tensor names of the two models in the bundle:
//
// pose_detector.tflite (input "input_1" [1,224,224,3], values in [-1,1]):
//   "Identity"    [1,2254,12]  box and keypoint offsets per anchor
//   "Identity_1"  [1,2254,1]   raw score logits per anchor
//
// pose_landmarks_detector.tflite (input "input_1" [1,256,256,3], values in [0,1]):
//   "Identity"    [1,195]         39 landmarks x (x, y, z, visibility, presence), raw
//   "Identity_1"  [1,1]           pose flag, already a probability
//   "Identity_2"  [1,256,256,1]   segmentation logits (ask for it only if needed: it is
//                                 the costliest head and is pruned otherwise)
//   "Identity_3"  [1,64,64,39]    heatmap logits, one channel per landmark
//   "Identity_4"  [1,117]         39 world landmarks x 3, raw

namespace landmarker {

// Reads one member of the .task zip bundle (stored or deflated) and checks it against
// its recorded size and CRC-32. Only a regular file of at most 64 MiB is read, and a
// member of at most 64 MiB. Throws LandmarkerError naming the file, the member and the
// fault (with the system's reason when a file call fails).
std::vector<std::uint8_t> read_bundle_member(const std::string& task_path, const std::string& member);

// Whether the bundle can be read and lists each of `members` as read_bundle_member
// wants it (recorded size and CRC-32, at most 64 MiB, a compression method it
// can read, not encrypted), reading only its zip directory: no member is
// inflated, so a member's own bytes are not checked.
// Throws LandmarkerError in read_bundle_member's words.
void check_bundle(const std::string& task_path, const std::vector<std::string>& members);

enum class Backend { Xnnpack, Reference };

// One loaded, checked, pruned model, ready to run.
class Model {
 public:
  // Far more threads than cores on any machine we run on; a pool of, say, 100000
  // threads aborts the process instead of failing.
  static constexpr int kMaxThreads = 256;

  // Verifies the flatbuffer, dequantizes fp16, densifies, resolves reshapes, prunes to
  // `output_names` (tensor names; empty = all model outputs). `name` labels errors.
  // `num_threads` lies in [1, kMaxThreads].
  // Throws LandmarkerError.
  static std::unique_ptr<Model> load(std::vector<std::uint8_t> bytes, const std::string& name,
                                     const std::vector<std::string>& output_names = {},
                                     Backend backend = Backend::Xnnpack, int num_threads = 1);
  virtual ~Model();

  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  std::span<float> input();  // NHWC float input buffer
  std::vector<int> input_shape() const;
  void invoke();
  std::size_t output_count() const;
  std::span<const float> output(std::size_t i) const;  // in the order of output_names
  std::vector<int> output_shape(std::size_t i) const;
  std::string output_name(std::size_t i) const;
  // Multiply-adds of the convolutions one invoke runs, zero weights included.
  std::uint64_t multiply_adds() const;

 protected:
  Model();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace landmarker
