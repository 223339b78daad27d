#pragma once
// Builds small model files in the TFLite flatbuffer layout, for load-time error cases.
#include <cstdint>
#include <string>
#include <vector>

namespace tiny_model {

struct Tensor {
  std::vector<int> shape;
  int type = 0;  // FLOAT32
  std::vector<std::uint8_t> data;  // empty: not a constant
  std::string name;
  // CSR sparsity over a rank-2 tensor: level 0 dense, level 1 sparse.
  std::vector<std::uint8_t> sparse_segments, sparse_indices;
};

inline Tensor tensor(std::vector<int> shape, int type, std::string name, std::vector<std::uint8_t> data = {}) {
  Tensor t;
  t.shape = std::move(shape);
  t.type = type;
  t.name = std::move(name);
  t.data = std::move(data);
  return t;
}

// Option tables: field values by id; only the op kinds the tests use.
struct Options {
  int type = 0;                 // union type number, 0 = NONE
  std::vector<int> int_fields;  // one int32 per field id, in order
  bool byte_fields = false;     // store the fields as bytes (activation/padding-like)
};

struct Op {
  int code = 0;
  std::vector<int> inputs, outputs;
  Options options;
};

struct Model {
  std::vector<Tensor> tensors;
  std::vector<Op> ops;
  std::vector<int> inputs, outputs;
};

std::vector<std::uint8_t> build(const Model& model);

std::vector<std::uint8_t> float_bytes(const std::vector<float>& values);
std::vector<std::uint8_t> half_bytes(const std::vector<std::uint16_t>& values);

}  // namespace tiny_model
