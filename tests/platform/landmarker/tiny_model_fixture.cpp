/*
 * Serialises a tiny_model::Model into a TFLite-layout flatbuffer built field by field with raw
 * table ids, and turns floats and halves into constant bytes. build writes buffers and tensors
 * first, then one operator-code table and one operator per op, then the subgraph and the root
 * table. Every child object is created before the table that points at it is opened.
 */
#include "tiny_model_fixture.h"

#include <cstring>

#include <flatbuffers/flatbuffers.h>

namespace tiny_model {

namespace {

using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

// In a flatbuffer vtable the first two slots hold the vtable and table sizes, so field id n sits
// at byte offset 4 + 2n.
constexpr flatbuffers::voffset_t field(int id) { return static_cast<flatbuffers::voffset_t>(4 + 2 * id); }

// Returns a one-field table whose field 0 is the byte vector.
Offset<void> index_vector_u8(FlatBufferBuilder& fbb, const std::vector<std::uint8_t>& values) {
  const auto v = fbb.CreateVector(values);
  const auto start = fbb.StartTable();
  fbb.AddOffset(field(0), v);
  return Offset<void>(fbb.EndTable(start));
}

Offset<void> sparsity(FlatBufferBuilder& fbb, const Tensor& t) {
  // Both index tables are built before any StartTable, since a flatbuffer builder cannot create
  // vectors while a table is open.
  const auto segments = index_vector_u8(fbb, t.sparse_segments);
  const auto indices = index_vector_u8(fbb, t.sparse_indices);
  auto start = fbb.StartTable();
  // Dense level: field 0 is 0 and field 1 is the tensor's first dimension, its row count.
  fbb.AddElement<std::int8_t>(field(0), 0, -1);
  fbb.AddElement<std::int32_t>(field(1), t.shape[0], -1);
  const Offset<void> dense(fbb.EndTable(start));
  start = fbb.StartTable();
  // Sparse level: field 0 is 1, and segments and indices are each stored as a union type tag of 3
  // followed by an offset.
  fbb.AddElement<std::int8_t>(field(0), 1, -1);
  fbb.AddElement<std::uint8_t>(field(2), 3, 0);  // Uint8Vector
  fbb.AddOffset(field(3), segments);
  fbb.AddElement<std::uint8_t>(field(4), 3, 0);
  fbb.AddOffset(field(5), indices);
  const Offset<void> csr(fbb.EndTable(start));
  const auto levels = fbb.CreateVector(std::vector<Offset<void>>{dense, csr});
  // The traversal order is always {0, 1}, so only row-major CSR can be expressed.
  const auto order = fbb.CreateVector(std::vector<std::int32_t>{0, 1});
  start = fbb.StartTable();
  fbb.AddOffset(field(0), order);
  fbb.AddOffset(field(2), levels);
  return Offset<void>(fbb.EndTable(start));
}

}  // namespace

std::vector<std::uint8_t> build(const Model& model) {
  FlatBufferBuilder fbb;
  // Forces every AddElement to be written even when it equals its default, such as a tensor's
  // buffer index 0 or op index 1, whose default is 1.
  fbb.ForceDefaults(true);
  // Buffers: 0 is the empty sentinel, then one per constant tensor.
  std::vector<Offset<void>> buffers;
  // Tensors with no data keep buffer 0 and so point at this empty table.
  buffers.push_back(Offset<void>(fbb.EndTable(fbb.StartTable())));
  std::vector<Offset<void>> tensors;
  for (const Tensor& t : model.tensors) {
    std::uint32_t buffer = 0;
    if (!t.data.empty()) {
      // Aligns constant data to 16 bytes inside the file.
      fbb.ForceVectorAlignment(t.data.size(), 1, 16);
      const auto data = fbb.CreateVector(t.data);
      const auto start = fbb.StartTable();
      fbb.AddOffset(field(0), data);
      buffer = static_cast<std::uint32_t>(buffers.size());
      buffers.push_back(Offset<void>(fbb.EndTable(start)));
    }
    const auto shape = fbb.CreateVector(t.shape);
    const auto name = fbb.CreateString(t.name);
    Offset<void> sp;
    // Sparsity is emitted only when sparse_segments is non-empty; sparse_indices alone is ignored.
    if (!t.sparse_segments.empty()) sp = sparsity(fbb, t);
    const auto start = fbb.StartTable();
    fbb.AddOffset(field(0), shape);
    fbb.AddElement<std::int8_t>(field(1), static_cast<std::int8_t>(t.type), -1);
    fbb.AddElement<std::uint32_t>(field(2), buffer, 0);
    fbb.AddOffset(field(3), name);
    if (!sp.IsNull()) fbb.AddOffset(field(6), sp);
    tensors.push_back(Offset<void>(fbb.EndTable(start)));
  }
  std::vector<Offset<void>> codes, ops;
  for (std::size_t k = 0; k < model.ops.size(); ++k) {
    const Op& op = model.ops[k];
    auto start = fbb.StartTable();
    // Each op gets its own code table, so operator k uses code index k. Codes above 127 store 127
    // in the byte field, while field 3 always holds the full int32 code.
    fbb.AddElement<std::int8_t>(field(0), static_cast<std::int8_t>(op.code > 127 ? 127 : op.code), -1);
    fbb.AddElement<std::int32_t>(field(3), op.code, -1);
    codes.push_back(Offset<void>(fbb.EndTable(start)));
    Offset<void> options;
    // Options are written only for a non-zero union type, and each field id is the value's
    // position in int_fields.
    if (op.options.type != 0) {
      start = fbb.StartTable();
      for (std::size_t f = 0; f < op.options.int_fields.size(); ++f) {
        if (op.options.byte_fields)
          fbb.AddElement<std::int8_t>(field(static_cast<int>(f)), static_cast<std::int8_t>(op.options.int_fields[f]), -1);
        else
          fbb.AddElement<std::int32_t>(field(static_cast<int>(f)), op.options.int_fields[f], -1);
      }
      options = Offset<void>(fbb.EndTable(start));
    }
    const auto inputs = fbb.CreateVector(op.inputs);
    const auto outputs = fbb.CreateVector(op.outputs);
    start = fbb.StartTable();
    // Points at codes[k], built just above for this op.
    fbb.AddElement<std::uint32_t>(field(0), static_cast<std::uint32_t>(k), 1);
    fbb.AddOffset(field(1), inputs);
    fbb.AddOffset(field(2), outputs);
    if (!options.IsNull()) {
      fbb.AddElement<std::uint8_t>(field(3), static_cast<std::uint8_t>(op.options.type), 0);
      fbb.AddOffset(field(4), options);
    }
    ops.push_back(Offset<void>(fbb.EndTable(start)));
  }
  const auto tensor_vec = fbb.CreateVector(tensors);
  const auto in_vec = fbb.CreateVector(model.inputs);
  const auto out_vec = fbb.CreateVector(model.outputs);
  const auto op_vec = fbb.CreateVector(ops);
  auto start = fbb.StartTable();
  fbb.AddOffset(field(0), tensor_vec);
  fbb.AddOffset(field(1), in_vec);
  fbb.AddOffset(field(2), out_vec);
  fbb.AddOffset(field(3), op_vec);
  const Offset<void> subgraph(fbb.EndTable(start));
  const auto code_vec = fbb.CreateVector(codes);
  const auto subgraphs = fbb.CreateVector(std::vector<Offset<void>>{subgraph});
  const auto buffer_vec = fbb.CreateVector(buffers);
  start = fbb.StartTable();
  // Writes 3 in field 0, then operator codes, subgraphs and buffers at ids 1, 2 and 4; id 3 is
  // left unset.
  fbb.AddElement<std::uint32_t>(field(0), 3, 0);
  fbb.AddOffset(field(1), code_vec);
  fbb.AddOffset(field(2), subgraphs);
  fbb.AddOffset(field(4), buffer_vec);
  fbb.Finish(Offset<void>(fbb.EndTable(start)), "TFL3");
  // The bytes are copied out because the builder owns its buffer and frees it on return.
  return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

// Host byte order, 4 bytes per float.
std::vector<std::uint8_t> float_bytes(const std::vector<float>& values) {
  std::vector<std::uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

// Host byte order, 2 bytes per value.
std::vector<std::uint8_t> half_bytes(const std::vector<std::uint16_t>& values) {
  std::vector<std::uint8_t> out(values.size() * 2);
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

}  // namespace tiny_model
