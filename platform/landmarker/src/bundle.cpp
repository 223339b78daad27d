// The .task bundle is a plain zip; members may be stored or deflated.
#include "bundle.h"

#include <zip.h>

#include <fstream>
#include <memory>

#include "landmarker/model.h"

namespace landmarker {

namespace detail {

namespace {

// Members larger than this are not model files.
constexpr zip_uint64_t kMaxMemberBytes = zip_uint64_t{1} << 30;

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

[[noreturn]] void fail(const std::string& label, const std::string& fault) {
  throw LandmarkerError(label + ": " + fault);
}

}  // namespace

std::vector<std::uint8_t> read_zip_member(std::span<const std::uint8_t> archive, const std::string& label,
                                          const std::string& member) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    std::string msg = zip_error_strerror(&error);
    zip_error_fini(&error);
    fail(label, "zip_source_buffer_create failed: " + msg);
  }
  std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    zip_source_free(source);
    std::string msg = zip_error_strerror(&error);
    zip_error_fini(&error);
    fail(label, "not a readable zip archive (" + msg + ")");
  }
  zip_error_fini(&error);

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip.get(), member.c_str(), 0, &st) != 0) fail(label, "no member '" + member + "'");
  if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxMemberBytes) fail(label, "member '" + member + "' is too large");
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip.get(), st.index, 0));
  if (!file) fail(label, "cannot open member '" + member + "': " + zip_strerror(zip.get()));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(st.size));
  std::size_t got = 0;
  while (got < out.size()) {
    const zip_int64_t n = zip_fread(file.get(), out.data() + got, out.size() - got);
    if (n < 0) fail(label, "cannot read member '" + member + "': " + zip_file_strerror(file.get()));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != out.size()) fail(label, "member '" + member + "' is truncated");
  return out;
}

}  // namespace detail

std::vector<std::uint8_t> read_bundle_member(const std::string& task_path, const std::string& member) {
  std::ifstream in(task_path, std::ios::binary | std::ios::ate);
  if (!in) throw LandmarkerError(task_path + ": cannot open the model bundle");
  const std::streamoff size = in.tellg();
  if (size < 0) throw LandmarkerError(task_path + ": cannot read the model bundle");
  std::vector<std::uint8_t> archive(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(archive.data()), size))
    throw LandmarkerError(task_path + ": cannot read the model bundle");
  return detail::read_zip_member(archive, task_path, member);
}

}  // namespace landmarker
