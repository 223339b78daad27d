// libFuzzer target over the bundle reader and the model reader (built by
// scripts/fuzz_model.sh, not by the main build). The first byte picks what the rest is:
//   0: a .task zip; its detector member, if any, is loaded as a model
//   1: a model file, loaded for the reference kernels and, when small, run
//   2: a model file, loaded for XNNPACK
#include <cstddef>
#include <cstdint>
#include <vector>

#include "landmarker/bundle.h"
#include "landmarker/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0] % 3;
  std::vector<std::uint8_t> rest(data + 1, data + size);
  try {
    if (mode == 0) rest = landmarker::detail::read_zip_member(rest, "fuzz.task", "pose_detector.tflite");
    const auto backend = mode == 2 ? landmarker::Backend::Xnnpack : landmarker::Backend::Reference;
    auto model = landmarker::Model::load(std::move(rest), "fuzz.tflite", {}, backend);
    if (mode == 1 && model->input().size() <= 4096) {
      for (float& v : model->input()) v = 0.5f;
      model->invoke();
      for (std::size_t i = 0; i < model->output_count(); ++i) (void)model->output(i);
    }
  } catch (const landmarker::LandmarkerError&) {
  }
  return 0;
}
