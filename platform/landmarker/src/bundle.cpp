// The .task bundle is a plain zip; members may be stored or deflated.
#include "landmarker/bundle.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "crc32.h"
#include "files/regular_file.h"
#include "landmarker/landmarker_error.h"
#include "landmarker/model.h"

namespace landmarker {

namespace {

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct MemberCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

[[noreturn]] void fail(const std::string& label, const std::string& fault) {
  throw LandmarkerError(label + ": " + fault);
}

std::string hex32(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
  return text;
}

constexpr const char* kEmptyBundle = "the model bundle is empty (0 bytes)";

using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Opens the archive held in `archive`, which must outlive it. libzip reads the
// central directory only: no member is inflated.
Archive open_archive(std::span<const std::uint8_t> archive, const std::string& label) {
  // libzip takes an empty buffer for an empty archive, which would blame the member.
  if (archive.empty()) fail(label, kEmptyBundle);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    std::string msg = zip_error_strerror(&error);
    zip_error_fini(&error);
    fail(label, "zip_source_buffer_create failed: " + msg);
  }
  Archive zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    zip_source_free(source);
    std::string msg = zip_error_strerror(&error);
    zip_error_fini(&error);
    fail(label, "not a readable zip archive (" + msg + ")");
  }
  zip_error_fini(&error);
  return zip;
}

std::string member_name(const std::string& member) { return "member '" + member + "'"; }

// What the directory records of `member`: there, with a size and a CRC-32 to
// check it against, not over the member limit, and neither compressed by a
// method libzip lacks nor encrypted.
zip_stat_t stat_member(zip_t* zip, const std::string& label, const std::string& member) {
  const std::string name = member_name(member);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, member.c_str(), 0, &st) != 0) fail(label, "no " + name);
  if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC)) fail(label, name + " records no size or CRC-32");
  if (st.size > detail::kMaxMemberBytes) {
    fail(label, name + " is too large (" + std::to_string(st.size) + " bytes, at most " +
                    std::to_string(detail::kMaxMemberBytes) + ")");
  }
  // The directory also says whether the member can be opened at all, so the
  // start-up check names such a bundle too.
  if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
    fail(label, name + " is compressed by method " + std::to_string(st.comp_method) + ", which cannot be read here");
  }
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
    fail(label, name + " is encrypted");
  }
  return st;
}

}  // namespace

namespace detail {

void check_zip_members(std::span<const std::uint8_t> archive, const std::string& label,
                       const std::vector<std::string>& members) {
  const Archive zip = open_archive(archive, label);
  for (const std::string& member : members) stat_member(zip.get(), label, member);
}

std::vector<std::uint8_t> read_zip_member(std::span<const std::uint8_t> archive, const std::string& label,
                                          const std::string& member) {
  const Archive zip = open_archive(archive, label);
  const zip_stat_t st = stat_member(zip.get(), label, member);
  const std::string name = member_name(member);
  std::unique_ptr<zip_file_t, MemberCloser> file(zip_fopen_index(zip.get(), st.index, 0));
  if (!file) fail(label, "cannot open " + name + ": " + zip_strerror(zip.get()));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(st.size));
  std::size_t got = 0;
  while (got < out.size()) {
    const zip_int64_t n = zip_fread(file.get(), out.data() + got, out.size() - got);
    if (n < 0) fail(label, "cannot read " + name + ": " + zip_file_strerror(file.get()));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != out.size()) fail(label, name + " is truncated");
  const std::uint32_t crc = crc32(out);
  if (crc != st.crc) fail(label, name + " is corrupt (CRC-32 " + hex32(crc) + ", recorded " + hex32(st.crc) + ")");
  // Reading on to the end makes libzip check the stream itself: a member that holds
  // more than its recorded size (a zip bomb, say) stops here after one byte.
  std::uint8_t extra = 0;
  const zip_int64_t n = zip_fread(file.get(), &extra, 1);
  if (n < 0) fail(label, "cannot read " + name + ": " + zip_file_strerror(file.get()));
  if (n > 0) fail(label, name + " holds more than its recorded " + std::to_string(st.size) + " bytes");
  return out;
}

}  // namespace detail

namespace {

// The bundle's faults in its own words, so that both the start-up check and the
// load say the same.
[[noreturn]] void fail_file(const std::string& task_path, const files::FileCheck& check) {
  switch (check.fault) {
    case files::FileFault::directory:
      fail(task_path, "is a directory, not a model bundle");
    case files::FileFault::not_regular:
      fail(task_path, "is not a regular file, so not a model bundle");
    case files::FileFault::empty:
      fail(task_path, kEmptyBundle);
    case files::FileFault::too_large:
      fail(task_path, "the model bundle is too large (" + std::to_string(check.size) + " bytes, at most " +
                          std::to_string(check.limit) + ")");
    case files::FileFault::cannot_read:
      fail(task_path, "cannot read the model bundle: " + check.reason());
    case files::FileFault::none:
    case files::FileFault::cannot_open:
      break;
  }
  fail(task_path, "cannot open the model bundle: " + check.reason());
}

// The whole bundle: the directory sits at its end, and libzip reads it in memory.
std::vector<std::uint8_t> read_bundle(const std::string& task_path) {
  files::FileBytes file = files::read_regular_file(task_path, detail::kMaxBundleBytes);
  if (!file) fail_file(task_path, file);
  return std::move(file.bytes);
}

}  // namespace

void check_bundle(const std::string& task_path, const std::vector<std::string>& members) {
  detail::check_zip_members(read_bundle(task_path), task_path, members);
}

std::vector<std::uint8_t> read_bundle_member(const std::string& task_path, const std::string& member) {
  return detail::read_zip_member(read_bundle(task_path), task_path, member);
}

}  // namespace landmarker
