// Writes a few small model files as fuzzing seeds: mode byte 1 + model bytes.
#include <fstream>
#include <string>

#include "tiny_model_fixture.h"

// Without an output folder nothing is written, and exit code 2 marks the usage error.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  using namespace tiny_model;
  // The first seed is a single op that reads tensor 0 and writes tensor 1, both shaped 1x2x2x1.
  Model logistic;
  logistic.tensors = {tensor({1, 2, 2, 1}, 0, "in"), tensor({1, 2, 2, 1}, 0, "out")};
  logistic.ops = {{14, {0}, {1}, {}}};
  logistic.inputs = {0};
  logistic.outputs = {1};

  // The second seed chains three ops through tensors 1, 2 and 3 into output 4; tensor c carries
  // data built by half_bytes plus sparse segment and index lists.
  Model sparse;
  Tensor c = tensor({2, 4}, 1, "c_sparse", half_bytes({0x3c00, 0xc000, 0x3800}));
  c.sparse_segments = {0, 1, 3};
  c.sparse_indices = {2, 0, 3};
  sparse.tensors = {tensor({2, 4}, 0, "in"), c, tensor({2, 4}, 1, "c_half"), tensor({2, 4}, 0, "c"), tensor({2, 4}, 0, "out")};
  sparse.ops = {{124, {1}, {2}, {}}, {6, {2}, {3}, {}}, {0, {0, 3}, {4}, {11, {3}, true}}};
  sparse.inputs = {0};
  sparse.outputs = {4};

  // Each model is written twice, under mode byte 1 and then 2, so the fuzzer's reference and
  // XNNPACK paths both get seeds; the files are numbered tiny_0 to tiny_3 in that order.
  int n = 0;
  for (const Model* m : {&logistic, &sparse}) {
    const auto bytes = build(*m);
    for (char mode : {'\1', '\2'}) {
      std::ofstream out(dir + "/tiny_" + std::to_string(n++), std::ios::binary);
      out.put(mode);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  return 0;
}
