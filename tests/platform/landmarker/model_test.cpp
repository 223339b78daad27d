/*
 * Tests for reading pose models out of a zip bundle and running them. The first group feeds
 * read_bundle_member and check_bundle broken bundles written to disk with zip_fixture. Each
 * LandmarkerError must name the file and the reason, and check_bundle must report exactly what the
 * load would. The second group builds tiny models with tiny_model, runs them on both the Xnnpack
 * and Reference backends, and checks that malformed models and bytes fail with precise messages.
 * The last group reads the real detector and landmark models once per suite, skipping when the
 * bundle is absent, and checks their shapes, backend agreement and corruption handling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "landmarker/bundle.h"
#include "landmarker/model.h"
#include "landmarker/pose_landmarker.h"
#include "tiny_model_fixture.h"
#include "zip_fixture.h"

namespace {

using landmarker::Backend;
using landmarker::LandmarkerError;
using landmarker::Model;

// The bundle in the build's assets folder; tests that need it skip when it is absent.
const std::string kBundle = WOBBLIX_BUILD_DIR "/assets/pose_landmarker_lite.task";
const char* const kDetector = "pose_detector.tflite";
const char* const kLandmarks = "pose_landmarks_detector.tflite";

// Expects `f` to throw a LandmarkerError whose message holds every part of `parts`.
template <typename F>
void expect_error(F&& f, const std::vector<std::string>& parts) {
  // Passes only when f throws a LandmarkerError. Any other exception escapes and fails the test.
  try {
    f();
    ADD_FAILURE() << "no error thrown";
  } catch (const LandmarkerError& e) {
    for (const std::string& p : parts) EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    // The error must also carry a non-empty stack.
    EXPECT_FALSE(e.stack().empty()) << "the error records where it was thrown";
  }
}

class TempDir {
 public:
  // One folder per process, named by pid. Every TempDir in the process uses it, so cases that
  // reuse a file name overwrite the earlier file.
  TempDir() : path_(std::filesystem::temp_directory_path() / ("wobblix_model_test_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string path(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string p = path(name);
    // Writes the raw bytes in binary mode; an empty vector makes a zero-byte file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  std::filesystem::path path_;
};

// ---- the bundle -------------------------------------------------------------------

struct BundleCase {
  std::string what;
  std::function<std::string(const TempDir&)> make;  // returns the bundle's path
  std::vector<std::string> message;                  // besides the path
};

// Names the single member after the detector model, so read_bundle_member(kDetector) reaches it.
std::vector<std::uint8_t> one_member(zip_fixture::Member m) {
  m.name = kDetector;
  return zip_fixture::archive({m});
}

std::vector<BundleCase> bad_bundles() {
  using zip_fixture::Member;
  const std::vector<std::uint8_t> model(4000, 7);
  return {
      {"missing", [](const TempDir& d) { return d.path("missing.task"); },
       {"cannot open the model bundle", "No such file or directory"}},
      {"a directory", [](const TempDir& d) {
         std::filesystem::create_directory(d.path("dir.task"));
         return d.path("dir.task");
       }, {"is a directory"}},
      {"a FIFO, which would block on opening", [](const TempDir& d) {
         if (::mkfifo(d.path("fifo.task").c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
         return d.path("fifo.task");
       }, {"not a regular file"}},
      {"zero bytes", [](const TempDir& d) { return d.write("empty.task", {}); }, {"empty (0 bytes)"}},
      {"not a zip", [](const TempDir& d) { return d.write("text.task", std::vector<std::uint8_t>(300, 'x')); },
       {"not a readable zip"}},
      {"larger than any bundle", [](const TempDir& d) {
         const std::string p = d.write("huge.task", {});
         // One byte over the cap is enough for the size check to refuse the file.
         std::filesystem::resize_file(p, landmarker::detail::kMaxBundleBytes + 1);  // sparse
         return p;
       }, {"too large"}},
      {"a stored member with a wrong CRC-32", [model](const TempDir& d) {
         // crc_flip makes the recorded CRC-32 disagree with the stored data.
         return d.write("crc.task", one_member({.data = model, .crc_flip = 1}));
       }, {"member 'pose_detector.tflite'", "corrupt"}},
      {"a member whose recorded size is over the cap", [model](const TempDir& d) {
         // The directory claims 1u << 30 bytes, 1 GiB, though only 4000 are stored.
         return d.write("big.task", one_member({.data = model, .recorded_size = 1u << 30}));
       }, {"member 'pose_detector.tflite'", "too large"}},
      {"a deflated member that inflates past its recorded size", [](const TempDir& d) {
         // 8u << 20 zeros, 8 MiB, inflate far past the 1000 bytes the directory records.
         return d.write("bomb.task", one_member({.zeros = 8u << 20, .recorded_size = 1000}));
       }, {"member 'pose_detector.tflite'"}},
  };
}

TEST(ReadBundleMember, FaultsNameTheFileAndTheReason) {
  TempDir dir;
  for (const BundleCase& c : bad_bundles()) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make(dir);
    std::vector<std::string> parts = c.message;
    // Every message must also contain the bundle's path.
    parts.push_back(path);
    expect_error([&] { landmarker::read_bundle_member(path, kDetector); }, parts);
  }
}

TEST(ReadBundleMember, UnreadableFileSaysPermissionDenied) {
  TempDir dir;
  // A valid one-member archive, so only the permission bits stop the read.
  const std::string p = dir.write("locked.task", one_member({.data = {1, 2, 3}}));
  std::filesystem::permissions(p, std::filesystem::perms::none);
  if (::access(p.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads files whatever their mode";
  expect_error([&] { landmarker::read_bundle_member(p, kDetector); }, {p, "Permission denied"});
}

TEST(ReadBundleMember, StoredAndDeflatedMembersReadBack) {
  TempDir dir;
  const std::vector<std::uint8_t> data = {1, 2, 3, 250};
  // As in the inflation case above, a zeros member is the deflated kind, so this archive holds one
  // stored member and one deflated member.
  const std::string p = dir.write("ok.task", zip_fixture::archive({{.name = kDetector, .data = data},
                                                                  {.name = kLandmarks, .zeros = 100000}}));
  EXPECT_EQ(landmarker::read_bundle_member(p, kDetector), data);
  EXPECT_EQ(landmarker::read_bundle_member(p, kLandmarks), std::vector<std::uint8_t>(100000, 0));
}

TEST(ReadBundleMember, RealBundleMembersAndMissingMember) {
  if (!std::filesystem::exists(kBundle)) GTEST_SKIP() << "no model bundle at " << kBundle << ": run scripts/fetch_model.sh";
  // These are the exact sizes of the two models in the fetched bundle, so any other bundle fails
  // here.
  EXPECT_EQ(landmarker::read_bundle_member(kBundle, kDetector).size(), 2962288u);
  EXPECT_EQ(landmarker::read_bundle_member(kBundle, kLandmarks).size(), 2819824u);
  expect_error([&] { landmarker::read_bundle_member(kBundle, "pose_heavy.tflite"); }, {kBundle, "no member 'pose_heavy.tflite'"});
  // The start-up check must also accept the real bundle.
  EXPECT_NO_THROW(landmarker::PoseLandmarker::check_model_bundle(kBundle));
}

TEST(ReadBundleMember, TruncatedArchiveFails) {
  if (!std::filesystem::exists(kBundle)) GTEST_SKIP() << "no model bundle at " << kBundle << ": run scripts/fetch_model.sh";
  std::ifstream in(kBundle, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.size() / 2);  // the central directory is gone
  TempDir dir;
  const std::string cut = dir.write("cut.task", bytes);
  // Only the path is required in the message; the reason text is not pinned here.
  expect_error([&] { landmarker::read_bundle_member(cut, kDetector); }, {cut});
}

// The message of the LandmarkerError `f` throws; empty when it throws none.
template <typename F>
std::string error_of(F&& f) {
  // Other exception types are not caught and fail the test.
  try {
    f();
  } catch (const LandmarkerError& e) {
    return e.what();
  }
  return {};
}

// The start-up check reads the zip directory alone, and names a bundle the load
// could not use in the load's own words.
TEST(CheckBundle, DirectoryFaultsAreToldAsTheLoadTellsThem) {
  const std::vector<std::uint8_t> model(4000, 7);
  const std::vector<std::uint8_t> good =
      zip_fixture::archive({{.name = kDetector, .data = model}, {.name = kLandmarks, .zeros = 100000}});
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* failing_member;  // the member whose load fails first; none when the check passes
    std::string fault;
  } cases[] = {
      {"empty", {}, kDetector, "the model bundle is empty (0 bytes)"},
      {"truncated: the directory is gone", {good.begin(), good.begin() + good.size() / 2}, kDetector,
       "not a readable zip archive"},
      {"not a zip", std::vector<std::uint8_t>(300, 'x'), kDetector, "not a readable zip archive"},
      {"the landmark model missing", zip_fixture::archive({{.name = kDetector, .data = model}}), kLandmarks,
       "no member 'pose_landmarks_detector.tflite'"},
      {"a member recorded over the cap",
       zip_fixture::archive({{.name = kDetector, .data = model}, {.name = kLandmarks, .data = model, .recorded_size = 1u << 30}}),
       kLandmarks, "member 'pose_landmarks_detector.tflite' is too large"},
      // Directories that list a model the load could not open.
      {"a member compressed by a method libzip lacks",
       zip_fixture::archive({{.name = kDetector, .data = model, .method = 77}, {.name = kLandmarks, .data = model}}),
       kDetector, "member 'pose_detector.tflite' is compressed by method 77, which cannot be read here"},
      {"a member encrypted",
       zip_fixture::archive({{.name = kDetector, .data = model}, {.name = kLandmarks, .data = model, .encrypted = true}}),
       kLandmarks, "member 'pose_landmarks_detector.tflite' is encrypted"},
      {"good", good, nullptr, ""},
      // Only inflating a member finds this; the load still does.
      {"a member's bytes corrupt", zip_fixture::archive({{.name = kDetector, .data = model, .crc_flip = 1},
                                                         {.name = kLandmarks, .data = model}}),
       nullptr, ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file name is reused and truncated on every case, so no earlier archive survives
    // into the next one.
    const std::string path = dir.write("case.task", c.bytes);
    // One call checks both model names. failing_member is the first member whose load fails.
    const std::string checked = error_of([&] { landmarker::check_bundle(path, {kDetector, kLandmarks}); });
    if (!c.failing_member) {
      EXPECT_EQ(checked, "");
      continue;
    }
    // rfind from position 0 tests that the message begins with the path followed by ": ".
    EXPECT_EQ(checked.rfind(path + ": ", 0), 0u) << checked;
    EXPECT_NE(checked.find(c.fault), std::string::npos) << checked;
    // The check's message must equal, word for word, what loading the failing member throws.
    EXPECT_EQ(checked, error_of([&] { landmarker::read_bundle_member(path, c.failing_member); }));
  }
}

// ---- small hand-built models --------------------------------------------------------

// A model loaded on both backends, each run once with `value_at(i)` at input i.
struct BothBackends {
  // Both models are returned so their outputs can still be read after the call.
  std::unique_ptr<Model> fast, ref;
};

BothBackends run_on_both_backends(const std::vector<std::uint8_t>& bytes, const std::vector<std::string>& outputs,
                                  const std::function<float(std::size_t)>& value_at) {
  // The same bytes are loaded once per backend, with the same requested outputs.
  BothBackends m{Model::load(bytes, "fast", outputs, Backend::Xnnpack), Model::load(bytes, "ref", outputs, Backend::Reference)};
  for (Model* model : {m.fast.get(), m.ref.get()}) {
    const auto in = model->input();
    // input() gives a writable view of the input tensor, filled here by flat index.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = value_at(i);
    model->invoke();
  }
  return m;
}

// A single LOGISTIC op maps the 1x2x2x1 float input 'in' to 'out'. The bad-model cases below start
// from this model and change one thing at a time.
tiny_model::Model logistic_model() {
  tiny_model::Model m;
  m.tensors = {tiny_model::tensor({1, 2, 2, 1}, 0, "in"), tiny_model::tensor({1, 2, 2, 1}, 0, "out")};
  m.ops = {{14, {0}, {1}, {}}};
  m.inputs = {0};
  m.outputs = {1};
  return m;
}

TEST(ModelLoad, TinyModelRunsOnBothBackends) {
  for (Backend b : {Backend::Xnnpack, Backend::Reference}) {
    auto model = Model::load(tiny_model::build(logistic_model()), "tiny", {}, b);
    ASSERT_EQ(model->input().size(), 4u);
    EXPECT_EQ(model->input_shape(), (std::vector<int>{1, 2, 2, 1}));
    std::fill(model->input().begin(), model->input().end(), 0.0f);
    // The logistic of 0 is 0.5, and the logistic of 100 rounds to 1 in float, which the two checks
    // below expect.
    model->input()[3] = 100.0f;
    model->invoke();
    ASSERT_EQ(model->output_count(), 1u);
    EXPECT_EQ(model->output_name(0), "out");
    EXPECT_NEAR(model->output(0)[0], 0.5f, 1e-6);
    EXPECT_NEAR(model->output(0)[3], 1.0f, 1e-6);
  }
}

TEST(ModelLoad, SparseHalfConstantIsDensifiedAndDequantized) {
  // out = in + dequantize(densify(c)), c = [[0,0,1,0],[-2,0,0,0.5]] stored as fp16 CSR.
  tiny_model::Model m;
  // The half-precision bytes hold the three nonzero entries of c in row order.
  tiny_model::Tensor sparse = tiny_model::tensor({2, 4}, 1, "c_sparse", tiny_model::half_bytes({0x3c00, 0xc000, 0x3800}));
  // CSR segments {0, 1, 3}: row 0 owns stored value 0, and row 1 owns stored values 1 and 2.
  sparse.sparse_segments = {0, 1, 3};
  // The column of each stored value: the first at column 2, the second at column 0, the third at
  // column 3.
  sparse.sparse_indices = {2, 0, 3};
  m.tensors = {tiny_model::tensor({2, 4}, 0, "in"), sparse, tiny_model::tensor({2, 4}, 1, "c_half"), tiny_model::tensor({2, 4}, 0, "c"), tiny_model::tensor({2, 4}, 0, "out")};
  // Densifies c_sparse into c_half, dequantizes that into c, then adds c to the input.
  m.ops = {{124, {1}, {2}, {}}, {6, {2}, {3}, {}}, {0, {0, 3}, {4}, {}}};
  m.inputs = {0};
  m.outputs = {4};
  for (Backend b : {Backend::Xnnpack, Backend::Reference}) {
    auto model = Model::load(tiny_model::build(m), "sparse", {}, b);
    std::fill(model->input().begin(), model->input().end(), 10.0f);
    model->invoke();
    const auto out = model->output(0);
    // 10 everywhere plus c gives 10, 10, 11, 10 for the first row and 8, 10, 10, 10.5 for the
    // second.
    EXPECT_EQ(std::vector<float>(out.begin(), out.end()), (std::vector<float>{10, 10, 11, 10, 8, 10, 10, 10.5f}));
  }
}

// 1x1, depthwise, 1x1 convolutions, each output read only by the next: the fast backend
// may make the depthwise op's input rows from the first 1x1 and hand its output rows to
// the second as it goes. Odd sizes leave partial pixel blocks and a partial channel
// vector; the pad op is taken into the depthwise border. With `then_depthwise`, a
// second depthwise op reads the last 1x1, which one op cannot both feed and take.
struct PointwiseDepthwiseCase {
  // cin is the first 1x1's input channel count and channels the depthwise width. kernel and stride
  // apply to the depthwise op only.
  int batch, height, width, cin, channels, kernel, stride;
  bool pad_op, then_depthwise = false;
};

tiny_model::Model pointwise_then_depthwise(const PointwiseDepthwiseCase& c) {
  using tiny_model::float_bytes;
  using tiny_model::tensor;
  // Fixed weights sin(step * (i + 1)), with a different step per tensor so the tensors do not
  // repeat one another.
  auto values = [](std::size_t n, float step) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::sin(step * static_cast<float>(i + 1));
    return v;
  };
  const std::size_t cin = static_cast<std::size_t>(c.cin), ch = static_cast<std::size_t>(c.channels);
  // With a pad op the padding is explicit, kernel / 2 on each side: 1 for a 3x3 kernel, 2 for 5x5.
  const int pad = c.pad_op ? c.kernel / 2 : 0;
  // With a pad op the output is VALID, (h + 2 * pad - k) / s + 1; without one it is SAME, ceil(h /
  // s). For the first case below, that is (7 + 2 - 3) / 2 + 1 = 4 rows and (33 + 2 - 3) / 2 + 1 =
  // 17 columns.
  const int out_h = c.pad_op ? (c.height + 2 * pad - c.kernel) / c.stride + 1 : (c.height + c.stride - 1) / c.stride;
  const int out_w = c.pad_op ? (c.width + 2 * pad - c.kernel) / c.stride + 1 : (c.width + c.stride - 1) / c.stride;
  tiny_model::Model m;
  // This order fixes tensor indices 0..9, which the ops below refer to. The last 1x1 widens the
  // output to 24 channels.
  m.tensors = {tensor({c.batch, c.height, c.width, c.cin}, 0, "in"),
               tensor({c.channels, 1, 1, c.cin}, 0, "w1", float_bytes(values(ch * cin, 0.37f))),
               tensor({c.channels}, 0, "b1", float_bytes(values(ch, 1.3f))),
               tensor({c.batch, c.height, c.width, c.channels}, 0, "expanded"),
               tensor({1, c.kernel, c.kernel, c.channels}, 0, "w2",
                      float_bytes(values(static_cast<std::size_t>(c.kernel * c.kernel) * ch, 0.71f))),
               tensor({c.channels}, 0, "b2", float_bytes(values(ch, 2.1f))),
               tensor({c.batch, out_h, out_w, c.channels}, 0, "dw"),
               tensor({24, 1, 1, c.channels}, 0, "w3", float_bytes(values(24 * ch, 0.53f))),
               tensor({24}, 0, "b3", float_bytes(values(24, 0.9f))),
               tensor({c.batch, out_h, out_w, 24}, 0, "out")};
  // CONV_2D: SAME, stride 1, RELU6; DEPTHWISE_CONV_2D: VALID after a pad op, else SAME.
  m.ops = {{3, {0, 1, 2}, {3}, {1, {0, 1, 1, 3, 1, 1}, false}}};
  // The depthwise op reads 'expanded' (tensor 3), or 'padded' (tensor 11) when a pad op sits in
  // between.
  int dw_in = 3;
  if (c.pad_op) {
    // Pad widths as int32 before/after pairs per dimension: none on batch and channels, pad on
    // height and width.
    const std::vector<std::int32_t> pads = {0, 0, pad, pad, pad, pad, 0, 0};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pads.data());
    // These become tensor 10, the pad widths as raw int32 bytes, and tensor 11, the padded result.
    m.tensors.push_back(tensor({4, 2}, 2, "pads", {bytes, bytes + pads.size() * sizeof(std::int32_t)}));
    m.tensors.push_back(tensor({c.batch, c.height + 2 * pad, c.width + 2 * pad, c.channels}, 0, "padded"));
    m.ops.push_back({34, {3, 10}, {11}, {}});
    dw_in = 11;
  }
  m.ops.push_back({4, {dw_in, 4, 5}, {6}, {2, {c.pad_op ? 1 : 0, c.stride, c.stride, 1, 0, 1, 1}, false}});
  m.ops.push_back({3, {6, 7, 8}, {9}, {1, {0, 1, 1, 0, 1, 1}, false}});
  m.inputs = {0};
  m.outputs = {9};
  if (c.then_depthwise) {
    const auto next = static_cast<int>(m.tensors.size());
    m.tensors.push_back(tensor({1, 3, 3, 24}, 0, "w4", float_bytes(values(9 * 24, 0.29f))));
    m.tensors.push_back(tensor({c.batch, out_h, out_w, 24}, 0, "out2"));
    // A bias index of -1 leaves this depthwise op without bias. It reads tensor 9, which then
    // stops being the model output, and its own result becomes the output.
    m.ops.push_back({4, {9, next, -1}, {next + 1}, {2, {0, 1, 1, 1, 0, 1, 1}, false}});
    m.outputs = {next + 1};
  }
  return m;
}

TEST(ModelLoad, PointwiseIntoDepthwiseMatchesTheReference) {
  // Widths 33, 21, 9 and 18 with channel counts 36, 32 and 48. The first case adds a pad op and
  // stride 2; the last adds a following depthwise op.
  for (const PointwiseDepthwiseCase& c : {PointwiseDepthwiseCase{2, 7, 33, 5, 36, 3, 2, true},
                                          PointwiseDepthwiseCase{1, 6, 21, 8, 32, 5, 1, false},
                                          PointwiseDepthwiseCase{2, 3, 9, 3, 48, 3, 1, false},
                                          PointwiseDepthwiseCase{1, 4, 18, 8, 32, 3, 1, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.kernel << "x" << c.kernel << " stride " << c.stride);
    const auto [fast, ref] = run_on_both_backends(tiny_model::build(pointwise_then_depthwise(c)), {}, [](std::size_t i) {
      return 2.0f * std::cos(0.13f * static_cast<float>(i));
    });
    const auto a = fast->output(0), b = ref->output(0);
    ASSERT_EQ(a.size(), b.size());
    float scale = 0.0f;
    for (float v : b) scale = std::max(scale, std::fabs(v));
    // The tolerance is relative to the largest reference output.
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-5f * scale) << "at " << i;
  }
}

// A convolution whose filter covers its whole input, as the models' last layers: the fast
// backend may run it as a 1x1 over all of each image's values.
TEST(ModelLoad, WholeInputConvolutionMatchesTheReference) {
  using tiny_model::float_bytes;
  using tiny_model::tensor;
  // The 40 x 2 x 3 x 5 filter matches each image's 2 x 3 x 5 input, so a VALID stride-1
  // convolution gives one 1x1 pixel of 40 channels per image.
  std::vector<float> filter(40 * 2 * 3 * 5), bias(40);
  for (std::size_t i = 0; i < filter.size(); ++i) filter[i] = std::sin(0.37f * static_cast<float>(i + 1));
  for (std::size_t i = 0; i < bias.size(); ++i) bias[i] = std::cos(1.3f * static_cast<float>(i));
  tiny_model::Model m;
  m.tensors = {tensor({2, 2, 3, 5}, 0, "in"), tensor({40, 2, 3, 5}, 0, "w", float_bytes(filter)),
               tensor({40}, 0, "b", float_bytes(bias)), tensor({2, 1, 1, 40}, 0, "out")};
  m.ops = {{3, {0, 1, 2}, {3}, {1, {1, 1, 1, 0, 1, 1}, false}}};  // VALID, stride 1, no activation
  m.inputs = {0};
  m.outputs = {3};
  const auto [fast, ref] =
      run_on_both_backends(tiny_model::build(m), {}, [](std::size_t i) { return std::cos(0.11f * static_cast<float>(i)); });
  // This test uses an absolute tolerance of 1e-4, not one scaled to the output.
  for (std::size_t i = 0; i < ref->output(0).size(); ++i) ASSERT_NEAR(fast->output(0)[i], ref->output(0)[i], 1e-4f) << "at " << i;
}

struct BadModelCase {
  const char* what;
  tiny_model::Model model;
  std::vector<std::string> message;
};

std::vector<BadModelCase> bad_models() {
  std::vector<BadModelCase> cases;
  auto m = logistic_model();
  // Code 18 must be reported by its name, MUL, along with the name the model was loaded under.
  m.ops[0].code = 18;
  cases.push_back({"unknown op", m, {"bad.tflite", "unsupported op MUL"}});
  m = logistic_model();
  m.ops[0].code = 32;
  cases.push_back({"custom op", m, {"unsupported op CUSTOM"}});
  m = logistic_model();
  m.ops[0].code = 150;
  // A code above 127 is reported by its number.
  cases.push_back({"op code past 127", m, {"builtin op 150"}});
  m = logistic_model();
  // An INT8 input tensor must be refused with the tensor's name and type.
  m.tensors[0].type = 9;
  cases.push_back({"int8 tensor", m, {"'in'", "INT8"}});
  m = logistic_model();
  m.tensors[1].shape = {1, 2, 2, 2};
  // The output is declared two channels wide, while the logistic keeps its 1x2x2x1 input shape.
  cases.push_back({"wrong output shape", m, {"LOGISTIC", "[1,2,2,2]", "expected [1,2,2,1]"}});
  m = logistic_model();
  m.tensors[0].shape = {1, 0, 2, 1};
  // A zero-sized dimension is refused.
  cases.push_back({"zero dimension", m, {"dimension 0"}});
  m = logistic_model();
  // Only tensors 0 and 1 exist, so index 7 is out of range.
  m.ops[0].inputs = {7};
  cases.push_back({"tensor index out of range", m, {"tensor 7"}});
  m = logistic_model();
  // An op that writes tensor 0 would overwrite the model input.
  m.ops[0].outputs = {0};
  cases.push_back({"op overwrites the input", m, {"overwrites"}});
  m = logistic_model();
  m.outputs = {};
  cases.push_back({"no outputs", m, {"no outputs"}});
  m = logistic_model();
  m.tensors.push_back(tiny_model::tensor({1, 2, 2, 1}, 0, "b"));
  m.tensors.push_back(tiny_model::tensor({1, 2, 2, 1}, 0, "sum"));
  // Adds 'out' and 'b', but nothing computes 'b'. The expected message shows the fused RELU is
  // reported first.
  m.ops.push_back({0, {1, 2}, {3}, {11, {1}, true}});  // ADD with fused RELU
  m.outputs = {3};
  cases.push_back({"fused RELU", m, {"fused activation 1"}});
  // The same graph without the activation, so the uncomputed 'b' is now the fault reported.
  m.ops[1].options = {11, {0}, true};
  cases.push_back({"reads a tensor nothing computes", m, {"'b'", "before it is computed"}});
  m = logistic_model();
  m.tensors[0].data = tiny_model::float_bytes({1, 2, 3});
  // Three floats are 12 bytes, but the 1x2x2x1 shape needs 4 values.
  cases.push_back({"constant with the wrong byte count", m, {"12 bytes for 4 values"}});
  return cases;
}

TEST(ModelLoad, BadModelsFailWithTheirFault) {
  for (const BadModelCase& c : bad_models()) {
    SCOPED_TRACE(c.what);
    expect_error([&] { Model::load(tiny_model::build(c.model), "bad.tflite"); }, c.message);
  }
}

TEST(ModelLoad, TruncatedOrCorruptBytesFailCleanly) {
  const std::vector<std::uint8_t> good = tiny_model::build(logistic_model());
  // An empty buffer is too short to hold even the header.
  expect_error([&] { Model::load({}, "empty.tflite"); }, {"empty.tflite", "too short"});
  std::vector<std::uint8_t> no_id = good;
  // The flatbuffer file identifier starts at byte 4, so this breaks TFL3.
  no_id[4] = 'X';
  expect_error([&] { Model::load(no_id, "id.tflite"); }, {"no TFL3 identifier"});
  // Cuts at half the file, one byte short, and 12 bytes; each must fail with the model's name in
  // the message.
  for (std::size_t cut : {good.size() / 2, good.size() - 1, std::size_t{12}}) {
    std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    expect_error([&] { Model::load(bytes, "cut.tflite"); }, {"cut.tflite"});
  }
  std::vector<std::uint8_t> wild_root = good;
  // The first four bytes hold the root table offset. Setting its low three bytes to 0xff points it
  // far outside the buffer.
  wild_root[0] = wild_root[1] = wild_root[2] = 0xff;
  expect_error([&] { Model::load(wild_root, "root.tflite"); }, {"root.tflite", "verification failed"});
  // A thread pool of 100000 would abort the process.
  for (int threads : {0, -1, 100000}) {
    // Zero, a negative count and an oversized count are all refused with the same range message.
    expect_error([&] { Model::load(good, "threads.tflite", {}, Backend::Xnnpack, threads); },
                 {"threads.tflite", "num_threads must lie in [1, 256]"});
  }
}

// ---- the real models -------------------------------------------------------------

class RealModels : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the bundle both pointers stay null, and SetUp skips every test.
    if (!std::filesystem::exists(kBundle)) return;
    // Each model is read once for the whole suite and kept on the heap until TearDownTestSuite
    // frees it.
    detector_ = new std::vector<std::uint8_t>(landmarker::read_bundle_member(kBundle, kDetector));
    landmarks_ = new std::vector<std::uint8_t>(landmarker::read_bundle_member(kBundle, kLandmarks));
  }
  static void TearDownTestSuite() {
    delete detector_;
    delete landmarks_;
    detector_ = landmarks_ = nullptr;
  }
  void SetUp() override {
    if (!detector_) GTEST_SKIP() << "no model bundle at " << kBundle << ": run scripts/fetch_model.sh";
  }

  // A fixed, smooth, in-range input.
  static float input_value(std::size_t i) { return 0.5f * std::sin(0.0007f * static_cast<float>(i)) + 0.3f; }
  // Writes input_value(i) at each flat index. 0.5 * sin(...) + 0.3 keeps every value between -0.2
  // and 0.8.
  static void fill_input(Model& m) {
    auto in = m.input();
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = input_value(i);
  }

  // XNNPACK and the reference kernels agree within 1e-4 of each output's scale.
  static void expect_backends_agree(const std::vector<std::uint8_t>& bytes, const std::vector<std::string>& outputs) {
    const auto [fast, ref] = run_on_both_backends(bytes, outputs, input_value);
    ASSERT_EQ(fast->output_count(), ref->output_count());
    for (std::size_t o = 0; o < fast->output_count(); ++o) {
      const auto a = fast->output(o), b = ref->output(o);
      ASSERT_EQ(a.size(), b.size());
      // The scale starts at 1, so outputs with magnitudes below 1 are held to an absolute 1e-4.
      float scale = 1.0f;
      for (float v : b) scale = std::max(scale, std::fabs(v));
      float worst = 0.0f;
      for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
      EXPECT_LE(worst, 1e-4f * scale) << fast->output_name(o) << " scale " << scale;
    }
  }

  static std::vector<std::uint8_t>* detector_;
  static std::vector<std::uint8_t>* landmarks_;
};

std::vector<std::uint8_t>* RealModels::detector_ = nullptr;
std::vector<std::uint8_t>* RealModels::landmarks_ = nullptr;

TEST_F(RealModels, InputsAndOutputsAsThePipelineExpects) {
  // Requesting no outputs keeps all of them, in the model's own order.
  auto det = Model::load(*detector_, kDetector);
  EXPECT_EQ(det->input_shape(), (std::vector<int>{1, 224, 224, 3}));
  ASSERT_EQ(det->output_count(), 2u);
  EXPECT_EQ(det->output_name(0), "Identity");
  EXPECT_EQ(det->output_shape(0), (std::vector<int>{1, 2254, 12}));
  EXPECT_EQ(det->output_name(1), "Identity_1");
  EXPECT_EQ(det->output_shape(1), (std::vector<int>{1, 2254, 1}));

  auto lmk = Model::load(*landmarks_, kLandmarks);
  EXPECT_EQ(lmk->input_shape(), (std::vector<int>{1, 256, 256, 3}));
  const std::vector<std::pair<std::string, std::vector<int>>> all = {
      {"Identity", {1, 195}}, {"Identity_1", {1, 1}}, {"Identity_2", {1, 256, 256, 1}},
      {"Identity_3", {1, 64, 64, 39}}, {"Identity_4", {1, 117}}};
  ASSERT_EQ(lmk->output_count(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(lmk->output_name(i), all[i].first);
    EXPECT_EQ(lmk->output_shape(i), all[i].second);
  }
}

TEST_F(RealModels, OutputsComeInTheOrderAskedAndUnknownNamesFail) {
  // Outputs come back in the order asked, not the model's order: Identity_4 first, then Identity_1
  // with its 1x1 shape.
  auto lmk = Model::load(*landmarks_, kLandmarks, {"Identity_4", "Identity_1"});
  ASSERT_EQ(lmk->output_count(), 2u);
  EXPECT_EQ(lmk->output_name(0), "Identity_4");
  EXPECT_EQ(lmk->output_shape(1), (std::vector<int>{1, 1}));
  expect_error([&] { Model::load(*landmarks_, kLandmarks, {"Identity_9"}); }, {kLandmarks, "'Identity_9'"});
}

TEST_F(RealModels, DetectorBackendsAgree) { expect_backends_agree(*detector_, {}); }

TEST_F(RealModels, LandmarkBackendsAgree) {
  // Identity_2, the 256x256 output, is left out of this comparison.
  expect_backends_agree(*landmarks_, {"Identity", "Identity_1", "Identity_3", "Identity_4"});
}

TEST_F(RealModels, PruningAndThreadsLeaveResultsUnchanged) {
  auto full = Model::load(*landmarks_, kLandmarks);
  // This load keeps only Identity_1 and runs on 2 threads. Its value must match output 1 of the
  // full load.
  auto pruned = Model::load(*landmarks_, kLandmarks, {"Identity_1"}, Backend::Xnnpack, 2);
  fill_input(*full);
  fill_input(*pruned);
  full->invoke();
  pruned->invoke();
  EXPECT_NEAR(pruned->output(0)[0], full->output(1)[0], 1e-6);
  // Running again on the same input gives the same result: no state leaks between runs.
  const float first = pruned->output(0)[0];
  pruned->invoke();
  EXPECT_EQ(pruned->output(0)[0], first);
}

TEST_F(RealModels, CorruptedRealFilesFailCleanly) {
  // The first 100000 bytes of the detector, roughly a thirtieth of its 2962288 bytes.
  std::vector<std::uint8_t> cut(detector_->begin(), detector_->begin() + 100000);
  expect_error([&] { Model::load(cut, kDetector); }, {kDetector});
  // Flip bytes through the tables at the head of the file (the weights sit at the
  // end): the verifier must catch it before anything reads the broken tables.
  std::vector<std::uint8_t> noisy = *landmarks_;
  // XORs every seventh byte from 8 up to 4095 with 0x5a. Bytes 0..7 hold the root offset and the
  // identifier, so they stay intact and the file still reaches the verifier.
  for (std::size_t i = 8; i < 4096; i += 7) noisy[i] ^= 0x5a;
  expect_error([&] { Model::load(noisy, kLandmarks); }, {kLandmarks, "verification failed"});
}

}  // namespace
