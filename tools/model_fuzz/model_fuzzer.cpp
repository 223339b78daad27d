// libFuzzer target over the bundle reader and the model reader (built by
// scripts/fuzz_model.sh, not by the main build). The first byte picks what the rest is:
//   0: a .task zip; its detector member, if any, is loaded as a model
//   1: a model file, loaded for the reference kernels and, when small, run
//   2: a model file, loaded for XNNPACK
#include <zip.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "landmarker/bundle.h"
#include "landmarker/model.h"

namespace {

const char* const kMember = "pose_detector.tflite";

// An accepted member must be exactly what the archive records: its size and CRC-32,
// looked up by libzip and computed by zlib, neither of them the reader's own code.
void check_accepted_member(const std::vector<std::uint8_t>& archive, const std::vector<std::uint8_t>& member) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) std::abort();  // the reader opened it
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, kMember, 0, &st) != 0 || !(st.valid & ZIP_STAT_CRC)) std::abort();
  const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), member.data(), member.size());
  if (st.size != member.size() || st.crc != crc) std::abort();
  zip_discard(zip);
  zip_error_fini(&error);
}

// The start-up check reads the directory alone, so it may pass a bundle the load
// refuses; but a bundle it refuses, the load refuses in the same words.
std::string check_message(const std::vector<std::uint8_t>& archive) {
  try {
    landmarker::detail::check_zip_members(archive, "fuzz.task", {kMember});
  } catch (const landmarker::LandmarkerError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0] % 3;
  std::vector<std::uint8_t> rest(data + 1, data + size);
  try {
    if (mode == 0) {
      const std::string checked = check_message(rest);
      std::vector<std::uint8_t> member;
      try {
        member = landmarker::detail::read_zip_member(rest, "fuzz.task", kMember);
      } catch (const landmarker::LandmarkerError& e) {
        if (!checked.empty() && checked != e.what()) std::abort();
        throw;
      }
      if (!checked.empty()) std::abort();
      check_accepted_member(rest, member);
      rest = std::move(member);
    }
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
