// Stand-in until the model runtime lands: loading fails cleanly.
#include "landmarker/model.h"

namespace landmarker {

struct Model::Impl {};

Model::Model() = default;
Model::~Model() = default;

std::vector<std::uint8_t> read_bundle_member(const std::string& task_path, const std::string& member) {
  throw LandmarkerError("read_bundle_member(" + task_path + ", " + member + "): not built yet");
}

std::unique_ptr<Model> Model::load(std::vector<std::uint8_t>, const std::string& name,
                                   const std::vector<std::string>&, Backend, int) {
  throw LandmarkerError("Model::load(" + name + "): not built yet");
}

std::span<float> Model::input() { return {}; }
std::vector<int> Model::input_shape() const { return {}; }
void Model::invoke() {}
std::size_t Model::output_count() const { return 0; }
std::span<const float> Model::output(std::size_t) const { return {}; }
std::vector<int> Model::output_shape(std::size_t) const { return {}; }
std::string Model::output_name(std::size_t) const { return {}; }

}  // namespace landmarker
